// The VST3 editor host: createView("editor") on the edit controller, a plug-in frame that answers resizeView
// with onSize and offers the Linux run loop (file descriptors watched and timers fired from the host's loop),
// keys handed to the view, edits heard through the component handler and passed on to the processor with the
// next block, as hosts do.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <utility>

#include "platform/formats/vst3/Vst3Abi.h"
#include "tools/hosts/EditorHost.h"
#include "tools/hosts/Vst3Host.h"

namespace hosts {
namespace {

using namespace platform::vst3;
using Clock = std::chrono::steady_clock;

// The parent window the host hands to the view.
#if defined(_WIN32)
constexpr const char* kParentWindowType = kPlatformTypeHWND;
#else
// On Linux the parent handed to the view is an X11 window id, converted from the integer the
// caller passes to OpenEditor.
constexpr const char* kParentWindowType = kPlatformTypeX11EmbedWindowID;
#endif

// Declared ahead because the component handler and the plug-in frame below call back into the
// editor host, which needs both as members.
class Vst3EditorHost;

// Passes the controller's begin, perform and end calls to Vst3EditorHost::Edit; restartComponent
// is accepted and nothing is done with its flags.
class ComponentHandler final : public HostObject<IComponentHandler> {
 public:
  explicit ComponentHandler(Vst3EditorHost& host) : host_(host) {}
  tresult OXLEN_VST3_CALL beginEdit(ParamID id) override;
  tresult OXLEN_VST3_CALL performEdit(ParamID id, ParamValue valueNormalized) override;
  tresult OXLEN_VST3_CALL endEdit(ParamID id) override;
  tresult OXLEN_VST3_CALL restartComponent(int32) override { return kResultOk; }

 private:
  Vst3EditorHost& host_;
};

// The plug-in frame, which also is the run loop (hosts hand it out through the frame's queryInterface).
class PlugFrame final : public IPlugFrame, public IRunLoop {
 public:
  explicit PlugFrame(Vst3EditorHost& host) : host_(host) {}

  // One object answers for both interfaces: FUnknown and IPlugFrame give the frame pointer,
  // IRunLoop the run-loop pointer. A reference is added only on success, and obj is cleared first
  // so a failed query leaves no stale pointer.
  tresult OXLEN_VST3_CALL queryInterface(const TUID interfaceId, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (FUnknown::iid.Matches(interfaceId) || IPlugFrame::iid.Matches(interfaceId)) {
      *obj = static_cast<IPlugFrame*>(this);
    } else if (IRunLoop::iid.Matches(interfaceId)) {
      *obj = static_cast<IRunLoop*>(this);
    } else {
      return kNoInterface;
    }
    addRef();
    return kResultOk;
  }
  // The count is only kept: the frame is a member of Vst3EditorHost and lives exactly as long as
  // it, so release never deletes it at zero.
  uint32 OXLEN_VST3_CALL addRef() override { return ++references_; }
  uint32 OXLEN_VST3_CALL release() override { return --references_; }

  tresult OXLEN_VST3_CALL resizeView(IPlugView* view, ViewRect* newSize) override;

  // The handler is held with a reference until unregisterEventHandler releases it. One handler may
  // watch several descriptors, but Remove drops only its first entry.
  tresult OXLEN_VST3_CALL registerEventHandler(IEventHandler* handler, int fd) override {
    if (handler == nullptr || fd < 0) return kInvalidArgument;
    handler->addRef();
    handlers_.emplace_back(handler, fd);
    return kResultOk;
  }
  tresult OXLEN_VST3_CALL unregisterEventHandler(IEventHandler* handler) override { return Remove(handlers_, handler); }
  tresult OXLEN_VST3_CALL registerTimer(ITimerHandler* handler, uint64 milliseconds) override {
    if (handler == nullptr) return kInvalidArgument;
    handler->addRef();
    // The interval is at least 1 ms, because a zero interval would leave the timer always due and
    // WaitMs always 0, so the host loop would never sleep.
    const auto interval = std::chrono::milliseconds(std::max<uint64>(milliseconds, 1));
    timers_.push_back({handler, interval, Clock::now() + interval});
    return kResultOk;
  }
  tresult OXLEN_VST3_CALL unregisterTimer(ITimerHandler* handler) override { return Remove(timers_, handler); }

