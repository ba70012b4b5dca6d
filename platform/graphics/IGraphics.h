#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/graphics/FrameScheduler.h"
#include "platform/graphics/GraphicsTypes.h"
#include "platform/graphics/IControl.h"
#include "platform/graphics/IDrawContext.h"
#include "platform/graphics/IPopupMenu.h"
#include "platform/graphics/InputTypes.h"

namespace platform {

class IBitmapControl;
class ICornerResizerControl;
class ITextEntryControl;
class PopupMenuView;

// The editor: a window of controls, addressed by tag and bound to parameters, drawn at a scale of its design
// size. This part is drawing-neutral; whoever owns the window feeds it input and frame steps and draws it
// through an IDrawContext. Editor thread only: the thread that made the editor. Debug and sanitizer builds
// (OXLEN_CHECK_EDITOR_THREAD) stop the program when another thread calls into its controls.
//
// Controls are kept in stacking order: a control attached later is drawn over earlier ones and is the first to
// receive the mouse where they overlap. The corner resizer, the text entry and an open popup menu lie above
// every control, in that order. A control removed while the editor is calling into it (from its own key
// handling, action, menu or text result, animation end) is taken out of the editor at once and destroyed when
// the editor's call returns.
class IGraphics {
 public:
  IGraphics(int width, int height, float drawScale = 1.0f);
  virtual ~IGraphics();
  IGraphics(const IGraphics&) = delete;
  IGraphics& operator=(const IGraphics&) = delete;

  // The plug-in whose editor this is; set by the plug-in when it opens the editor, null for a free editor.
  void SetOwningPlugin(IPlugAPIBase* plugin) { owningPlugin_ = plugin; }
  IPlugAPIBase* OwningPlugin() const { return owningPlugin_; }

  // --- Controls ---

  // Attaches a control, with a tag or kNoTag, to a group ("" for none), then calls its OnAttachedToEditor. When
  // the tag is already in use the control is not attached (and is destroyed) and the result is null.
  IControl* AddEditorControl(std::unique_ptr<IControl> control, int tag = kNoTag, const char* group = "");
  // AddEditorControl of the control as a child of the container (which must be attached): the container becomes
  // its parent and lists it among its children.
  IControl* AttachChild(IContainerBase& container, std::unique_ptr<IControl> control, int tag = kNoTag,
                        const char* group = "");
  // A bitmap control of the picture's size at (0, 0), beneath every other control, ignoring the mouse.
  IBitmapControl* AttachBackground(const IBitmap& bitmap);
  // The size grip and the in-editor text entry, held outside the list of controls. Attaching replaces an
  // earlier one; without an attached text entry, OpenTextEntry makes a plain one.
  ICornerResizerControl* AttachCornerResizer(std::unique_ptr<ICornerResizerControl> resizer);
  ICornerResizerControl* CornerResizer() const { return resizer_.get(); }
  ITextEntryControl* AttachTextEntryControl(std::unique_ptr<ITextEntryControl> entry = nullptr);
  ITextEntryControl* TextEntryControl() const { return textEntry_.get(); }

  // Removes and destroys the control with the tag; nothing when there is none. A control may remove itself
  // this way from its own key handling or action; it is not touched afterwards.
  void RemoveTaggedControl(int tag);
  // Removes and destroys a control of this editor, with its children when it is a container.
  void RemoveControl(IControl* control);
  IControl* ControlWithTag(int tag) const;
  int NControls() const { return static_cast<int>(controls_.size()); }
  IControl* ControlAt(int i) const { return controls_[static_cast<std::size_t>(i)].get(); }
  // Calls func for every control of the group, in stacking order.
  void ForControlInGroup(std::string_view group, const std::function<void(IControl&)>& func);

  // Shows a normalised value on every control bound to the parameter.
  void ShowParamValue(int paramIdx, double normalized);
  // Hands the data to OnControlMessage of the control with the tag; nothing when there is none.
  void SendMessageToControl(int tag, int messageKind, int dataSize, const void* data);

  // --- Editing parameters (called by IControl) ---

