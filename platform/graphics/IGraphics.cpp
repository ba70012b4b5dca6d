/*
 * Runs one editor: it owns the stack of controls in controls_ (first added is drawn first and hit
 * last), sends mouse, key and frame events to them, and reports their parameter edits to the
 * owning plugin. A press gives the control under the pointer the capture until mouse-up, which
 * also bounds the host edits begun during it. Overlays kept outside the stack (popup menu, text
 * entry, corner resizer) take input before the controls and are drawn over them. Dirty state
 * collects as layout-unit areas and control flags, then leaves through Draw or as merged
 * device-pixel rectangles. Removed controls wait in graveyard_ until the outermost DispatchScope
 * ends.
 */
#include "platform/graphics/IGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "platform/IPlugAPIBase.h"
#include "platform/OpenWebPage.h"
#include "platform/graphics/ITextEntryControl.h"
#include "platform/graphics/PopupMenuView.h"
#include "platform/graphics/controls/IBitmapControls.h"
#include "platform/graphics/controls/IContainerBase.h"
#include "platform/graphics/controls/ICornerResizerControl.h"

namespace platform {

namespace {

// Frame times are sums of 1/60 s steps; an animation counts as over when it is this close to its end.
constexpr double kAnimationEndTolerance = 1e-9;

// True when inner is empty or lies wholly inside outer. For example, outer {0,0,50,100} does not
// cover inner {0,0,100,100}.
bool Covers(const IRECT& outer, const IRECT& inner) {
  return inner.Empty() || (outer.L <= inner.L && outer.T <= inner.T && outer.R >= inner.R && outer.B >= inner.B);
}

}  // namespace

// Every entry point that calls into controls holds one: controls removed meanwhile are destroyed when the
// outermost one ends, so a control that removes itself is never destroyed under its own feet. It is also where
// checking builds catch a call from a thread other than the editor's.
class IGraphics::DispatchScope {
 public:
  // Scopes nest, because entry points call one another (EditParamFromControl calls
  // ShowParamValue). Only the depth count says which scope is the outermost.
  explicit DispatchScope(IGraphics& editor) : editor_(editor) {
    editor_.CheckEditorThread();
    ++editor_.dispatchDepth_;
  }
  // Only the scope that brings the depth back to 0 frees the graveyard, so pointers taken during a
  // dispatch stay valid until the dispatch returns.
  ~DispatchScope() {
    if (--editor_.dispatchDepth_ == 0) editor_.DestroyRemovedControls();
  }
  DispatchScope(const DispatchScope&) = delete;
  DispatchScope& operator=(const DispatchScope&) = delete;