  // Descriptors in registration order, one per entry; a descriptor watched by several handlers
  // appears more than once.
  std::vector<int> Fds() const {
    std::vector<int> fds;
    for (const auto& [handler, fd] : handlers_) fds.push_back(fd);
    return fds;
  }
  void FdReadable(int fd) {
    // A handler may unregister itself (or others) from its call.
    const auto handlers = handlers_;
    // Every handler watching fd is called in turn. One that an earlier call in this pass has
    // unregistered is skipped, because its reference is already released.
    for (const auto& [handler, watched] : handlers) {
      if (watched == fd && Registered(handlers_, handler)) handler->onFDIsSet(fd);
    }
  }
  void FireDueTimers() {
    const Clock::time_point now = Clock::now();
    // A copy is iterated for the same reason as in FdReadable: onTimer may register or unregister
    // timers.
    const auto timers = timers_;
    for (const Timer& timer : timers) {
      if (timer.due > now || !Registered(timers_, timer.handler)) continue;
      // The next due time is counted from now, not from the old due time, so a host loop that runs
      // late does not fire a burst of catch-up calls. It is set before onTimer, so a handler that
      // re-registers itself is not overwritten.
      for (Timer& registered : timers_) {
        if (registered.handler == timer.handler) registered.due = now + registered.interval;
      }
      timer.handler->onTimer();
    }
  }
  bool Empty() const { return handlers_.empty() && timers_.empty(); }
  // Milliseconds until the first timer is due (rounded up, so that the wait ends with it due), or -1 for none.
  int WaitMs() const {
    if (timers_.empty()) return -1;
    Clock::time_point first = timers_.front().due;
    for (const Timer& timer : timers_) first = std::min(first, timer.due);
    // For example, a timer due in 2.3 ms gives 3, so the wait does not end just before the timer
    // is due.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(first - Clock::now()).count();
    // An overdue timer gives 0. Waits are capped at 1000 ms, so the host loop wakes at least once
    // a second.
    return static_cast<int>(std::clamp<long long>(left, 0, 1000));
  }

 private:
  struct Timer {
    ITimerHandler* handler;
    Clock::duration interval;
    Clock::time_point due;
  };

  template <class List, class Handler>
  static bool Registered(const List& list, Handler* handler) {
    // Matches by pointer identity, through the First overloads that read the handler from either
    // kind of entry.
    return std::any_of(list.begin(), list.end(), [&](const auto& entry) { return First(entry) == handler; });
  }
  static IEventHandler* First(const std::pair<IEventHandler*, int>& entry) { return entry.first; }
  static ITimerHandler* First(const Timer& entry) { return entry.handler; }
  template <class List, class Handler>
  static tresult Remove(List& list, Handler* handler) {
    const auto found =
        std::find_if(list.begin(), list.end(), [&](const auto& entry) { return First(entry) == handler; });
    // An unknown handler leaves both lists untouched and releases nothing.
    if (found == list.end()) return kInvalidArgument;
    list.erase(found);
    // Drops the reference taken at registration.
    handler->release();
    return kResultOk;
  }

