#include "platform/graphics/windows/win32/VerticalBlankThread.h"

#include <windows.h>

// (after windows.h)
#include <chrono>

namespace platform {
namespace {

// gdi32's kernel-mode display calls and their records, as the driver kit declares them; looked up at run time,
// since older systems and wine may lack them.
using KmtHandle = UINT;
struct OpenAdapterFromHdc {
  HDC deviceContext;
  KmtHandle adapter;
  LUID adapterLuid;
  UINT videoSource;
};
struct WaitForVerticalBlankEvent {
  KmtHandle adapter;
  KmtHandle device;
  UINT videoSource;
};
struct CloseAdapter {
  KmtHandle adapter;
};
using OpenAdapterProc = LONG(APIENTRY*)(OpenAdapterFromHdc*);
using WaitProc = LONG(APIENTRY*)(const WaitForVerticalBlankEvent*);
using CloseProc = LONG(APIENTRY*)(const CloseAdapter*);

template <class Proc>
Proc Gdi32Proc(const char* name) {
  HMODULE gdi32 = GetModuleHandleW(L"gdi32.dll");
  if (gdi32 == nullptr) return nullptr;
  FARPROC found = GetProcAddress(gdi32, name);
  return found != nullptr ? reinterpret_cast<Proc>(reinterpret_cast<void*>(found)) : nullptr;
}

// The primary display's adapter, open for as long as the object lives; Ok() false when there is none to wait
// on.
class DisplayAdapter {
 public:
  DisplayAdapter()
      : wait_(Gdi32Proc<WaitProc>("D3DKMTWaitForVerticalBlankEvent")),
        close_(Gdi32Proc<CloseProc>("D3DKMTCloseAdapter")) {
    const auto open = Gdi32Proc<OpenAdapterProc>("D3DKMTOpenAdapterFromHdc");
    if (open == nullptr || wait_ == nullptr || close_ == nullptr) return;
    // A device context of the display only while the adapter is opened from it.
    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    if (display == nullptr) return;
    OpenAdapterFromHdc request{};
    request.deviceContext = display;
    open_ = open(&request) == 0;
    DeleteDC(display);
    if (!open_) return;
    event_.adapter = request.adapter;
    event_.videoSource = request.videoSource;
  }
  ~DisplayAdapter() {
    if (!open_) return;
    const CloseAdapter request{event_.adapter};
    close_(&request);
  }
  DisplayAdapter(const DisplayAdapter&) = delete;
  DisplayAdapter& operator=(const DisplayAdapter&) = delete;

  // Returns at the next vertical blank; false at once (or soon) when there is none to wait for.
  bool WaitForBlank() const { return open_ && wait_(&event_) == 0; }

 private:
  WaitProc wait_;
  CloseProc close_;
  bool open_ = false;
  WaitForVerticalBlankEvent event_{};
};

constexpr auto kSleepInsteadOfBlank = std::chrono::milliseconds(16);

}  // namespace

VerticalBlankThread::VerticalBlankThread(void* window, unsigned message)
    : window_(window), message_(message), thread_([this] { Run(); }) {}

VerticalBlankThread::~VerticalBlankThread() {
  stop_.store(true, std::memory_order_release);
  thread_.join();
}

void VerticalBlankThread::Run() {
  const DisplayAdapter adapter;
  while (!stop_.load(std::memory_order_acquire)) {
    const bool waited = adapter.WaitForBlank();
    waitsForBlanks_.store(waited, std::memory_order_release);
    if (!waited) std::this_thread::sleep_for(kSleepInsteadOfBlank);
    if (stop_.load(std::memory_order_acquire)) break;
    // One tick waiting at a time: a window that falls behind gets no backlog.
    if (!posted_.exchange(true, std::memory_order_acq_rel) &&
        PostMessageW(static_cast<HWND>(window_), message_, 0, 0) == 0) {
      posted_.store(false, std::memory_order_release);
    }
  }
}

}  // namespace platform