 private:
  IGraphics& editor_;
};

// self_ owns nothing, because its deleter does nothing. Resetting it never deletes the editor, and
// menus get it through shownBy_.
IGraphics::IGraphics(int width, int height, float drawScale)
    : menuView_(std::make_unique<PopupMenuView>()),
      self_(this, [](IGraphics*) {}),
      width_(width),
      height_(height),
      drawScale_(drawScale) {}

// Menus forget the editor before its controls go.
IGraphics::~IGraphics() { self_.reset(); }

// When kChecksEditorThread is false, the check is compiled out entirely. When it is true, a call
// from any thread but thread_ writes a message and aborts.
void IGraphics::CheckEditorThread() const {
  if constexpr (kChecksEditorThread) {
    if (std::this_thread::get_id() != thread_) {
      std::fputs("IGraphics: a control was touched off the editor thread\n", stderr);
      std::abort();
    }
  }
}

// --- Controls ---

IControl* IGraphics::AddEditorControl(std::unique_ptr<IControl> control, int tag, const char* group) {
  // Null controls are refused, and so are repeated tags, though any number of controls may share
  // kNoTag. The check runs before the scope, so a refused control is simply destroyed when its
  // unique_ptr goes out of scope.
  if (!control || (tag != kNoTag && ControlWithTag(tag) != nullptr)) return nullptr;
  DispatchScope scope(*this);
  control->tag_ = tag;
  control->group_ = group != nullptr ? group : "";
  control->ui_ = this;
  IControl* added = control.get();
  controls_.push_back(std::move(control));
  // The control joins the top of the stack before it is told, so its attach hook can find itself
  // by tag. If the hook removes the control, nullptr is returned and the object lasts until the
  // scope ends.
  added->OnAttachedToEditor();
  return added->removed_ ? nullptr : added;
}

IControl* IGraphics::AttachChild(IContainerBase& container, std::unique_ptr<IControl> control, int tag,
                                 const char* group) {
  // The container must belong to this editor and still be attached. parent_ is set before adding
  // so that the child's attach hook sees its parent.
  if (!control || container.GetUI() != this || container.removed_) return nullptr;
  control->parent_ = &container;
  IControl* added = AddEditorControl(std::move(control), tag, group);
  // The child is listed only if it survived its attach hook, because a child that removed itself
  // must not stay in children_.
  if (added != nullptr) container.children_.push_back(added);
  return added;
}

// Makes a bitmap control at the origin that never takes the mouse and has no tag. Because it is
// rotated to index 0, it is drawn before every other control and is never hit.
IBitmapControl* IGraphics::AttachBackground(const IBitmap& bitmap) {
  DispatchScope scope(*this);
  auto control = std::make_unique<IBitmapControl>(0.0f, 0.0f, bitmap);
  control->SetIgnoreMouse(true);
  control->ui_ = this;
  IBitmapControl* added = control.get();
  controls_.push_back(std::move(control));
  std::rotate(controls_.begin(), controls_.end() - 1, controls_.end());  // to the bottom of the stack
  added->OnAttachedToEditor();
  return added;
}

ICornerResizerControl* IGraphics::AttachCornerResizer(std::unique_ptr<ICornerResizerControl> resizer) {
  // The resizer lives outside controls_, and the old one is destroyed by the assignment below. Any
  // pointer the editor holds to it is cleared first. Passing null removes the resizer.
  if (capture_ == resizer_.get()) ReleaseEditorMouseCapture();
  if (mouseOver_ == resizer_.get()) mouseOver_ = nullptr;
  resizer_ = std::move(resizer);
  if (resizer_) {
    resizer_->ui_ = this;
    resizer_->OnAttachedToEditor();
  }
  return resizer_.get();
}

ITextEntryControl* IGraphics::AttachTextEntryControl(std::unique_ptr<ITextEntryControl> entry) {
  // Replacing the entry cancels any open edit without telling its owner. A null argument installs
  // a default ITextEntryControl.
  if (TextEntryOpen()) EndTextEntry(false);
  textEntry_ = entry ? std::move(entry) : std::make_unique<ITextEntryControl>();
  textEntry_->ui_ = this;
  textEntry_->OnAttachedToEditor();
  return textEntry_.get();
}

// An unknown tag or kNoTag yields nullptr, which RemoveControl ignores.
void IGraphics::RemoveTaggedControl(int tag) { RemoveControl(ControlWithTag(tag)); }

void IGraphics::RemoveControl(IControl* control) {
  // Null, already removed, and other editors' controls are ignored.
  if (control == nullptr || control->ui_ != this || control->removed_) return;
  const bool listed =
      std::any_of(controls_.begin(), controls_.end(), [control](const auto& c) { return c.get() == control; });
  // Controls with ui_ set but kept outside the stack (the resizer, the text entry, a background
  // during its own attach) are not removed here.
  if (!listed) return;
  DispatchScope scope(*this);
  DetachControl(control);
}

// Runs depth-first, so children go before their container. A copy of children_ is walked because
// each recursive call erases the child from that vector.
void IGraphics::DetachControl(IControl* control) {
  if (auto* container = dynamic_cast<IContainerBase*>(control)) {
    const std::vector<IControl*> children = container->children_;
    for (IControl* child : children) {
      if (!child->removed_) DetachControl(child);
    }
  }
  if (IContainerBase* parent = control->parent_) std::erase(parent->children_, control);
  control->removed_ = true;
  control->mouseIsOver_ = false;
  // Losing the captured control also ends the host edits its press began.
  if (capture_ == control) {
    capture_ = nullptr;
    EndOpenEdits();
  }
  if (mouseOver_ == control) mouseOver_ = nullptr;
  // An entry or menu owned by the control is closed without committing or choosing, so the owner
  // is never called back after removal.
  if (TextEntryOpen() && textEntry_->Owner() == control) {
    MarkAreaDirty(textEntry_->Bounds());
    textEntry_->Close();
  }
  if (menuView_->IsOpen() && menuView_->Owner() == control) {
    // The menu may belong to the control: it is let go without being touched.
    MarkAreaDirty(menuView_->Bounds().Union(menuView_->Bounds().Translated(2.0f, 2.0f)));
    menuView_->Close();
  }
  // The object moves to the graveyard rather than being deleted. A control removing itself from
  // inside its own handler keeps running on valid memory.
  MarkAreaDirty(control->Bounds());
  const auto it =
      std::find_if(controls_.begin(), controls_.end(), [control](const auto& c) { return c.get() == control; });
  if (it != controls_.end()) {
    graveyard_.push_back(std::move(*it));
    controls_.erase(it);
  }
}

// Each pass swaps the graveyard into a local vector that is destroyed at the end of the pass.
// Controls removed by those destructors land in graveyard_ again and are taken by the next pass,
// until none are left.
void IGraphics::DestroyRemovedControls() {
  while (!graveyard_.empty()) {
    std::vector<std::unique_ptr<IControl>> doomed;
    doomed.swap(graveyard_);
  }
}

// This is a linear search that returns the first match among attached controls only. kNoTag never
// matches.
IControl* IGraphics::ControlWithTag(int tag) const {
  if (tag == kNoTag) return nullptr;
  for (const auto& control : controls_) {
    if (control->Tag() == tag) return control.get();
  }
  return nullptr;
}

// Raw pointers let callbacks add or remove controls while a caller walks the copy. Removed entries
// stay valid until the scope ends, so callers check removed_.
std::vector<IControl*> IGraphics::Snapshot() const {
  std::vector<IControl*> list;
  list.reserve(controls_.size());
  for (const auto& control : controls_) list.push_back(control.get());
  return list;
}

// Controls added by func during the walk are not visited, and controls removed by it are skipped.
void IGraphics::ForControlInGroup(std::string_view group, const std::function<void(IControl&)>& func) {
  DispatchScope scope(*this);
  for (IControl* control : Snapshot()) {
    if (!control->removed_ && control->Group() == group) func(*control);
  }
}

// Every attached control bound to paramIdx is updated, including the one that made the edit.
void IGraphics::ShowParamValue(int paramIdx, double normalized) {
  DispatchScope scope(*this);
  for (IControl* control : Snapshot()) {
    if (!control->removed_ && control->ParamIdx() == paramIdx) control->SetValueFromDelegate(normalized);
  }
}

void IGraphics::SendMessageToControl(int tag, int messageKind, int dataSize, const void* data) {
  DispatchScope scope(*this);
  if (IControl* control = ControlWithTag(tag)) control->OnControlMessage(messageKind, dataSize, data);
}

// --- Editing parameters ---

void IGraphics::EditParamFromControl(IControl& control, double normalized) {
  // NaN is dropped and other values are clamped, so 1.7 becomes 1.0. A control with no parameter
  // only updates its own value.
  if (std::isnan(normalized)) return;
  normalized = std::clamp(normalized, 0.0, 1.0);
  const int paramIdx = control.ParamIdx();
  if (paramIdx < 0) {
    control.SetValue(normalized);
    return;
  }
  DispatchScope scope(*this);
  IParam* param = owningPlugin_ != nullptr ? owningPlugin_->ParamAt(paramIdx) : nullptr;
  // With no plugin or no such parameter, the value is still shown on the controls bound to that
  // index.
  if (param == nullptr) {
    ShowParamValue(paramIdx, normalized);
    return;
  }
  const double value = param->FromNormalized(normalized);
  // The plugin hears only of real changes. The comparison uses the range-clamped value, so
  // dragging past the end reports nothing new.
  if (param->ClampToParamRange(value) != param->Value()) {
    // From the captured control, the edit is part of a gesture: the host is told its start once
    // per parameter per press, and then each value. Any other control sets the value in one step.
    if (&control == capture_) {
      if (std::find(openEdits_.begin(), openEdits_.end(), paramIdx) == openEdits_.end()) {
        openEdits_.push_back(paramIdx);
        owningPlugin_->BeginInformHostOfParamChangeFromUI(paramIdx);
      }
      owningPlugin_->SendParameterValueFromUI(paramIdx, value);
    } else {
      owningPlugin_->SetParameterValueFromUI(paramIdx, value);
    }
  }
  // Controls show what the parameter holds afterwards, not the value asked for.
  ShowParamValue(paramIdx, param->NormalizedValue());
}

void IGraphics::BeginParamEditFromControl(IControl& control) {
  const int paramIdx = control.ParamIdx();
  // A gesture can only start from the captured control, with a plugin and an existing parameter. A
  // repeated call in the same press does nothing.
  if (&control != capture_ || owningPlugin_ == nullptr || owningPlugin_->ParamAt(paramIdx) == nullptr) return;
  if (std::find(openEdits_.begin(), openEdits_.end(), paramIdx) != openEdits_.end()) return;
  openEdits_.push_back(paramIdx);
  owningPlugin_->BeginInformHostOfParamChangeFromUI(paramIdx);
}

void IGraphics::EndOpenEdits() {
  // openEdits_ is emptied even without a plugin, so no stale index can suppress a later begin.
  // Edits end in the order they began.
  std::vector<int> ending;
  ending.swap(openEdits_);
  if (owningPlugin_ == nullptr) return;
  for (int paramIdx : ending) owningPlugin_->EndInformHostOfParamChangeFromUI(paramIdx);
}

// --- Input ---

IControl* IGraphics::ControlUnderPointer(float x, float y) const {
  // The resizer is hit-tested before any control. Then controls are tried from the top of the
  // stack down, skipping hidden, disabled and mouse-ignoring ones. The text entry and menu are
  // handled elsewhere.
  if (resizer_ && !resizer_->IsHidden() && !resizer_->IsDisabled() && resizer_->IsHit(x, y)) return resizer_.get();
  for (auto it = controls_.rbegin(); it != controls_.rend(); ++it) {
    IControl* control = it->get();
    if (control->IsHidden() || control->IsDisabled() || control->IgnoresMouse()) continue;
    if (control->IsHit(x, y)) return control;
  }
  return nullptr;
}

void IGraphics::ReleaseEditorMouseCapture() {
  capture_ = nullptr;
  EndOpenEdits();
}

// Returns true when an overlay used the press. An open menu takes every press: inside, it
// highlights the enabled item under the pointer, which mouse-up chooses; outside, it dismisses the
// menu and swallows the press up to its mouse-up.
bool IGraphics::MouseDownOnOverlays(float x, float y, const IMouseMod& mod, bool dbl) {
  if (PopupMenuOpen()) {
    if (menuView_->Bounds().Contains(x, y)) {
      pressOnMenu_ = true;
      const int item = menuView_->ItemAt(x, y);
      menuView_->SetHighlighted(menuView_->ItemEnabled(item) ? item : -1);
      MarkAreaDirty(menuView_->Bounds());
    } else {
      pressSwallowed_ = true;  // a click outside only dismisses the menu
      EndPopupMenu(-1);
    }
    return true;
  }
  if (TextEntryOpen()) {
    if (textEntry_->Bounds().Contains(x, y)) {
      pressOnTextEntry_ = true;
      if (dbl) {
        textEntry_->SelectAll();
      } else {
        textEntry_->PlaceCaretAt(x, mod.shift);
      }
      return true;
    }
    // A click elsewhere takes the focus from the entry, which ends with its text; the click goes on.
    EndTextEntry(true);
  }
  return false;
}

// Each press starts clean: any capture left from a press without mouse-up is dropped, which ends
// its host edits, and the press flags from the last press are cleared.
void IGraphics::OnMouseDown(float x, float y, const IMouseMod& mod) {
  DispatchScope scope(*this);
  lastMouseDownX_ = x;
  lastMouseDownY_ = y;
  ReleaseEditorMouseCapture();  // a press whose mouse-up never came
  pressOnMenu_ = pressSwallowed_ = pressOnTextEntry_ = false;
  if (MouseDownOnOverlays(x, y, mod, false)) return;
  IControl* control = ControlUnderPointer(x, y);
  if (control == nullptr) return;
  // Capture is set before the handler runs, so edits made inside OnPointerDown count as a gesture.
  capture_ = control;
  control->OnPointerDown(x, y, mod);
}

void IGraphics::OnMouseDblClick(float x, float y, const IMouseMod& mod) {
  DispatchScope scope(*this);
  lastMouseDownX_ = x;
  lastMouseDownY_ = y;
  ReleaseEditorMouseCapture();
  pressOnMenu_ = pressSwallowed_ = pressOnTextEntry_ = false;
  if (MouseDownOnOverlays(x, y, mod, true)) return;
  IControl* control = ControlUnderPointer(x, y);
  if (control == nullptr) return;
  capture_ = control;
  // A control that wants it gets the second click of a double click as a plain press.
  if (control->DblAsSingleClick()) {
    control->OnPointerDown(x, y, mod);
  } else {
    control->OnPointerDblClick(x, y, mod);
  }
}

void IGraphics::OnMouseUp(float x, float y, const IMouseMod& mod) {
  DispatchScope scope(*this);
  if (pressOnMenu_) {
    pressOnMenu_ = false;
    // If the menu closed during the press, item is -1. When ItemEnabled rejects the item, nothing
    // is chosen and the menu stays open.
    const int item = PopupMenuOpen() ? menuView_->ItemAt(x, y) : -1;
    if (menuView_->ItemEnabled(item)) EndPopupMenu(item);
    return;
  }
  // A press used by the text entry or swallowed by dismissing a menu ends here, without reaching
  // any control.
  if (pressSwallowed_ || pressOnTextEntry_) {
    pressSwallowed_ = pressOnTextEntry_ = false;
    return;
  }
  if (IControl* control = capture_) control->OnPointerUp(x, y, mod);
  // Releasing after the handler also ends the press's host edits. The hover is then recomputed,
  // since the pointer may have left the control during a drag.
  ReleaseEditorMouseCapture();
  UpdateMouseOver(x, y, mod);
}

void IGraphics::OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& mod) {
  DispatchScope scope(*this);
  // While the press began on the menu, dragging only moves the highlight.
  if (pressOnMenu_) {
    if (PopupMenuOpen()) {
      const int item = menuView_->ItemAt(x, y);
      menuView_->SetHighlighted(menuView_->ItemEnabled(item) ? item : -1);
      MarkAreaDirty(menuView_->Bounds());
    }
    return;
  }
  if (pressSwallowed_) return;
  if (pressOnTextEntry_) {
    // Dragging inside the entry extends the selection from the press.
    if (TextEntryOpen()) textEntry_->PlaceCaretAt(x, true);
    return;
  }
  if (IControl* control = capture_) control->OnPointerDrag(x, y, dx, dy, mod);
}

