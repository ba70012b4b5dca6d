#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/IPlugProcessor.h"
#include "platform/IPluginBase.h"
#include "platform/IdleTimer.h"
#include "platform/ParamChangeQueue.h"
#include "platform/PluginConfig.h"
#include "platform/graphics/IGraphics.h"
#include "platform/graphics/windows/EditorWindow.h"

namespace platform {

// The steps in which the host hears of an edit made in the editor.
enum class ParamEditStep { Begin, Set, End };

// The host's side of the editor, which each format's glue implements: the one road from the editor to the
// host. Editor thread.
class IEditorHost {
 public:
  // An edit made in the editor (the value is normalised), in the format's own terms.
  virtual void InformHostOfParamEdit(ParamEditStep step, int paramIdx, double normalized) = 0;
  // The editor wants its window in the host to be this many pixels; true when the host's window follows.
  virtual bool ResizeHostWindow(int pixelWidth, int pixelHeight) = 0;

  virtual ~IEditorHost() = default;
};

// The one plug-in base a product derives from: parameters and presets, the processor, the idle timer and the
// editor. Each format's glue wraps an object of it and sets what the format decides (API name, connected
// channels, host tempo, how the host hears of editor edits, whether host changes reach the editor through the
// ParamChangeQueue).
//
// Editor controls are touched on the editor thread only: the thread that opened the editor, which runs every idle
// tick while the editor is open (by default the thread that created the object). A refresh of the controls asked
// for on any other thread is handed over: it raises a flag that the next idle tick serves with one refresh of
// every control, showing the values as they stand then. A host change that finds the ParamChangeQueue full is
// handed over the same way.
class IPlugAPIBase : public IPluginBase, public IPlugProcessor {
 public:
  IPlugAPIBase(const InstanceInfo& info, const PluginConfig& config);
  ~IPlugAPIBase() override;

  // Editor thread (while an editor is open; otherwise the thread that drives the timer), every idle-timer tick,
  // after the ParamChangeQueue has been drained into the controls.
  virtual void HandleIdleTick();

  IdleTimer& Timer() { return idleTimer_; }
  const InstanceInfo& Info() const { return info_; }

  // The format's name as the editor's version line shows it ("VST3", "VST2", "AAX").
  const std::string& ApiName() const { return apiName_; }
  void SetApiName(std::string name) { apiName_ = std::move(name); }

  // Installed by the product's constructor: make a new editor, and lay out its controls.
  std::function<std::unique_ptr<IGraphics>()> editorFactory;
  std::function<void(IGraphics&)> editorLayout;

  // Format glue, once: the host's side of the editor (null: the host hears nothing), and how keys reach the
  // editor's window.
  void SetEditorHost(IEditorHost* host, EditorKeys keys = EditorKeys::FromWindow) {
    editorHost_ = host;
    editorKeys_ = keys;
  }

  // Format glue, before the first tick: the thread that runs the editor from now on is the calling one.
  void BindEditorThreadToCurrent() { editorThread_.store(std::this_thread::get_id()); }
  // Any thread.
  bool OnEditorThread() const { return editorThread_.load() == std::this_thread::get_id(); }

  // The host's user-interface thread, which is the editor thread from now on (whichever thread made the
  // plug-in) and runs the idle timer's ticks while the editor is open: makes a new editor (editorFactory) within
  // the editor size limits of the configuration, gives it the size remembered from the last close, opens its
  // window in the host's parent window (X11: a Window id; Windows: an HWND), lays it out (editorLayout) and shows
  // every parameter on its controls. Without a parent the editor has no window (as for drawing it headless).
  // Returns the open editor (the existing one when already open); null without an editorFactory, or when no
  // window can be made in the parent.
  IGraphics* OpenEditor(void* parentWindow = nullptr);
  // Editor thread: remembers the editor's size and scale, ends an open text entry with its text, then destroys
  // its window and the editor with all its controls; the idle timer's ticks are any thread's again.
  void CloseEditor();
  // Editor thread: the open editor and its window, or null.
  IGraphics* Editor() const { return openEditor_.get(); }
  IEditorWindow* EditorWindow() const { return editorWindow_.get(); }