  Vst3EditorHost& host_;
  uint32 references_ = 1;
  std::vector<std::pair<IEventHandler*, int>> handlers_;
  std::vector<Timer> timers_;
};

class Vst3EditorHost final : public EditorHost {
 public:
  Vst3EditorHost(std::unique_ptr<Vst3Module> module, std::unique_ptr<Vst3Plugin> plugin)
      : module_(std::move(module)), plugin_(std::move(plugin)) {
    // Installed at construction so that edits the controller reports reach Edit from the start;
    // the destructor removes it before the plug-in goes.
    plugin_->Controller().setComponentHandler(&handler_);
  }
  // Order matters: the view is detached while processing is still valid, the handler is removed,
  // and the plug-in is released while handler_ and frame_ still exist. Both are declared after
  // plugin_ and would otherwise be destroyed before it.
  ~Vst3EditorHost() override {
    CloseEditor();
    if (processing_) StopProcessing();
    plugin_->Controller().setComponentHandler(nullptr);
    plugin_.reset();
  }

  const char* FormatName() const override { return "VST3"; }

  int ParameterCount() override { return plugin_->Controller().getParameterCount(); }
  // Maps a parameter index to its id through getParameterInfo. A negative index is refused before
  // the controller is asked.
  bool IdOf(int paramIdx, ParamID& id) {
    ParameterInfo info{};
    if (paramIdx < 0 || plugin_->Controller().getParameterInfo(paramIdx, info) != kResultOk) return false;
    id = info.id;
    return true;
  }
  // A linear scan over every index on each call. It returns -1 when the controller lists no
  // parameter with that id.
  int IndexOf(ParamID id) {
    for (int i = 0; i < ParameterCount(); ++i) {
      ParamID other = 0;
      if (IdOf(i, other) && other == id) return i;
    }
    return -1;
  }

  // The controller takes the value at once, and the processor gets it with the next block, but
  // only while processing is on.
  bool SetParameter(int paramIdx, double normalized) override {
    ParamID id = 0;
    if (!IdOf(paramIdx, id)) return false;
    plugin_->Controller().setParamNormalized(id, normalized);
    QueueChange(id, normalized);
    return true;
  }
  double Parameter(int paramIdx) override {
    ParamID id = 0;
    // An index the controller does not list reads as 0.0.
    return IdOf(paramIdx, id) ? plugin_->Controller().getParamNormalized(id) : 0.0;
  }

  bool EditorSize(int& width, int& height) override {
    // Creates the view if needed and keeps it, so a later OpenEditor attaches this same view. A
    // size of zero in either dimension counts as failure.
    if (!MakeView()) return false;
    ViewRect rect{};
    if (view_->getSize(&rect) != kResultOk) return false;
    width = rect.getWidth();
    height = rect.getHeight();
    return width > 0 && height > 0;
  }
  bool OpenEditor(std::uintptr_t parentWindow) override {
    // A second open while attached is refused.
    if (attached_ || !MakeView()) return false;
    if (view_->isPlatformTypeSupported(kParentWindowType) != kResultTrue) return false;
    // The frame is set before attached, so a resizeView the plug-in sends while attaching already
    // reaches Resize.
    view_->setFrame(&frame_);
    attached_ = view_->attached(reinterpret_cast<void*>(parentWindow), kParentWindowType) == kResultOk;
    // After a failed attach the view is released, so the next try asks the controller for a fresh
    // one.
    if (!attached_) DropView();
    return attached_;
  }
  void CloseEditor() override {
    // removed is sent only to an attached view, but the view is released in every case, so
    // EditorSize after a close creates a new one.
    if (attached_) view_->removed();
    attached_ = false;
    DropView();
  }
  bool EditorOpen() const override { return attached_; }
  void Idle() override { frame_.FireDueTimers(); }
  int IdleWaitMs() const override { return frame_.WaitMs(); }
  std::vector<int> WatchedFds() override { return frame_.Fds(); }
  void OnFdReadable(int fd) override { frame_.FdReadable(fd); }