void IGraphics::OnMouseOver(float x, float y, const IMouseMod& mod) {
  DispatchScope scope(*this);
  // With a menu open, controls get no hover. The menu is redrawn only when its highlight actually
  // changes.
  if (PopupMenuOpen()) {
    if (menuView_->Bounds().Contains(x, y)) {
      const int item = menuView_->ItemAt(x, y);
      const int lit = menuView_->ItemEnabled(item) ? item : -1;
      if (lit != menuView_->Highlighted()) {
        menuView_->SetHighlighted(lit);
        MarkAreaDirty(menuView_->Bounds());
      }
    }
    return;
  }
  UpdateMouseOver(x, y, mod);
}

void IGraphics::OnMouseOut() {
  DispatchScope scope(*this);
  // The control is marked dirty so it can redraw without its hover look.
  if (IControl* previous = mouseOver_) {
    mouseOver_ = nullptr;
    previous->mouseIsOver_ = false;
    previous->SetDirty(true);
    previous->OnPointerOut();
  }
}

// When the control under the pointer changes, the old one gets OnPointerOut before the new one is
// marked. If the old one's handler removed the new one, nothing is hovered. An unchanged hovered
// control still gets OnPointerOver on every move.
void IGraphics::UpdateMouseOver(float x, float y, const IMouseMod& mod) {
  IControl* over = ControlUnderPointer(x, y);
  if (over != mouseOver_) {
    if (IControl* previous = mouseOver_) {
      mouseOver_ = nullptr;
      previous->mouseIsOver_ = false;
      previous->SetDirty(true);
      previous->OnPointerOut();
    }
    if (over == nullptr || over->removed_) return;
    mouseOver_ = over;
    over->mouseIsOver_ = true;
    over->SetDirty(true);
  }
  if (over != nullptr) over->OnPointerOver(x, y, mod);
}