  // The user changed the control's parameter to normalized. While the control holds the mouse capture the
  // change belongs to the press's gesture (begun at the first change, ended at mouse-up); otherwise it is told
  // to the host as one whole edit. Changes that leave the stored value as it is are not sent.
  void EditParamFromControl(IControl& control, double normalized);
  // Begins the gesture of the control's parameter now (the control must hold the mouse capture).
  void BeginParamEditFromControl(IControl& control);

  // --- Input, as a window delivers it ---

  // In layout units of the design size (the window divides device pixels by the draw scale). Editor thread.
  void OnMouseDown(float x, float y, const IMouseMod& mod);
  void OnMouseUp(float x, float y, const IMouseMod& mod);
  void OnMouseDrag(float x, float y, float dx, float dy, const IMouseMod& mod);
  void OnMouseOver(float x, float y, const IMouseMod& mod);
  // The pointer left the window.
  void OnMouseOut();
  void OnMouseDblClick(float x, float y, const IMouseMod& mod);
  // delta: wheel notches, positive away from the user.
  void OnMouseWheel(float x, float y, const IMouseMod& mod, float delta);
  // True when the editor or one of its controls used the key; otherwise the window hands it back to the host.
  bool OnKeyDown(float x, float y, const IKeyPress& key);
  // The window lost the keyboard focus to another window (the host's, another program's), or is closing: an
  // open text entry ends with its text, as a click elsewhere in the editor ends it.
  void OnKeyboardFocusLost();

  // The control the mouse reaches at the point: from the last attached backwards, passing over hidden and
  // disabled controls and those that ignore the mouse. The corner resizer comes before every control.
  IControl* ControlUnderPointer(float x, float y) const;
  // The control that took the current mouse press and receives its drags and mouse-up; null when none.
  IControl* MouseCapture() const { return capture_; }
  // Ends any mouse capture (and the gestures it began): the rest of the press reaches nobody.
  void ReleaseEditorMouseCapture();
  float LastMouseDownX() const { return lastMouseDownX_; }
  float LastMouseDownY() const { return lastMouseDownY_; }
  // The editor's own key handling, for keys no control used; true when it used the key.
  std::function<bool(float x, float y, const IKeyPress& key)> keyHandler;

  // --- Frames and drawing ---

  // One frame step (60 a second, from whoever owns the window or a test): animations advance by the given
  // frame time. True when something needs drawing.
  bool OnFrame(double seconds);
  // The editor's clock: the sum of the frame times so far.
  double Time() const { return time_; }
  // Draws every visible control that intersects area, in stacking order, clearing their dirty marks first (a
  // control may mark itself again while it draws), then the resizer, the text entry and the popup menu.
  void Draw(IDrawContext& context, const IRECT& area);
  // The union of the bounds of the controls marked for redraw (empty when none).
  IRECT DirtyArea() const;
  // What a window draws at this frame: the areas that changed, as whole device pixels at the scale within
  // (0, 0, pixelWidth, pixelHeight), one for each control marked for redraw and each marked area, with those
  // that overlap or touch joined. Two small changes far apart stay two small areas, so that a frame costs the
  // pixels that changed. The list is the editor's own, made again at every call without allocating once it has
  // grown; taking it is a promise to draw every area in it (areas marked so far are forgotten).
  const std::vector<IRECT>& TakeDirtyPixelAreas(float scale, int pixelWidth, int pixelHeight);
  void SetAllControlsDirty();
  // Marks an area for redraw (whatever lies there is drawn again).
  void MarkAreaDirty(const IRECT& area);

  // --- Frames as a window runs them ---