  bool TakesKeysFromHost() const override { return true; }
  bool HandKey(char32_t text, int virtualKey, bool down, bool shift, bool ctrl, bool alt) override {
    if (!attached_) return false;
    // Host key codes with a VST3 virtual key. Any other key is sent as the character alone, with
    // key code 0.
    static constexpr std::pair<int, int16> kKeys[] = {
        {kHostKeyBack, KEY_BACK},     {kHostKeyTab, KEY_TAB},       {kHostKeyReturn, KEY_RETURN},
        {kHostKeyEscape, KEY_ESCAPE}, {kHostKeyLeft, KEY_LEFT},     {kHostKeyRight, KEY_RIGHT},
        {kHostKeyUp, KEY_UP},         {kHostKeyDown, KEY_DOWN},     {kHostKeyHome, KEY_HOME},
        {kHostKeyEnd, KEY_END},       {kHostKeyDelete, KEY_DELETE},
    };
    int16 keyCode = 0;
    for (const auto& [key, code] : kKeys) {
      if (key == virtualKey) keyCode = code;
    }
    const auto modifiers =
        static_cast<int16>((shift ? kShiftKey : 0) | (alt ? kAlternateKey : 0) | (ctrl ? kControlKey : 0));
    // A char16 holds one UTF-16 unit, so characters outside the basic plane are sent as 0 and only
    // the key code is left.
    const auto character = static_cast<char16>(text < 0x10000 ? text : 0);
    const tresult result =
        down ? view_->onKeyDown(character, keyCode, modifiers) : view_->onKeyUp(character, keyCode, modifiers);
    // True only when the view reports it handled the key; kResultFalse and errors both give false.
    return result == kResultTrue;
  }

  bool StartProcessing(double sampleRate, int maxBlock) override {
    IAudioProcessor& processor = plugin_->Processor();
    // Asks for two stereo inputs (main and side-chain, limited to the buses the component has) and
    // one stereo output. A refused arrangement does not stop the set-up.
    SpeakerArrangement in[2] = {SpeakerArr::kStereo, SpeakerArr::kStereo};
    SpeakerArrangement out[1] = {SpeakerArr::kStereo};
    const int32 inputBuses = plugin_->Component().getBusCount(kAudio, kInput);
    processor.setBusArrangements(in, std::min(inputBuses, 2), out, 1);
    ProcessSetup setup{kRealtime, kSample32, maxBlock, sampleRate};
    if (processor.setupProcessing(setup) != kResultOk) return false;
    // Activation follows setupProcessing, and setProcessing follows activation; StopProcessing
    // undoes them in reverse order.
    plugin_->Component().setActive(1);
    processor.setProcessing(1);
    context_.sampleRate = sampleRate;
    context_.tempo = 120.0;
    // Only the tempo is flagged valid, at a fixed 120 BPM; there is no transport or time
    // signature.
    context_.state = ProcessContext::kTempoValid;
    processing_ = true;
    return true;
  }
  void Process(const float* const* inputs, float* const* outputs, int frames) override {
    // Queued edits are moved into this block's changes under the lock, at sample offset 0, so each
    // edit reaches the processor once and with the next block.
    ParameterChanges changes;
    {
      std::lock_guard<std::mutex> lock(changesLock_);
      for (const auto& [id, value] : pendingChanges_) changes.Add(id, 0, value);
      pendingChanges_.clear();
    }
    // Expects exactly two input and two output channel pointers, and passes only the main bus even
    // when two input buses were arranged.
    float* in[2] = {const_cast<float*>(inputs[0]), const_cast<float*>(inputs[1])};
    AudioBusBuffers inputBus{};
    inputBus.numChannels = 2;
    inputBus.channelBuffers32 = in;
    AudioBusBuffers outputBus{};
    outputBus.numChannels = 2;
    outputBus.channelBuffers32 = const_cast<float**>(outputs);
    ProcessData data{};
    data.processMode = kRealtime;
    data.symbolicSampleSize = kSample32;
    data.numSamples = frames;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inputBus;
    data.outputs = &outputBus;
    data.inputParameterChanges = &changes;
    data.processContext = &context_;
    plugin_->Processor().process(data);
  }
  void StopProcessing() override {
    plugin_->Processor().setProcessing(0);
    plugin_->Component().setActive(0);
    processing_ = false;
  }