void IGraphics::OnMouseWheel(float x, float y, const IMouseMod& mod, float delta) {
  DispatchScope scope(*this);
  // The wheel goes to the control under the pointer, not to the captured one, and is dropped while
  // a menu is open.
  if (PopupMenuOpen()) return;
  if (IControl* control = ControlUnderPointer(x, y)) control->OnPointerWheel(x, y, mod, delta);
}

// Returns whether something used the key. The open menu comes first, then the open text entry,
// then the control under the pointer, then keyHandler.
bool IGraphics::OnKeyDown(float x, float y, const IKeyPress& key) {
  DispatchScope scope(*this);
  if (PopupMenuOpen()) {
    // The open menu is modal: it takes every key.
    switch (key.TypesText() ? 0 : key.vk) {
      case kVK_UP:
        menuView_->MoveHighlight(-1);
        break;
      case kVK_DOWN:
        menuView_->MoveHighlight(1);
        break;
      case kVK_RETURN:
        // Return on a disabled or absent highlight leaves the menu open but still uses the key.
        if (menuView_->ItemEnabled(menuView_->Highlighted())) EndPopupMenu(menuView_->Highlighted());
        return true;
      case kVK_ESCAPE:
        EndPopupMenu(-1);
        return true;
      default:
        break;
    }
    MarkAreaDirty(menuView_->Bounds());
    return true;
  }
  if (TextEntryOpen()) {
    // The entry takes every key while open. Commit sends its text to the owner, while Cancel
    // closes it silently.
    switch (textEntry_->HandleKey(key)) {
      case ITextEntryControl::KeyResult::Commit:
        EndTextEntry(true);
        break;
      case ITextEntryControl::KeyResult::Cancel:
        EndTextEntry(false);
        break;
      case ITextEntryControl::KeyResult::Used:
        break;
    }
    return true;
  }
  if (IControl* control = ControlUnderPointer(x, y)) {
    if (control->OnKeyPressed(x, y, key)) return true;
  }
  return keyHandler ? keyHandler(x, y, key) : false;
}