  // A tick of the window at now (a host's idle call, a timer, the display's blank): when a frame is due
  // (FrameScheduler: at most 60 a second), runs the frame step with the time since the last frame and returns
  // true, and the window draws TakeFrameAreas. False when no frame is due.
  bool OnFrameTick(FrameScheduler::Clock::time_point now);
  // The first time a tick runs a frame (in the past while one is due).
  FrameScheduler::Clock::time_point NextFrameTick() const { return frames_.EarliestTick(); }
  // The window's pixels were made anew (a new window, a new size from either side): the next tick runs a frame
  // at once, which draws the whole window.
  void DrawWholeWindowNow();
  // What the window draws at this frame, in device pixels within (0, 0, pixelWidth, pixelHeight): the whole
  // window after its pixels were made anew, otherwise TakeDirtyPixelAreas less what would repeat the window's
  // pixels. A control that drew itself again at the last frame (a meter's needle) is drawn into a DrawRecording
  // first; when it makes the calls it made at the frame before, it adds no area (a needle at rest). Taking the
  // areas is a promise to draw every one of them.
  const std::vector<IRECT>& TakeFrameAreas(float scale, int pixelWidth, int pixelHeight);
  // Whether the frame last taken shows a change: false when all it draws is controls that asked to be drawn
  // again while they drew (an animation at the frame rate, such as a meter's needle) or that follow live data
  // (a real-time readout), whose next frame follows anyway. A window may hand such a frame on without waiting for
  // the system to have shown it.
  bool FrameShowsChange() const { return frameShowsChange_; }

  // The size of a text in layout units, through textMeasurer when the drawing backend has installed one, else
  // estimated from the text's size.
  IRECT MeasureText(const TextStyle& style, std::string_view text) const;
  std::function<IRECT(const TextStyle& style, std::string_view text)> textMeasurer;

  // --- Size ---

  int Width() const { return width_; }
  int Height() const { return height_; }
  // 1.0 draws the design size.
  float DrawScale() const { return drawScale_; }
  // Sets the design size and the draw scale.
  virtual void ResizeEditor(int width, int height, float drawScale) {
    width_ = width;
    height_ = height;
    drawScale_ = drawScale;
    SetAllControlsDirty();
  }
  // ResizeEditor, then asks the host, through hostWindowResize, for a window of the new size in pixels
  // (PixelSize).
  void ResizeEditorAndHostWindow(int width, int height, float drawScale);
  // The size of the editor's window in device pixels: the design size at the draw scale, rounded, kept within the
  // limits.
  void PixelSize(int& pixelWidth, int& pixelHeight) const;
  // The draw scales the corner resizer keeps to (0.5 to 4 unless set).
  void SetScaleLimits(float minScale, float maxScale);
  float MinScale() const { return minScale_; }
  float MaxScale() const { return maxScale_; }
  // Keeps a window size in device pixels within the editor's limits: each side between the design size at
  // MinScale and at MaxScale, and at least 1. Every size a window of the editor is made or resized to passes
  // here first, whoever asks for it (a host may ask for anything), so that nothing is allocated for a size the
  // size grip could not reach.
  void KeepPixelSizeWithinLimits(int& pixelWidth, int& pixelHeight) const;
  // Installed by the window glue: resize the host's window to this many device pixels.
  std::function<void(int pixelWidth, int pixelHeight)> hostWindowResize;
  // Installed by the plug-in: its idle timer's tick, which a window runs from a timer of its own where the system
  // gives windows timers (Windows), so that the ticks of an open editor run on its thread.
  std::function<void()> idleTick;

  // --- Popup menu ---

  // Shows the menu, drawn by the editor inside its own area with its top-left corner at the bottom-left of
  // bounds (moved to stay inside the editor). It is chosen with the mouse or the arrow keys and Enter, and
  // dismissed by Escape or a click outside it. The result goes to the menu's callback when it has one,
  // otherwise to control's OnMenuSelection (null menu when dismissed). A menu already open is dismissed first.
  void ShowPopupMenu(IPopupMenu& menu, IControl* control, const IRECT& bounds, int valIdx = 0);
  bool PopupMenuOpen() const;
  IPopupMenu* OpenPopupMenu() const;
  // Where the open menu lies, and the item rectangle of an index (empty when closed).
  IRECT PopupMenuBounds() const;
  IRECT PopupMenuItemBounds(int index) const;
  int PopupMenuHighlightedItem() const;
  void SetPopupMenuStyle(const PopupMenuStyle& style);
  const PopupMenuStyle& GetPopupMenuStyle() const { return menuStyle_; }

