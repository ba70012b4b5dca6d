#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/graphics/DrawRecording.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/IDrawContext.h"
#include "platform/graphics/InputTypes.h"

namespace platform {

inline constexpr int kNoParameter = -1;
inline constexpr int kNoTag = -1;

class IControl;
class IContainerBase;
class IGraphics;
class IParam;
class IPlugAPIBase;
class IPopupMenu;

// What a control runs when it is clicked (its action), or when its animation ends; it receives the control.
using IActionFunction = std::function<void(IControl*)>;
// One step of a control's animation; the control's AnimationProgress() says how far it has come (0 to 1).
using IAnimationFunction = std::function<void(IControl*)>;

// The action that does nothing.
void EmptyClickAction(IControl* caller);
// The vector buttons' action: a 100 ms splash spreading from the editor's last mouse-down point. The button's
// own operation goes in its animationEndAction, which runs when the splash ends.
void SplashClickAction(IControl* caller);
inline constexpr double kSplashDurationSeconds = 0.1;

// One control of the editor. It may be bound to a parameter, whose value it shows in normalised form, and may
// carry a tag by which code other than the layout addresses it. Editor thread only; the editor owns it once
// attached and destroys it when it is removed or when the editor closes.
//
// The editor delivers input to the control under the pointer in layout units; a control that took a
// mouse-down receives the drags and the mouse-up that follow. A control changes its parameter only through
// SetValueFromUserInput, which goes through the plug-in's editor-edit entry.
class IControl {
 public:
  explicit IControl(int paramIdx = kNoParameter) : paramIdx_(paramIdx) {}
  explicit IControl(const IRECT& bounds, int paramIdx = kNoParameter, IActionFunction action = nullptr)
      : paramIdx_(paramIdx), bounds_(bounds), action_(std::move(action)) {}
  virtual ~IControl() = default;
  IControl(const IControl&) = delete;
  IControl& operator=(const IControl&) = delete;

  int ParamIdx() const { return paramIdx_; }
  // Where the control lies, in layout units.
  const IRECT& Bounds() const { return bounds_; }
  // Moves the control, marks it for redraw and tells it (OnBoundsChanged).
  void SetBounds(const IRECT& bounds);
  int Tag() const { return tag_; }
  const std::string& Group() const { return group_; }

  // The editor the control is attached to (null before), its container (null when none), and the plug-in that
  // owns the editor (null when the editor has none).
  IGraphics* GetUI() const { return ui_; }
  IContainerBase* Parent() const { return parent_; }
  IPlugAPIBase* GetOwningPlugin() const;
  // The bound parameter of the owning plug-in, or null.
  const IParam* GetParam() const;

  // Hidden controls are neither drawn nor reached by the mouse; disabled ones are drawn but not reached; a
  // control that ignores the mouse lets it through to the controls beneath.
  bool IsHidden() const { return hidden_; }
  virtual void Hide(bool hide);
  bool IsDisabled() const { return disabled_; }
  virtual void SetDisabled(bool disabled);
  bool IgnoresMouse() const { return ignoreMouse_; }
  void SetIgnoreMouse(bool ignore) { ignoreMouse_ = ignore; }
  // When set, a double click arrives as a second OnPointerDown rather than OnPointerDblClick.
  bool DblAsSingleClick() const { return dblAsSingleClick_; }
  void SetDblAsSingleClick(bool single) { dblAsSingleClick_ = single; }
  bool MouseIsOver() const { return mouseIsOver_; }
  // Whether the point lies on the control (its bounds by default).
  virtual bool IsHit(float x, float y) const { return bounds_.Contains(x, y); }

  // The parameter value shown, 0 to 1.
  double Value() const { return value_; }
  // Sets the shown value without telling anybody (no parameter change) and marks the control for redraw.
  void SetValue(double normalized);
  // Shows a value of the bound parameter (0 to 1) and marks the control for redraw when the value changed: a
  // control that looks as it did costs the next frame nothing.
  virtual void SetValueFromDelegate(double normalized) {
    if (value_ == normalized) return;
    value_ = normalized;
    dirty_ = true;
  }
  // A change the user made in this control: the bound parameter is edited through the plug-in (the host hears
  // of it within the gesture of the mouse press that made it, or as a whole edit otherwise) and every control
  // bound to it shows the stored value. Without a parameter it only sets the shown value.
  void SetValueFromUserInput(double normalized);
  // Starts the host gesture of this control's parameter at once rather than at its first change (knobs do this
  // on mouse-down). Only while the control holds the mouse capture; the editor ends it at mouse-up.
  void BeginUserEdit();
  // The normalised default of the bound parameter, or 0.
  double DefaultNormalizedValue() const;