// Losing keyboard focus commits the entry, just as clicking elsewhere does.
void IGraphics::OnKeyboardFocusLost() {
  DispatchScope scope(*this);
  if (TextEntryOpen()) EndTextEntry(true);
}

// --- Frames and drawing ---

bool IGraphics::OnFrame(double seconds) {
  // Only finite positive steps advance the animation clock, so a NaN, zero or negative step leaves
  // time_ where it was.
  DispatchScope scope(*this);
  if (std::isfinite(seconds) && seconds > 0.0) time_ += seconds;
  // A copy, since an animation may remove controls; kept between frames so that a frame allocates nothing.
  std::vector<IControl*> controls = inFrame_ ? Snapshot() : std::move(frameControls_);
  const bool outermost = !inFrame_;
  inFrame_ = true;
  controls.clear();
  for (const auto& control : controls_) controls.push_back(control.get());
  for (IControl* control : controls) {
    if (control->removed_ || !control->animation_) continue;
    const double elapsed = time_ - control->animationStart_;
    // Time is a float sum of steps, so it may fall a hair short of the end; for a duration of 0.5,
    // an elapsed 0.4999999999 already counts as over. The division only runs when not over, so a
    // zero duration never divides.
    const bool over = elapsed + kAnimationEndTolerance >= control->animationDuration_;
    control->animationProgress_ = over ? 1.0 : std::clamp(elapsed / control->animationDuration_, 0.0, 1.0);
    // The function is copied so that a step may replace the control's animation while it runs.
    // OnAnimationEnd fires only if the same animation, by serial, is still set on a control that
    // is still attached.
    const unsigned serial = control->animationSerial_;
    const IAnimationFunction step = control->animation_;
    step(control);
    if (over && !control->removed_ && control->animationSerial_ == serial) control->OnAnimationEnd();
  }
  // Only the outermost call clears inFrame_ and gets the buffer back.
  if (outermost) {
    inFrame_ = false;
    frameControls_ = std::move(controls);
  }
  return !DirtyArea().Empty();
}