  // --- Text entry ---

  // Opens the single-line text entry over bounds for the control, with the initial text selected so that
  // typing replaces it. Enter, a click in the editor outside the entry or the loss of the keyboard focus
  // (OnKeyboardFocusLost) ends it and hands the text (at most 255 UTF-16 code units, as UTF-8) to the control's
  // OnTextEntered; Escape ends it without. An entry already open is ended with its text first.
  void OpenTextEntry(IControl& control, const IRECT& bounds, const TextStyle& style, std::string_view initialText,
                     int valIdx = 0);
  bool TextEntryOpen() const;

  // --- Web pages ---

  // Opens the address: through webPageOpener when one is installed (its result), otherwise in the system's
  // browser (OpenWebPage), which fails silently. False without an address.
  bool OpenURL(const char* url);
  std::function<bool(const char* url)> webPageOpener;

  // --- Threads ---

  // Whether this build stops the program when a thread other than the editor's calls into its controls.
#ifdef OXLEN_CHECK_EDITOR_THREAD
  static constexpr bool kChecksEditorThread = true;
#else
  static constexpr bool kChecksEditorThread = false;
#endif

 private:
  class DispatchScope;

  void CheckEditorThread() const;

  void EndTextEntry(bool commit);
  void EndPopupMenu(int chosen);
  void EndOpenEdits();
  void DetachControl(IControl* control);
  void DestroyRemovedControls();
  std::vector<IControl*> Snapshot() const;
  bool MouseDownOnOverlays(float x, float y, const IMouseMod& mod, bool dbl);
  void UpdateMouseOver(float x, float y, const IMouseMod& mod);
  const std::vector<IRECT>& TakeMarkedPixelAreas(float scale, int pixelWidth, int pixelHeight, bool dropRepeats);
  // One control's draw: its dirty mark cleared first (it may ask again while it draws), then whether it asked.
  void DrawOnce(IControl& control, IDrawContext& context);
  bool RedrawRepeatsLastFrame(IControl& control);

  std::vector<std::unique_ptr<IControl>> controls_;
  std::vector<std::unique_ptr<IControl>> graveyard_;  // removed controls, destroyed when the outermost call returns
  std::unique_ptr<ICornerResizerControl> resizer_;
  std::unique_ptr<ITextEntryControl> textEntry_;
  std::unique_ptr<PopupMenuView> menuView_;
  PopupMenuStyle menuStyle_{};
  IPlugAPIBase* owningPlugin_ = nullptr;
  // Owns nothing: menus that this editor showed hold weak copies, which expire when the editor is destroyed.
  std::shared_ptr<IGraphics> self_;
  int width_;
  int height_;
  float drawScale_;
  float minScale_ = 0.5f;
  float maxScale_ = 4.0f;
  double time_ = 0.0;
  int dispatchDepth_ = 0;
  IControl* capture_ = nullptr;
  IControl* mouseOver_ = nullptr;
  bool pressOnMenu_ = false;       // the current press began inside the open popup menu
  bool pressSwallowed_ = false;    // the current press dismissed a menu: its drags and mouse-up reach nobody
  bool pressOnTextEntry_ = false;  // the current press began inside the open text entry
  float lastMouseDownX_ = 0.0f;
  float lastMouseDownY_ = 0.0f;
  std::vector<int> openEdits_;  // parameters whose host gesture the current press began
  IRECT pendingDirty_{};
  std::vector<IRECT> dirtyPixelAreas_;
  FrameScheduler frames_;
  bool wholeWindowPending_ = true;  // the window's pixels were made anew and are drawn whole at the next frame
  bool frameShowsChange_ = true;
  DrawRecording frameDrawing_;  // where a control that redraws itself draws when a frame is taken
  std::vector<IControl*> frameControls_;  // OnFrame's copy of the list, kept for the next frame
  bool inFrame_ = false;
  std::thread::id thread_ = std::this_thread::get_id();
};

}  // namespace platform