  // Editor thread, the host's idle calls (VST2 effEditIdle, the run loop's timer in VST3, the AAX view's
  // timer): the window's events and frames, and the idle timer's tick, at most once every 20 ms. A host that
  // watches the window's EventFd() itself idles with EventLook::AlreadyRead from its timer.
  void EditorIdle(EventLook look = EventLook::Connection);
  // The idle timer's tick alone, at most once every 20 ms (a host's idle call without an editor); nothing on a
  // thread other than an open editor's.
  void HostIdleTick();
  // The editor's size in pixels, within its limits: the open one's, otherwise the size the next opening gives it.
  void EditorPixelSize(int& width, int& height);
  // Editor thread: the host has made the editor's window this size (VST3 onSize); the window follows, within the
  // editor's limits.
  void SetEditorPixelSize(int width, int height);
  // Editor thread: a key the host hands over (VST2 effEditKeyDown, VST3 onKeyDown); true when the editor used
  // it.
  bool OnHostKeyDown(const IKeyPress& key);

  // Any thread: shows every parameter's current value on every control bound to it; nothing while no editor is
  // open. Off the editor thread it is handed to the next idle tick.
  void RefreshAllParamControls();
  // Any thread: shows one value (in the parameter's unit, or normalised) on the controls bound to the parameter,
  // then OnParamChangeUI with source Delegate. Off the editor thread it becomes a refresh at the next tick,
  // which shows the parameter's value as it stands then.
  void SendParamValueToControls(int paramIdx, double value, bool normalized);
  // Editor thread: hands the data to OnControlMessage of the open editor's control with the tag; nothing when no
  // editor is open, no control has the tag, or the caller is on another thread.
  void SendMessageToControl(int tag, int messageKind, int dataSize, const void* data);

  // Editor thread, the entry of every edit made in a control: the value is snapped to the parameter's step,
  // clamped and stored; the host is told (begin, set, end) through the editor host; then OnParamChange with
  // source UI.
  void SetParameterValueFromUI(int paramIdx, double value);
  // Editor thread, the same edit spread over a gesture (a mouse press in the editor): the host hears one begin,
  // then a set for each value stored (each followed by OnParamChange with source UI), then one end. The editor
  // pairs the begin and the end.
  void BeginInformHostOfParamChangeFromUI(int paramIdx);
  void SendParameterValueFromUI(int paramIdx, double value);
  void EndInformHostOfParamChangeFromUI(int paramIdx);

  // Format glue (formats whose host changes arrive off the editor thread and do not update the editor
  // themselves): every host change is also pushed into the ParamChangeQueue, which the next tick shows on the
  // controls; when the ring is full, the next tick refreshes every control instead.
  void SetHostChangesReachEditorThroughQueue(bool enabled) { hostChangesThroughQueue_.store(enabled); }
  ParamChangeQueue& ParamChangesToEditor() { return paramChangesToEditor_; }

 protected:
  // Editor thread, one idle-timer tick: drains the ParamChangeQueue into the controls, serves a refresh handed
  // over from another thread, then HandleIdleTick.
  void OnIdleTimerTick();
  void ForwardHostChangeToEditor(int paramIdx) override;

 private:
  void ShowAllParamValues();
  void DrainParamChangeQueue();
  void InformHost(ParamEditStep step, int paramIdx, double normalized);
  // The editor's new size, from the editor (its size grip) or found at an idle call: the host is asked for a
  // window of that size, and the editor's window takes it.
  void FollowEditorSize(int pixelWidth, int pixelHeight);

  struct RememberedEditorSize {
    int width = 0;
    int height = 0;
    float drawScale = 1.0f;
  };

  InstanceInfo info_;
  std::string apiName_;
  std::atomic<std::thread::id> editorThread_;
  std::unique_ptr<IGraphics> openEditor_;
  std::unique_ptr<IEditorWindow> editorWindow_;  // destroyed before the editor
  IEditorHost* editorHost_ = nullptr;
  EditorKeys editorKeys_ = EditorKeys::FromWindow;
  RememberedEditorSize rememberedSize_;
  bool editorWasClosed_ = false;
  ParamChangeQueue paramChangesToEditor_;
  std::atomic<bool> hostChangesThroughQueue_{false};
  std::atomic<bool> controlRefreshPending_{false};
  IdleTimer idleTimer_;
};

}  // namespace platform