void IGraphics::DrawOnce(IControl& control, IDrawContext& context) {
  // A hidden control is not drawn but still has its dirty flag cleared. redrawsItself_ records
  // whether the control marked itself again while drawing, as an animating control does.
  control.SetDirty(false);  // first: a control may ask to be drawn again while it draws
  if (!control.IsHidden()) control.DrawControl(context);
  control.redrawsItself_ = control.IsDirty();
}

void IGraphics::Draw(IDrawContext& context, const IRECT& area) {
  DispatchScope scope(*this);
  // Controls are drawn bottom to top, and only where they meet area. The resizer, the text entry
  // and the menu follow, in that order, so the menu ends on top.
  context.PushClip(area);
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    IControl* control = controls_[i].get();
    if (control->Bounds().Intersects(area)) DrawOnce(*control, context);
  }
  if (resizer_ && !resizer_->IsHidden() && resizer_->Bounds().Intersects(area)) {
    resizer_->SetDirty(false);
    resizer_->DrawControl(context);
  }
  if (TextEntryOpen() && textEntry_->Bounds().Intersects(area)) {
    textEntry_->SetDirty(false);
    textEntry_->DrawControl(context);
  }
  if (PopupMenuOpen()) menuView_->Draw(context, menuStyle_);
  context.PopClip();
  // The marked area is kept unless this draw covered it all. Drawing {0,0,50,100} leaves a pending
  // {0,0,100,100} for later.
  if (Covers(area, pendingDirty_)) pendingDirty_ = {};
}

// Gives, in layout units, the union of the marked area and the dirty, visible controls and
// overlays. The menu counts only through what MarkAreaDirty recorded.
IRECT IGraphics::DirtyArea() const {
  IRECT area = pendingDirty_;
  for (const auto& control : controls_) {
    if (control->IsDirty() && !control->IsHidden()) area = area.Union(control->DirtyBounds());
  }
  if (resizer_ && resizer_->IsDirty() && !resizer_->IsHidden()) area = area.Union(resizer_->Bounds());
  if (TextEntryOpen() && textEntry_->IsDirty()) area = area.Union(textEntry_->Bounds());
  return area;
}

const std::vector<IRECT>& IGraphics::TakeDirtyPixelAreas(float scale, int pixelWidth, int pixelHeight) {
  return TakeMarkedPixelAreas(scale, pixelWidth, pixelHeight, false);
}

