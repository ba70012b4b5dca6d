#pragma once

#include <atomic>

#include "platform/IPlugAPIBase.h"
#include "platform/formats/vst3/Vst3Abi.h"

namespace platform::vst3 {

// The VST3 view of a plug-in's editor ("editor"): attached opens the editor in the host's parent window,
// removed closes it. On Linux it pumps the editor from the host's run loop (asked of the plug-in frame): the
// window's connection as a watched file descriptor and a timer, both of which run the window's events, frames
// and the idle timer's tick; on Windows (parent: an HWND) the host's message loop runs the window. The host
// sizes its window after resizeView and then calls onSize; the user cannot resize it (canResize follows the
// configuration). Keys come from the host through onKeyDown. Host's user-interface thread only.
class EditorView final : public IPlugView, public IEventHandler, public ITimerHandler {
 public:
  // Holds a reference to owner (the effect whose plug-in this is) for as long as it lives; one reference to
  // itself for the creator. While its editor is open the view stands in openView, the owner's record of the
  // view that shows the editor.
  EditorView(FUnknown& owner, IPlugAPIBase& plugin, EditorView*& openView);

  // The timer interval asked of the run loop: one wakeup per idle tick (20 ms), which also brings a frame (the
  // window allows one every 1/60 s at most); a shorter interval would wake the host for nothing in between.
  static constexpr uint64 kTimerMilliseconds = 20;

  tresult OXLEN_VST3_CALL queryInterface(const TUID interfaceId, void** obj) override;
  uint32 OXLEN_VST3_CALL addRef() override;
  uint32 OXLEN_VST3_CALL release() override;

  tresult OXLEN_VST3_CALL isPlatformTypeSupported(FIDString type) override;
  tresult OXLEN_VST3_CALL attached(void* parent, FIDString type) override;
  tresult OXLEN_VST3_CALL removed() override;
  tresult OXLEN_VST3_CALL onWheel(float distance) override;
  tresult OXLEN_VST3_CALL onKeyDown(char16 key, int16 keyCode, int16 modifiers) override;
  tresult OXLEN_VST3_CALL onKeyUp(char16 key, int16 keyCode, int16 modifiers) override;
  tresult OXLEN_VST3_CALL getSize(ViewRect* size) override;
  tresult OXLEN_VST3_CALL onSize(ViewRect* newSize) override;
  tresult OXLEN_VST3_CALL onFocus(TBool state) override;
  tresult OXLEN_VST3_CALL setFrame(IPlugFrame* frame) override;
  tresult OXLEN_VST3_CALL canResize() override;
  tresult OXLEN_VST3_CALL checkSizeConstraint(ViewRect* rect) override;

  void OXLEN_VST3_CALL onFDIsSet(int fd) override;
  void OXLEN_VST3_CALL onTimer() override;

  // The effect's editor host asks the host's frame for a window of this size; false without a frame or when
  // the host refuses.
  bool RequestSize(int width, int height);
  bool IsAttached() const { return attached_; }

 private:
  ~EditorView();
  void StopRunLoop();

  std::atomic<uint32> refCount_{1};
  FUnknown& owner_;
  IPlugAPIBase& plugin_;
  EditorView*& openView_;
  IPlugFrame* frame_ = nullptr;  // the host's, valid until setFrame(null) or removed
  IRunLoop* runLoop_ = nullptr;
  bool watchingFd_ = false;
  bool attached_ = false;
};

// A VST3 key (character, virtual key code, modifier bits) as the editor takes it; false for keys it has no
// name for.
bool KeyFromVst3(char16 key, int16 keyCode, int16 modifiers, IKeyPress& press);

}  // namespace platform::vst3
