#include "platform/formats/vst3/Vst3View.h"

#include <cctype>
#include <cstring>
#include <utility>

namespace platform::vst3 {
namespace {

// The parent window the editor opens in, and whether the host's run loop drives it: on Linux the host gives a
// plug-in no message loop, so the run loop watches the window's connection and fires a timer; on Windows the
// host's own message loop delivers the window's messages and frame ticks.
#if defined(_WIN32)
constexpr const char* kEditorWindowType = kPlatformTypeHWND;
constexpr bool kRunLoopDrivesEditor = false;
#else
constexpr const char* kEditorWindowType = kPlatformTypeX11EmbedWindowID;
constexpr bool kRunLoopDrivesEditor = true;
#endif

}  // namespace

bool KeyFromVst3(char16 key, int16 keyCode, int16 modifiers, IKeyPress& press) {
  press = IKeyPress{};
  press.shift = (modifiers & kShiftKey) != 0;
  press.alt = (modifiers & kAlternateKey) != 0;
  press.ctrl = (modifiers & (kControlKey | kCommandKey)) != 0;
  static constexpr std::pair<int16, int> kKeys[] = {
      {KEY_BACK, kVK_BACK},     {KEY_TAB, kVK_TAB},     {KEY_RETURN, kVK_RETURN}, {KEY_ENTER, kVK_RETURN},
      {KEY_ESCAPE, kVK_ESCAPE}, {KEY_END, kVK_END},     {KEY_HOME, kVK_HOME},     {KEY_LEFT, kVK_LEFT},
      {KEY_UP, kVK_UP},         {KEY_RIGHT, kVK_RIGHT}, {KEY_DOWN, kVK_DOWN},     {KEY_DELETE, kVK_DELETE},
  };
  for (const auto& [code, vk] : kKeys) {
    if (code == keyCode) press.vk = vk;
  }
  if (press.vk != 0) {
    if (press.vk == kVK_TAB) press.utf8.push_back('\t');
    if (press.vk == kVK_RETURN) press.utf8.push_back('\r');
    return true;
  }
  std::uint32_t c = keyCode == KEY_SPACE ? ' ' : static_cast<std::uint32_t>(key);
  if (c < 0x20 || c == 0x7F || (c >= 0xD800 && c < 0xE000)) return false;
  if (c < 0x80) {
    press.utf8.push_back(static_cast<char>(c));
    press.vk = std::toupper(static_cast<int>(c));
  } else {
    if (c < 0x800) {
      press.utf8 += static_cast<char>(0xC0 | (c >> 6));
    } else {
      press.utf8 += static_cast<char>(0xE0 | (c >> 12));
      press.utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    }
    press.utf8 += static_cast<char>(0x80 | (c & 0x3F));
    press.vk = static_cast<int>(c);
  }
  return true;
}

EditorView::EditorView(FUnknown& owner, IPlugAPIBase& plugin, EditorView*& openView)
    : owner_(owner), plugin_(plugin), openView_(openView) {
  owner_.addRef();
}

EditorView::~EditorView() {
  if (attached_) removed();
  owner_.release();
}

tresult EditorView::queryInterface(const TUID interfaceId, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  *obj = nullptr;
  if (FUnknown::iid.Matches(interfaceId) || IPlugView::iid.Matches(interfaceId)) {
    *obj = static_cast<IPlugView*>(this);
  } else if (IEventHandler::iid.Matches(interfaceId)) {
    *obj = static_cast<IEventHandler*>(this);
  } else if (ITimerHandler::iid.Matches(interfaceId)) {
    *obj = static_cast<ITimerHandler*>(this);
  } else {
    return kNoInterface;
  }
  addRef();
  return kResultOk;
}

uint32 EditorView::addRef() { return refCount_.fetch_add(1) + 1; }

uint32 EditorView::release() {
  const uint32 count = refCount_.fetch_sub(1) - 1;
  if (count == 0) delete this;
  return count;
}

tresult EditorView::isPlatformTypeSupported(FIDString type) {
  return type != nullptr && std::strcmp(type, kEditorWindowType) == 0 ? kResultTrue : kResultFalse;
}

tresult EditorView::attached(void* parent, FIDString type) {
  if (attached_ || parent == nullptr || isPlatformTypeSupported(type) != kResultTrue) return kResultFalse;
  // One editor per plug-in: a second view of the same effect stays empty.
  if (plugin_.Editor() != nullptr) return kResultFalse;
  // Set first: the editor may ask for another size while it opens.
  openView_ = this;
  if (plugin_.OpenEditor(parent) == nullptr) {
    openView_ = nullptr;
    return kResultFalse;
  }
  attached_ = true;
  // The run loop drives the editor: its window's connection, and a timer for frames and idle ticks.
  void* loop = nullptr;
  if (kRunLoopDrivesEditor && frame_ != nullptr && frame_->queryInterface(IRunLoop::iid.bytes, &loop) == kResultOk &&
      loop != nullptr) {
    runLoop_ = static_cast<IRunLoop*>(loop);
    const int fd = plugin_.EditorWindow() != nullptr ? plugin_.EditorWindow()->EventFd() : -1;
    watchingFd_ = fd >= 0 && runLoop_->registerEventHandler(this, fd) == kResultOk;
    runLoop_->registerTimer(this, kTimerMilliseconds);
  }
  return kResultOk;
}

void EditorView::StopRunLoop() {
  if (runLoop_ == nullptr) return;
  if (watchingFd_) runLoop_->unregisterEventHandler(this);
  runLoop_->unregisterTimer(this);
  runLoop_->release();
  runLoop_ = nullptr;
  watchingFd_ = false;
}

tresult EditorView::removed() {
  if (!attached_) return kResultFalse;
  StopRunLoop();
  plugin_.CloseEditor();
  attached_ = false;
  openView_ = nullptr;
  return kResultOk;
}

tresult EditorView::onWheel(float) { return kResultFalse; }

tresult EditorView::onKeyDown(char16 key, int16 keyCode, int16 modifiers) {
  IKeyPress press;
  if (!attached_ || !KeyFromVst3(key, keyCode, modifiers, press)) return kResultFalse;
  return plugin_.OnHostKeyDown(press) ? kResultTrue : kResultFalse;
}

// The editor acts on key presses only: releases go back to the host.
tresult EditorView::onKeyUp(char16, int16, int16) { return kResultFalse; }

tresult EditorView::getSize(ViewRect* size) {
  if (size == nullptr) return kInvalidArgument;
  int width = 0;
  int height = 0;
  plugin_.EditorPixelSize(width, height);
  *size = ViewRect{0, 0, width, height};
  return kResultOk;
}

tresult EditorView::onSize(ViewRect* newSize) {
  if (newSize == nullptr) return kInvalidArgument;
  plugin_.SetEditorPixelSize(newSize->getWidth(), newSize->getHeight());
  return kResultOk;
}

tresult EditorView::onFocus(TBool) { return kResultOk; }

tresult EditorView::setFrame(IPlugFrame* frame) {
  frame_ = frame;
  return kResultOk;
}

tresult EditorView::canResize() { return plugin_.HostMayResizeEditor() ? kResultTrue : kResultFalse; }

// Only the editor's own size grip resizes it: every rectangle becomes the current size, which lies within the
// editor's limits.
tresult EditorView::checkSizeConstraint(ViewRect* rect) {
  if (rect == nullptr) return kInvalidArgument;
  int width = 0;
  int height = 0;
  plugin_.EditorPixelSize(width, height);
  rect->right = rect->left + width;
  rect->bottom = rect->top + height;
  return kResultTrue;
}

void EditorView::onFDIsSet(int) { plugin_.EditorIdle(); }

// The run loop calls onFDIsSet when the connection has something; a timer call need not look at it.
void EditorView::onTimer() { plugin_.EditorIdle(watchingFd_ ? EventLook::AlreadyRead : EventLook::Connection); }

bool EditorView::RequestSize(int width, int height) {
  if (frame_ == nullptr) return false;
  ViewRect rect{0, 0, width, height};
  return frame_->resizeView(this, &rect) == kResultTrue;
}

}  // namespace platform::vst3