  const IActionFunction& Action() const { return action_; }
  void SetAction(IActionFunction action) { action_ = std::move(action); }
  // Marks the control for redraw and, when asked, runs its action. The action may remove the control; the
  // caller must not touch the control afterwards in that case.
  void RequestRedraw(bool triggerAction = false);

  // Animation driven by the editor's frame step: func runs at every frame until duration has passed, then
  // OnAnimationEnd. Starting a new one replaces a running one.
  void SetAnimation(IAnimationFunction func, double durationSeconds);
  bool IsAnimating() const { return static_cast<bool>(animation_); }
  // 0 to 1 while animating.
  double AnimationProgress() const { return animationProgress_; }
  // Run by OnAnimationEnd (SplashClickAction puts a button's own operation here).
  IActionFunction animationEndAction;

  bool IsDirty() const { return dirty_; }
  void SetDirty(bool dirty) { dirty_ = dirty; }
  // Whether the control's look follows live data at the frame rate (a real-time readout): like an animation, its
  // changes need not be shown before the host's next call (IGraphics::FrameShowsChange).
  virtual bool FollowsLiveData() const { return false; }
  // What the editor draws again while the control is dirty, in layout units: its bounds, unless it knows its
  // change lies within a part of them (a needle). It must cover every pixel that looks other than at the last
  // draw, and meet the bounds whenever the control is dirty.
  virtual IRECT DirtyBounds() const { return bounds_; }

  // The control's operations, called by the editor. Coordinates are layout units.
  virtual void OnPointerDown(float x, float y, const IMouseMod& mod);
  virtual void OnPointerUp(float x, float y, const IMouseMod& mod);
  virtual void OnPointerDrag(float x, float y, float dx, float dy, const IMouseMod& mod);
  // By default a double click returns the bound parameter to its default.
  virtual void OnPointerDblClick(float x, float y, const IMouseMod& mod);
  virtual void OnPointerOver(float x, float y, const IMouseMod& mod);
  virtual void OnPointerOut() {}
  virtual void OnPointerWheel(float x, float y, const IMouseMod& mod, float delta);
  // A key pressed while the pointer is over the control; true when the control used it (otherwise it goes on
  // to the editor's own handling and then back to the host). The control may remove itself here.
  virtual bool OnKeyPressed(float x, float y, const IKeyPress& key);
  virtual void OnBoundsChanged() {}
  // Right after the editor has attached the control (GetUI() is set); containers attach their children here.
  virtual void OnAttachedToEditor() {}
  // Data sent to this control by its tag (SendMessageToControl). The data lives only during the call.
  virtual void OnControlMessage(int messageKind, int dataSize, const void* data) {
    (void)messageKind;
    (void)dataSize;
    (void)data;
  }
  // A popup menu shown for this control closed: menu is the menu with its chosen item, or null when the user
  // dismissed it.
  virtual void OnMenuSelection(IPopupMenu* menu, int valIdx) {
    (void)menu;
    (void)valIdx;
  }
  // The editor's text entry opened for this control ended with a text (UTF-8).
  virtual void OnTextEntered(std::string_view text, int valIdx) {
    (void)text;
    (void)valIdx;
  }
  // Draws the control; nothing by default.
  virtual void DrawControl(IDrawContext& context) { (void)context; }
  // Ends the animation and runs animationEndAction (which may remove the control).
  virtual void OnAnimationEnd();

 protected:
  // Runs the action, if any, as the last thing the caller does with the control.
  void RunAction();
  // Keeps the value without marking the control for redraw, for a control that shows it through something that
  // marks it when it changes (a caption's text).
  void StoreValue(double normalized) { value_ = normalized; }

 private:
  friend class IGraphics;
  int paramIdx_;
  IRECT bounds_{};
  int tag_ = kNoTag;
  std::string group_;
  double value_ = 0.0;
  bool dirty_ = true;
  bool hidden_ = false;
  bool disabled_ = false;
  bool ignoreMouse_ = false;
  bool dblAsSingleClick_ = false;
  bool mouseIsOver_ = false;
  bool removed_ = false;
  bool redrawsItself_ = false;  // it asked to be drawn again while it drew last
  DrawRecording lastFrameDrawing_;  // what it drew at the last frame, while it redraws itself at every frame
  bool lastFrameDrawingKept_ = false;
  IActionFunction action_;
  IGraphics* ui_ = nullptr;
  IContainerBase* parent_ = nullptr;
  IAnimationFunction animation_;
  double animationStart_ = 0.0;
  double animationDuration_ = 0.0;
  double animationProgress_ = 0.0;
  unsigned animationSerial_ = 0;  // counts SetAnimation calls, so a step that starts a new one is not ended
};

// The plug-in that owns the editor the control is attached to, or null.
IPlugAPIBase* OwningPlugin(const IControl* control);

}  // namespace platform