const std::vector<IRECT>& IGraphics::TakeMarkedPixelAreas(float scale, int pixelWidth, int pixelHeight,
                                                          bool dropRepeats) {
  DispatchScope scope(*this);  // a control drawn into the recording may remove a control
  dirtyPixelAreas_.clear();
  // A scale that is zero, negative or not finite falls back to 1.
  const double s = std::isfinite(scale) && scale > 0.0f ? static_cast<double>(scale) : 1.0;
  const auto add = [&](const IRECT& layout) {
    if (layout.Empty()) return;
    // Whole device pixels that cover the area, within the window.
    const auto low = [s](float units, int limit) {
      // Edges round outward to whole pixels and are clamped to the window. At scale 2, L=10.3 and
      // R=20.6 give pixels 20 to 42.
      return static_cast<float>(std::clamp(std::floor(static_cast<double>(units) * s), 0.0, static_cast<double>(limit)));
    };
    const auto high = [s](float units, int limit) {
      return static_cast<float>(std::clamp(std::ceil(static_cast<double>(units) * s), 0.0, static_cast<double>(limit)));
    };
    IRECT area{low(layout.L, pixelWidth), low(layout.T, pixelHeight), high(layout.R, pixelWidth),
               high(layout.B, pixelHeight)};
    if (area.Empty()) return;
    // Joined with every area it overlaps or touches, or with which it takes no more pixels than apart, until it
    // meets none.
    for (std::size_t i = 0; i < dirtyPixelAreas_.size();) {
      const IRECT& other = dirtyPixelAreas_[i];
      const IRECT joined = area.Union(other);
      const bool meet = area.L <= other.R && other.L <= area.R && area.T <= other.B && other.T <= area.B;
      if (meet || joined.W() * joined.H() <= area.W() * area.H() + other.W() * other.H()) {
        area = joined;
        dirtyPixelAreas_.erase(dirtyPixelAreas_.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
      } else {
        ++i;
      }
    }
    dirtyPixelAreas_.push_back(area);
  };
  // The marked area is consumed here, so it is reported once.
  add(pendingDirty_);
  pendingDirty_ = {};
  for (std::size_t i = 0; i < controls_.size(); ++i) {
    IControl& control = *controls_[i];
    const bool marked = control.IsDirty() && !control.IsHidden();
    // Unless repeats are dropped, and the control is marked and redrew itself last time, its
    // bounds are added as usual and any kept recording is forgotten.
    if (!dropRepeats || !marked || !control.redrawsItself_) {
      control.lastFrameDrawingKept_ = false;  // drawn, if at all, without a recording
      if (marked) add(control.DirtyBounds());
      continue;
    }
    const IRECT bounds = control.DirtyBounds();  // before it draws again: it covers where it was drawn
    if (!RedrawRepeatsLastFrame(control)) add(bounds);
  }
  if (resizer_ && resizer_->IsDirty() && !resizer_->IsHidden()) add(resizer_->Bounds());
  if (TextEntryOpen() && textEntry_->IsDirty()) add(textEntry_->Bounds());
  return dirtyPixelAreas_;
}

// Returns whether a frame ran. The seconds frames_.Take gives become the step added to OnFrame's
// clock.
bool IGraphics::OnFrameTick(FrameScheduler::Clock::time_point now) {
  if (!frames_.Due(now)) return false;
  OnFrame(frames_.Take(now));
  return true;
}

// The next TakeFrameAreas returns the whole window, and the scheduler is told a frame is due now.
void IGraphics::DrawWholeWindowNow() {
  wholeWindowPending_ = true;
  frames_.DueNow();
}

const std::vector<IRECT>& IGraphics::TakeFrameAreas(float scale, int pixelWidth, int pixelHeight) {
  // This is computed first, because taking the areas clears dirty flags. frameShowsChange_ is true
  // for any change except controls that mark themselves each frame or follow live data.
  frameShowsChange_ = wholeWindowPending_ || !pendingDirty_.Empty() ||
                      std::any_of(controls_.begin(), controls_.end(),
                                  [](const auto& c) {
                                    return c->IsDirty() && !c->IsHidden() && !c->redrawsItself_ && !c->FollowsLiveData();
                                  }) ||
                      (resizer_ && resizer_->IsDirty() && !resizer_->IsHidden()) ||
                      (TextEntryOpen() && textEntry_->IsDirty());
  // Whole frames record too, so that the next frame has something to compare with.
  TakeMarkedPixelAreas(scale, pixelWidth, pixelHeight, true);
  if (wholeWindowPending_) {
    // What was marked is drawn with the rest.
    wholeWindowPending_ = false;
    // The whole window replaces the merged list. A negative pixel size gives an empty rectangle.
    dirtyPixelAreas_.assign(1, IRECT{0.0f, 0.0f, static_cast<float>(std::max(pixelWidth, 0)),
                                     static_cast<float>(std::max(pixelHeight, 0))});
  }
  return dirtyPixelAreas_;
}

// Draws the control into frameDrawing_ as Draw would (so that it asks again for the next frame) and keeps that
// as its last frame's drawing. True when it made the same calls as at the frame before, which the window shows.
bool IGraphics::RedrawRepeatsLastFrame(IControl& control) {
  // The control's previous recording becomes the next scratch buffer through the swap, so the two
  // recordings change places each frame. Until lastFrameDrawingKept_ is set, nothing counts as
  // repeated.
  frameDrawing_.Restart(*this);
  DrawOnce(control, frameDrawing_);
  const bool repeats = control.lastFrameDrawingKept_ && frameDrawing_.SameCalls(control.lastFrameDrawing_);
  std::swap(frameDrawing_, control.lastFrameDrawing_);
  control.lastFrameDrawingKept_ = true;
  return repeats;
}

void IGraphics::SetAllControlsDirty() {
  // This marks the design-size rectangle only; the controls' own dirty flags are left alone.
  MarkAreaDirty({0.0f, 0.0f, static_cast<float>(width_), static_cast<float>(height_)});
}

void IGraphics::MarkAreaDirty(const IRECT& area) { pendingDirty_ = pendingDirty_.Union(area); }

IRECT IGraphics::MeasureText(const TextStyle& style, std::string_view text) const {
  // Without a measurer, "héllo" is 6 bytes but 5 characters, so size 12 gives width 30 and height
  // 12.
  if (textMeasurer) return textMeasurer(style, text);
  // Without the backend's metrics: half the size per character (bytes that continue a UTF-8 sequence do not
  // count), one size high.
  const auto characters =
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; });
  return {0.0f, 0.0f, 0.5f * style.size * static_cast<float>(characters), style.size};
}

// --- Size ---

void IGraphics::ResizeEditorAndHostWindow(int width, int height, float drawScale) {
  // The host is told the pixel size after limits, which may differ from width times drawScale.
  ResizeEditor(width, height, drawScale);
  if (hostWindowResize) {
    int pixelWidth = 0;
    int pixelHeight = 0;
    PixelSize(pixelWidth, pixelHeight);
    hostWindowResize(pixelWidth, pixelHeight);
  }
}

void IGraphics::PixelSize(int& pixelWidth, int& pixelHeight) const {
  const auto pixels = [this](int design) {
    // Each axis is rounded design times scale, with 0 for a result that is not finite. For
    // example, 400 at 1.5 gives 600, then passes through the limits.
    const double size = std::round(static_cast<double>(design) * static_cast<double>(drawScale_));
    return std::isfinite(size) ? static_cast<int>(std::clamp(size, 0.0, double{std::numeric_limits<int>::max()})) : 0;
  };
  pixelWidth = pixels(width_);
  pixelHeight = pixels(height_);
  KeepPixelSizeWithinLimits(pixelWidth, pixelHeight);
}