  // The component handler's calls.
  void Edit(EditStep step, ParamID id, double normalized) {
    // Edits are reported by index, so an id the controller does not list is still queued for the
    // processor but not passed to calls.edit.
    const int index = IndexOf(id);
    if (step == EditStep::Set) QueueChange(id, normalized);
    if (calls.edit && index >= 0) {
      // Begin and End carry the controller's current value, since the plug-in sends none with
      // them; Set carries the value just performed.
      calls.edit(step, index, step == EditStep::Set ? normalized : plugin_->Controller().getParamNormalized(id));
    }
  }
  tresult Resize(IPlugView* view, ViewRect* rect) {
    // Only a resize of our own view is served, and only when the host provides a resize callback
    // that accepts the new size; the view gets onSize only after that.
    if (view != view_ || rect == nullptr || !calls.resize) return kResultFalse;
    if (!calls.resize(rect->getWidth(), rect->getHeight())) return kResultFalse;
    view_->onSize(rect);
    return kResultOk;
  }

 private:
  bool MakeView() {
    // Created once and kept until DropView; a null from createView leaves view_ null, so the next
    // call asks again.
    if (view_ == nullptr) view_ = plugin_->Controller().createView("editor");
    return view_ != nullptr;
  }
  void DropView() {
    if (view_ == nullptr) return;
    // The frame is taken back before the release, so the plug-in can no longer call resizeView or
    // reach the run loop through a view that is going away.
    view_->setFrame(nullptr);
    view_->release();
    view_ = nullptr;
  }
  void QueueChange(ParamID id, double normalized) {
    // Nothing is queued while stopped, because the controller already holds the value and the
    // queue would otherwise grow with no block to drain it.
    if (!processing_) return;
    std::lock_guard<std::mutex> lock(changesLock_);
    pendingChanges_.emplace_back(id, normalized);
  }

  std::unique_ptr<Vst3Module> module_;
  std::unique_ptr<Vst3Plugin> plugin_;
  // Both keep a reference to *this, so they must not outlive the host; the destructor removes the
  // handler from the controller first.
  ComponentHandler handler_{*this};
  PlugFrame frame_{*this};
  IPlugView* view_ = nullptr;
  bool attached_ = false;
  bool processing_ = false;
  ProcessContext context_{};
  std::mutex changesLock_;
  std::vector<std::pair<ParamID, double>> pendingChanges_;
};

tresult ComponentHandler::beginEdit(ParamID id) {
  host_.Edit(EditStep::Begin, id, 0.0);
  return kResultOk;
}
tresult ComponentHandler::performEdit(ParamID id, ParamValue valueNormalized) {
  host_.Edit(EditStep::Set, id, valueNormalized);
  return kResultOk;
}
tresult ComponentHandler::endEdit(ParamID id) {
  host_.Edit(EditStep::End, id, 0.0);
  return kResultOk;
}

tresult PlugFrame::resizeView(IPlugView* view, ViewRect* newSize) { return host_.Resize(view, newSize); }

}  // namespace

// Loads the module, finds its first audio effect class and creates the component with its
// controller. Errors are prefixed with the path, and the module is handed to the host together
// with the plug-in so the library stays loaded as long as the plug-in.
std::unique_ptr<EditorHost> LoadVst3EditorHost(const std::string& path, std::string& error) {
  auto module = Vst3Module::Load(path, error);
  if (!module) return nullptr;
  const int classIndex = module->FindClass(kVstAudioEffectClass);
  if (classIndex < 0) {
    error = path + ": no audio effect class";
    return nullptr;
  }
  auto plugin = Vst3Plugin::Create(*module, classIndex, error);
  if (!plugin) {
    error = path + ": " + error;
    return nullptr;
  }
  return std::make_unique<Vst3EditorHost>(std::move(module), std::move(plugin));
}

}  // namespace hosts