void IGraphics::KeepPixelSizeWithinLimits(int& pixelWidth, int& pixelHeight) const {
  const auto keep = [this](int pixels, int design) {
    // Each axis is held between design times minScale and design times maxScale, rounded and at
    // least 1. With a design of 400 and limits 0.5 and 2, 100 pixels becomes 200.
    const auto at = [design](float scale) {
      return std::clamp(std::round(static_cast<double>(design) * static_cast<double>(scale)), 1.0,
                        double{std::numeric_limits<int>::max()});
    };
    const double smallest = at(minScale_);
    return static_cast<int>(std::clamp(static_cast<double>(pixels), smallest, std::max(smallest, at(maxScale_))));
  };
  pixelWidth = keep(pixelWidth, width_);
  pixelHeight = keep(pixelHeight, height_);
}

void IGraphics::SetScaleLimits(float minScale, float maxScale) {
  // A NaN fails both comparisons, so NaN, a non-positive minimum, or a maximum below the minimum
  // leaves the limits unchanged.
  if (!(minScale > 0.0f) || !(maxScale >= minScale)) return;
  minScale_ = minScale;
  maxScale_ = maxScale;
}

// --- Popup menu ---

void IGraphics::ShowPopupMenu(IPopupMenu& menu, IControl* control, const IRECT& bounds, int valIdx) {
  // An open entry is committed and an open menu dismissed (its owner is told nothing was chosen)
  // before the new menu shows. A removed control gets no menu.
  DispatchScope scope(*this);
  if (TextEntryOpen()) EndTextEntry(true);
  if (PopupMenuOpen()) EndPopupMenu(-1);
  if (control != nullptr && control->removed_) return;
  menu.chosen_ = -1;
  menu.shownBy_ = self_;
  menuView_->Open(menu, control, valIdx, bounds, *this, menuStyle_);
  MarkAreaDirty(menuView_->Bounds().Union(menuView_->Bounds().Translated(2.0f, 2.0f)));
}

bool IGraphics::PopupMenuOpen() const { return menuView_->IsOpen(); }
IPopupMenu* IGraphics::OpenPopupMenu() const { return menuView_->Menu(); }
IRECT IGraphics::PopupMenuBounds() const { return menuView_->Bounds(); }
IRECT IGraphics::PopupMenuItemBounds(int index) const { return menuView_->ItemBounds(index); }
int IGraphics::PopupMenuHighlightedItem() const { return menuView_->Highlighted(); }
// The style is used when a menu opens and each time it is drawn.
void IGraphics::SetPopupMenuStyle(const PopupMenuStyle& style) { menuStyle_ = style; }

void IGraphics::EndPopupMenu(int chosen) {
  // chosen is -1 for a dismissal, and the owner then receives a null menu. Owner and index are
  // read before Close, which clears them.
  if (!PopupMenuOpen()) return;
  IPopupMenu* menu = menuView_->Menu();
  IControl* owner = menuView_->Owner();
  const int valIdx = menuView_->ValIdx();
  MarkAreaDirty(menuView_->Bounds().Union(menuView_->Bounds().Translated(2.0f, 2.0f)));
  menuView_->Close();  // first: the receiver may show another menu
  menu->chosen_ = chosen;
  // The result belongs to this editor, even when another one has shown the same menu since.
  menu->shownBy_ = self_;
  // A menu carrying a function runs it instead of calling the owner. A removed owner is not
  // called.
  if (menu->HasFunction()) {
    menu->ExecFunction();
  } else if (owner != nullptr && !owner->removed_) {
    owner->OnMenuSelection(chosen >= 0 ? menu : nullptr, valIdx);
  }
}

// --- Text entry ---

void IGraphics::OpenTextEntry(IControl& control, const IRECT& bounds, const TextStyle& style,
                              std::string_view initialText, int valIdx) {
  // A menu is dismissed and an open entry committed to its owner before the new one opens. The
  // entry is created lazily with the default type.
  DispatchScope scope(*this);
  if (PopupMenuOpen()) EndPopupMenu(-1);
  if (TextEntryOpen()) EndTextEntry(true);
  if (control.removed_) return;
  if (!textEntry_) AttachTextEntryControl();
  textEntry_->Open(control, bounds, style, initialText, valIdx);
}

bool IGraphics::TextEntryOpen() const { return textEntry_ && textEntry_->IsOpen(); }

void IGraphics::EndTextEntry(bool commit) {
  if (!TextEntryOpen()) return;
  IControl* owner = textEntry_->Owner();
  const int valIdx = textEntry_->ValIdx();
  // The text is copied because the owner's callback may reopen and refill the same entry.
  const std::string text = textEntry_->Text();
  MarkAreaDirty(textEntry_->Bounds());
  textEntry_->Close();  // first: the receiver may open another entry
  if (commit && owner != nullptr && !owner->removed_) owner->OnTextEntered(text, valIdx);
}

// --- Web pages ---

bool IGraphics::OpenURL(const char* url) {
  // A null or empty URL is refused. Without a webPageOpener hook, true is returned whatever
  // OpenWebPage does.
  if (url == nullptr || *url == '\0') return false;
  if (webPageOpener) return webPageOpener(url);
  OpenWebPage(url);
  return true;
}

}  // namespace platform
