/*
 * Tests how the editor routes pointer and key events, draws and tracks dirty areas, and attaches
 * and removes controls while they are in use. LoggingControl writes each event it gets as "name
 * event" into a log vector that the test owns. The fixture attaches A, B and C in that order. Each
 * test drives the editor's OnMouse*, OnKeyDown, Draw and OnFrame calls, then compares what Take()
 * hands back. Later tests build their own editors to check pixel dirty areas, containers, the
 * button splash animation and the corner resizer.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Controls.h"
#include "tests/platform/graphics/EditorTestSupport.h"

namespace platform {
namespace {

// A control that writes down every pointer and key event it receives, under its name, into a shared log.
class LoggingControl : public IControl {
 public:
  // Holds a reference to the log, so the log must outlive the control; the fixture's member and
  // each test's local log both do.
  LoggingControl(std::string name, const IRECT& bounds, std::vector<std::string>& log)
      : IControl(bounds), name_(std::move(name)), log_(log) {}

  // Every handler ignores coordinates and modifiers, so tests compare only which control got which
  // event and in what order.
  void OnPointerDown(float, float, const IMouseMod&) override { log_.push_back(name_ + " down"); }
  void OnPointerUp(float, float, const IMouseMod&) override { log_.push_back(name_ + " up"); }
  void OnPointerDrag(float, float, float, float, const IMouseMod&) override { log_.push_back(name_ + " drag"); }
  void OnPointerDblClick(float, float, const IMouseMod&) override { log_.push_back(name_ + " dbl"); }
  void OnPointerWheel(float, float, const IMouseMod&, float) override { log_.push_back(name_ + " wheel"); }
  void OnPointerOver(float, float, const IMouseMod&) override { log_.push_back(name_ + " over"); }
  void OnPointerOut() override { log_.push_back(name_ + " out"); }
  // Logs every key it sees but reports it as used only when the virtual key code equals
  // handledKey; the default of -1 matches no typed character, so keys pass on.
  bool OnKeyPressed(float, float, const IKeyPress& key) override {
    log_.push_back(name_ + " key");
    return key.vk == handledKey;
  }
  // With redrawWhileDrawing set, the control asks for a redraw from inside its own draw; the test
  // further down checks that this leaves its bounds due for the next frame.
  void DrawControl(IDrawContext&) override {
    log_.push_back(name_ + " draw");
    if (redrawWhileDrawing) RequestRedraw();
  }

  // Compared with IKeyPress::vk; Typed sets vk to the byte's value for one-byte text, so setting
  // 'x' makes the control take a typed x.
  int handledKey = -1;
  bool redrawWhileDrawing = false;

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

// Three overlapping controls, attached in the order A, B, C:
//   A (0, 0, 50, 50), B (25, 25, 75, 75), C (40, 40, 60, 60).
class EditorInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    a = Add("A", {0, 0, 50, 50});
    b = Add("B", {25, 25, 75, 75});
    c = Add("C", {40, 40, 60, 60});
  }
  // AddEditorControl returns nullptr when the tag is already in use, and the cast passes that
  // nullptr through for the caller to check.
  LoggingControl* Add(const char* name, const IRECT& bounds, int tag = kNoTag) {
    return static_cast<LoggingControl*>(
        editor.AddEditorControl(std::make_unique<LoggingControl>(name, bounds, log), tag));
  }
  // Swapping leaves the log empty and returns what it held, so each expectation sees only the
  // events since the previous Take.
  std::vector<std::string> Take() {
    std::vector<std::string> taken;
    taken.swap(log);
    return taken;
  }
  // The presses only, without the pointer passing over and out.
  std::vector<std::string> TakePresses() {
    // Filtering is by suffix, so a control name must not itself end in "over" or "out"; A, B and C
    // do not.
    std::vector<std::string> taken = Take();
    std::erase_if(taken, [](const std::string& s) { return s.ends_with("over") || s.ends_with("out"); });
    return taken;
  }

  // A 200 x 100 editor, large enough for all three controls and for the empty point at (100, 90).
  IGraphics editor{200, 100};
  std::vector<std::string> log;
  LoggingControl* a = nullptr;
  LoggingControl* b = nullptr;
  LoggingControl* c = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(EditorInputTest, TheLastAttachedControlUnderThePointerTakesTheMouse) {
  struct Case {
    float x, y;
    const char* expected;  // nullptr: nobody
  };
  // Where bounds overlap, the control attached last wins, so (45, 45) goes to C. Right and bottom
  // edges are exclusive: C spans 40 to 60, so (59.9, 59.9) is in C but (60, 60) falls to B.
  // Nothing covers (100, 90), so the click there logs nothing.
  const Case cases[] = {
      {10, 10, "A"}, {30, 30, "B"}, {45, 45, "C"},      {59.9f, 59.9f, "C"},
      {60, 60, "B"}, {70, 70, "B"}, {100, 90, nullptr},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.x << ", " << k.y);
    // Maps the expected name to the fixture's pointer; any name other than A or B stands for C.
    EXPECT_EQ(editor.ControlUnderPointer(k.x, k.y), k.expected == nullptr            ? nullptr
                                                    : std::string(k.expected) == "A" ? a
                                                    : std::string(k.expected) == "B" ? b
                                                                                     : c);
    // Checks that delivery matches the hit test: the same control must get both the down and the
    // up.
    Click(editor, k.x, k.y);
    EXPECT_EQ(TakePresses(), k.expected == nullptr
                                 ? Log{}
                                 : Log({std::string(k.expected) + " down", std::string(k.expected) + " up"}));
  }
}

TEST_F(EditorInputTest, HiddenDisabledAndMouseIgnoringControlsLetTheMouseThroughToTheOnesBeneath) {
  // Each pass sets exactly one of hidden, disabled and ignore-mouse on C and clears the other two,
  // so no pass inherits the previous one's state. In each pass C is skipped, and B, the next
  // control down in attach order, takes the press.
  for (int flag = 0; flag < 3; ++flag) {
    SCOPED_TRACE(flag);
    c->Hide(flag == 0);
    c->SetDisabled(flag == 1);
    c->SetIgnoreMouse(flag == 2);
    EXPECT_EQ(editor.ControlUnderPointer(45, 45), b);
    Click(editor, 45, 45);
    EXPECT_EQ(TakePresses(), (Log{"B down", "B up"}));
  }
  // After the loop only ignore-mouse is still set; clearing it shows that C takes the pointer
  // back.
  c->SetIgnoreMouse(false);
  EXPECT_EQ(editor.ControlUnderPointer(45, 45), c);
}

TEST_F(EditorInputTest, TheControlThatTookTheMouseDownKeepsItsDragsAndMouseUp) {
  // The press on A captures the mouse. Both drags and the up reach A, even over C and outside
  // every control. Hover moves to C only after the release, so "C over" comes last.
  editor.OnMouseDown(10, 10, {});
  editor.OnMouseDrag(45, 45, 35, 35, {});    // over C
  editor.OnMouseDrag(150, 90, 105, 45, {});  // outside every control
  editor.OnMouseUp(45, 45, {});
  EXPECT_EQ(Take(), (Log{"A down", "A drag", "A drag", "A up", "C over"}));
  // The capture ends with the mouse up.
  EXPECT_EQ(editor.MouseCapture(), nullptr);
  // A drag with no press before it goes to no control, not to the one under the pointer.
  editor.OnMouseDrag(10, 10, 1, 1, {});  // no press: nobody
  EXPECT_EQ(Take(), Log{});
}

TEST_F(EditorInputTest, ReleasingTheCaptureSendsTheRestOfThePressNowhere) {
  editor.OnMouseDown(30, 30, {});
  EXPECT_EQ(editor.MouseCapture(), b);
  // With the capture released mid-press, neither the drag nor the up reaches B; hover still
  // follows the pointer, which is why "B over" is the only later entry.
  editor.ReleaseEditorMouseCapture();
  editor.OnMouseDrag(31, 31, 1, 1, {});
  editor.OnMouseUp(31, 31, {});
  EXPECT_EQ(Take(), (Log{"B down", "B over"}));
}

TEST_F(EditorInputTest, PointerOverAndOutFollowTheTopControl) {
  // Each move within A calls A's over again. Moving onto C sends "out" to A before "over" to C.
  editor.OnMouseOver(10, 10, {});
  editor.OnMouseOver(12, 12, {});
  editor.OnMouseOver(45, 45, {});
  EXPECT_TRUE(c->MouseIsOver());
  EXPECT_FALSE(a->MouseIsOver());
  editor.OnMouseOut();
  EXPECT_EQ(Take(), (Log{"A over", "A over", "A out", "C over", "C out"}));
  EXPECT_FALSE(c->MouseIsOver());
}

TEST_F(EditorInputTest, ADoubleClickCountsAsASingleClickWhereTheControlAsksForIt) {
  struct Case {
    bool single;
    Log expected;
  };
  // Without the setting, the second press arrives as "dbl". With SetDblAsSingleClick(true) it
  // arrives as another "down". The up that follows reaches C either way.
  const Case cases[] = {{false, {"C down", "C up", "C dbl", "C up"}}, {true, {"C down", "C up", "C down", "C up"}}};
  for (const Case& k : cases) {
    c->SetDblAsSingleClick(k.single);
    Click(editor, 45, 45);
    editor.OnMouseDblClick(45, 45, {});
    editor.OnMouseUp(45, 45, {});
    EXPECT_EQ(TakePresses(), k.expected) << "single: " << k.single;
  }
}

TEST_F(EditorInputTest, AKeyGoesToTheControlUnderThePointerThenToTheEditorThenBackToTheHost) {
  c->handledKey = 'x';
  EXPECT_TRUE(editor.OnKeyDown(45, 45, Typed("x")));
  EXPECT_EQ(Take(), Log{"C key"});

  // C sees 'y', declines it, and with no keyHandler set OnKeyDown returns false. At (150, 90) no
  // control is hit, so nothing is logged.
  EXPECT_FALSE(editor.OnKeyDown(45, 45, Typed("y")));   // unused, no handler of the editor's own: the host's
  EXPECT_FALSE(editor.OnKeyDown(150, 90, Typed("x")));  // over no control
  EXPECT_EQ(Take(), Log{"C key"});

  std::vector<int> seenByEditor;
  // The handler gets only keys that no control used: 'y' declined by C and 'z' declined by A. Its
  // return value becomes OnKeyDown's result.
  editor.keyHandler = [&](float, float, const IKeyPress& key) {
    seenByEditor.push_back(key.vk);
    return key.vk == 'y';
  };
  EXPECT_TRUE(editor.OnKeyDown(45, 45, Typed("y")));
  EXPECT_FALSE(editor.OnKeyDown(10, 10, Typed("z")));
  EXPECT_TRUE(editor.OnKeyDown(45, 45, Typed("x")));  // used by the control: the editor never sees it
  EXPECT_EQ(seenByEditor, (std::vector<int>{'y', 'z'}));
  EXPECT_EQ(Take(), (Log{"C key", "A key", "C key"}));
}

TEST_F(EditorInputTest, TheWheelGoesToTheControlUnderThePointer) {
  // (30, 30) lies in both A and B; as with a click, the later-attached B takes the wheel.
  editor.OnMouseWheel(30, 30, {}, 1.0f);
  EXPECT_EQ(Take(), Log{"B wheel"});
}

TEST_F(EditorInputTest, DrawingFollowsTheStackingOrderAndSkipsHiddenControlsAndOtherAreas) {
  RecordingDrawContext context;
  // Newly attached controls leave the union of their bounds due: A from 0 and B to 75 give {0, 0,
  // 75, 75}. Draw visits controls in attach order, so later ones paint over earlier ones.
  EXPECT_EQ(editor.DirtyArea(), (IRECT{0, 0, 75, 75}));
  editor.Draw(context, editor.DirtyArea());
  EXPECT_EQ(Take(), (Log{"A draw", "B draw", "C draw"}));
  EXPECT_TRUE(editor.DirtyArea().Empty());

  // Hiding B marks its bounds due. The redraw draws A and C, which intersect that area, and skips
  // the hidden B.
  b->Hide(true);  // what lay under it is drawn again, without it
  EXPECT_EQ(editor.DirtyArea(), (IRECT{25, 25, 75, 75}));
  editor.Draw(context, editor.DirtyArea());
  EXPECT_EQ(Take(), (Log{"A draw", "C draw"}));
  EXPECT_TRUE(editor.DirtyArea().Empty());

  b->Hide(false);
  // A only ends at 50, so it lies outside {55, 55, 75, 75} and is not drawn. Because this draw
  // covers only part of the due area, DirtyArea stays {25, 25, 75, 75}.
  editor.Draw(context, {55, 55, 75, 75});  // a part of the area: only what lies there, and the rest stays due
  EXPECT_EQ(Take(), (Log{"B draw", "C draw"}));
  EXPECT_EQ(editor.DirtyArea(), (IRECT{25, 25, 75, 75}));
  editor.Draw(context, {0, 0, 200, 100});
  EXPECT_TRUE(editor.DirtyArea().Empty());
}

TEST_F(EditorInputTest, AControlThatAsksForARedrawWhileDrawingIsDrawnAgainNextFrame) {
  c->redrawWhileDrawing = true;
  RecordingDrawContext context;
  editor.Draw(context, editor.DirtyArea());
  // C's request during the first Draw makes OnFrame report work and leaves {40, 40, 60, 60} due.
  EXPECT_TRUE(editor.OnFrame(1.0 / 60));
  EXPECT_EQ(editor.DirtyArea(), (IRECT{40, 40, 60, 60}));
  // A and B overlap C's bounds, so they are drawn again too, giving the second A, B, C.
  editor.Draw(context, editor.DirtyArea());
  EXPECT_EQ(Take(), (Log{"A draw", "B draw", "C draw", "A draw", "B draw", "C draw"}));
}

TEST(EditorDirtyAreasTest, AFrameDrawsTheWholePixelsOfEachChangeApartAndJoinsOnlyThoseThatMeet) {
  // Two small controls far apart, two that overlap, and one reaching past the editor's right edge.
  IGraphics editor(200, 100);
  std::vector<std::string> log;
  const auto add = [&](const IRECT& bounds) {
    return editor.AddEditorControl(std::make_unique<LoggingControl>("", bounds, log));
  };
  // The left edge of left at 10.2 and the right edge of right at 170.5 test rounding out to whole
  // pixels.
  IControl* left = add({10.2f, 10, 30, 20});
  IControl* right = add({150, 60, 170.5f, 80});
  IControl* under = add({60, 10, 80, 30});
  IControl* over = add({75, 25, 90, 40});
  IControl* edge = add({190, 0, 230, 10});
  struct Case {
    float scale;
    std::vector<IControl*> marked;
    std::vector<IRECT> areas;  // device pixels, in any order
  };
  // Each area is scaled, then widened outward to whole pixels: left at 1.5 spans 15.3 to 45, taken
  // as 15 to 45; right's edge 170.5 × 1.5 = 255.75 becomes 256. The overlapping under and over
  // merge into one area, e.g. 60..90 × 10..40 at scale 1. At scale 2, edge's 380..460 is cut at
  // the 400-pixel window width.
  const Case cases[] = {
      {1.0f, {left, right}, {{10, 10, 30, 20}, {150, 60, 171, 80}}},
      {1.5f, {left, right}, {{15, 15, 45, 30}, {225, 90, 256, 120}}},
      {1.0f, {under, over}, {{60, 10, 90, 40}}},
      {1.5f, {left, under, over}, {{15, 15, 45, 30}, {90, 15, 135, 60}}},
      {2.0f, {edge}, {{380, 0, 400, 20}}},  // the window is 400 pixels wide
      {1.0f, {}, {}},
  };
  // Sorts by left edge because the areas may come in any order; every case's expected areas have
  // distinct left edges.
  const auto sorted = [](std::vector<IRECT> areas) {
    std::sort(areas.begin(), areas.end(), [](const IRECT& a, const IRECT& b) { return a.L < b.L; });
    return areas;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scale " << c.scale << ", " << c.marked.size() << " marked");
    // ResizeEditor leaves the whole window due, which the first takeAndDraw expects as a single
    // area of width × height pixels.
    editor.ResizeEditor(200, 100, c.scale);
    const int width = static_cast<int>(200 * c.scale);
    const int height = static_cast<int>(100 * c.scale);
    RecordingDrawContext context;
    const auto takeAndDraw = [&] {
      const std::vector<IRECT> taken = editor.TakeDirtyPixelAreas(c.scale, width, height);
      // Divides by the scale to turn pixel areas back into layout units, so drawing each taken
      // area clears it and the final take comes back empty.
      for (const IRECT& a : taken) editor.Draw(context, {a.L / c.scale, a.T / c.scale, a.R / c.scale, a.B / c.scale});
      return taken;
    };
    EXPECT_EQ(takeAndDraw(), (std::vector<IRECT>{{0, 0, static_cast<float>(width), static_cast<float>(height)}}));
    for (IControl* control : c.marked) control->SetDirty(true);
    EXPECT_EQ(sorted(takeAndDraw()), sorted(c.areas));
    // Drawn: nothing is due until something changes again.
    EXPECT_TRUE(takeAndDraw().empty());
  }
}

TEST(EditorDirtyAreasTest, AMarkedAreaTakesInTheControlsInsideIt) {
  IGraphics editor(200, 100);
  std::vector<std::string> log;
  IControl* inside = editor.AddEditorControl(std::make_unique<LoggingControl>("", IRECT{20, 20, 30, 30}, log));
  IControl* outside = editor.AddEditorControl(std::make_unique<LoggingControl>("", IRECT{120, 20, 130, 30}, log));
  // Everything is already due, so the two controls marked afterwards lie inside that area and add
  // no areas of their own.
  editor.SetAllControlsDirty();
  inside->SetDirty(true);
  outside->SetDirty(true);
  EXPECT_EQ(editor.TakeDirtyPixelAreas(1.0f, 200, 100), (std::vector<IRECT>{{0, 0, 200, 100}}));
}

// A control that removes itself (by its tag) from its key handling, and writes down whether it was destroyed
// before the editor's call returned.
class SelfRemovingControl : public IControl {
 public:
  SelfRemovingControl(const IRECT& bounds, int tag, bool& destroyed)
      : IControl(bounds), tag_(tag), destroyed_(destroyed) {}
  ~SelfRemovingControl() override { destroyed_ = true; }
  bool OnKeyPressed(float, float, const IKeyPress& key) override {
    if (key.vk != kVK_ESCAPE) return false;
    // The local reference points at the test's flag, which outlives the control, so it can still
    // be read after the removal.
    bool& destroyed = destroyed_;
    GetUI()->RemoveTaggedControl(tag_);
    destroyedDuringCall = destroyed;  // a static: nothing of the control is touched after its removal
    return true;
  }
  static inline bool destroyedDuringCall = false;

 private:
  int tag_;
  bool& destroyed_;
};

TEST_F(EditorInputTest, AControlRemovesItselfFromItsKeyHandling) {
  bool destroyed = false;
  // Preset to true so that the false expected at 305 proves the handler ran and wrote the flag.
  SelfRemovingControl::destroyedDuringCall = true;
  editor.AddEditorControl(std::make_unique<SelfRemovingControl>(IRECT{100, 0, 150, 50}, 66, destroyed), 66);
  // Hovering puts the pointer over the control at (120, 20).
  editor.OnMouseOver(120, 20, {});
  // 'q' is declined and no keyHandler is set, so the result is false and nothing is removed.
  EXPECT_FALSE(editor.OnKeyDown(120, 20, Typed("q")));
  EXPECT_FALSE(destroyed);
  // The removal waits for the call: the destructor had not run when the handler read the flag, but
  // had run by the time OnKeyDown returned.
  EXPECT_TRUE(editor.OnKeyDown(120, 20, Key(kVK_ESCAPE)));
  EXPECT_FALSE(SelfRemovingControl::destroyedDuringCall);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(editor.ControlWithTag(66), nullptr);
  // Back to A, B and C.
  EXPECT_EQ(editor.NControls(), 3);
  // The editor forgot it: nothing reaches it any more.
  editor.OnMouseOver(121, 21, {});
  // Escape now reaches no control, so it goes back unused.
  EXPECT_FALSE(editor.OnKeyDown(120, 20, Key(kVK_ESCAPE)));
  EXPECT_EQ(editor.ControlWithTag(66), nullptr);
}

TEST_F(EditorInputTest, AControlRemovesItselfFromItsActionAndTheRestOfThePressReachesNobody) {
  bool destroyed = false;
  // Preset to true so that a false shows the action ran before the destructor.
  bool destroyedInAction = true;
  struct Watched : IBButtonControl {
    Watched(bool& flag, IActionFunction action)
        : IBButtonControl(100.0f, 0.0f, ::platform::Bitmap(1, 20, 20), std::move(action)), flag_(flag) {}
    ~Watched() override { flag_ = true; }
    bool& flag_;
  };
  editor.AddEditorControl(std::make_unique<Watched>(destroyed,
                                                    [&](IControl* caller) {
                                                      caller->GetUI()->RemoveTaggedControl(7);
                                                      destroyedInAction = destroyed;
                                                    }),
                          7);
  // The action runs on the press and removes its own button. The button is destroyed once the
  // action has returned, no capture remains, and the drag and up after it reach nothing.
  editor.OnMouseDown(110, 10, {});
  EXPECT_FALSE(destroyedInAction);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(editor.MouseCapture(), nullptr);
  editor.OnMouseDrag(111, 11, 1, 1, {});
  editor.OnMouseUp(111, 11, {});
  EXPECT_EQ(editor.NControls(), 3);
}

TEST_F(EditorInputTest, ATagInUseLeavesTheControlUnattachedAndAnyControlMayBeRemoved) {
  EXPECT_NE(Add("T", {0, 0, 1, 1}, 5), nullptr);
  // Tag 5 already belongs to T, so U is refused and left unattached, leaving A, B, C and T.
  EXPECT_EQ(Add("U", {0, 0, 1, 1}, 5), nullptr);
  EXPECT_EQ(editor.NControls(), 4);
  // B has no tag and is removed by pointer; (30, 30) then falls to A.
  editor.RemoveControl(b);
  EXPECT_EQ(editor.NControls(), 3);
  EXPECT_EQ(editor.ControlUnderPointer(30, 30), a);
}

TEST(EditorContainerTest, ChildrenAreAttachedAfterTheirContainerAndLeaveItWhenRemoved) {
  IGraphics editor(100, 100);
  struct Bar : IContainerBase {
    // The bar ignores the mouse, so hit tests reach its children.
    Bar() : IContainerBase({0, 0, 100, 20}) { SetIgnoreMouse(true); }
    // Runs during AddEditorControl, which places the children right after the bar, at indices 1
    // and 2.
    void OnAttachedToEditor() override {
      first = AttachChild(std::make_unique<IControl>(IRECT{0, 0, 50, 20}));
      second = AttachChild(std::make_unique<IControl>(IRECT{50, 0, 100, 20}), 9, "grouped");
      // Tag 9 is already taken by second, so AttachChild refuses it and returns nullptr.
      refused = AttachChild(std::make_unique<IControl>(IRECT{}), 9);
    }
    IControl* first = nullptr;
    IControl* second = nullptr;
    IControl* refused = nullptr;
  };
  auto* bar = static_cast<Bar*>(editor.AddEditorControl(std::make_unique<Bar>()));
  ASSERT_EQ(editor.NControls(), 3);
  EXPECT_EQ(editor.ControlAt(0), bar);
  EXPECT_EQ(editor.ControlAt(1), bar->first);
  EXPECT_EQ(editor.ControlAt(2), bar->second);
  EXPECT_EQ(bar->refused, nullptr);
  EXPECT_EQ(bar->second->Parent(), bar);
  EXPECT_EQ(bar->second->Group(), "grouped");
  EXPECT_EQ(bar->NChildren(), 2);
  EXPECT_EQ(editor.ControlUnderPointer(10, 10), bar->first);  // the bar itself ignores the mouse

  bar->Hide(true);
  // Hiding the container hides its children too.
  EXPECT_TRUE(bar->first->IsHidden());
  bar->Hide(false);

  // Removing tag 9 takes second out of both the editor and the bar's children.
  editor.RemoveTaggedControl(9);
  EXPECT_EQ(bar->NChildren(), 1);
  EXPECT_EQ(bar->GetChild(0), bar->first);
  // Removing the container removes its remaining child with it, leaving 0.
  editor.RemoveControl(bar);
  EXPECT_EQ(editor.NControls(), 0);
}

TEST(EditorSplashTest, TheSplashEndsInTheButtonsOwnOperationAfter100msOfFrameTime) {
  IGraphics editor(200, 100);
  int ended = 0;
  auto* button =
      static_cast<IVButtonControl*>(editor.AddEditorControl(std::make_unique<IVButtonControl>(IRECT{10, 10, 60, 40})));
  button->animationEndAction = [&](IControl* caller) {
    EXPECT_EQ(caller, button);
    ++ended;
  };
  // The click starts a splash centred at the press point.
  Click(editor, 20, 30);
  EXPECT_TRUE(button->IsAnimating());
  EXPECT_EQ(button->SplashX(), 20);
  EXPECT_EQ(button->SplashY(), 30);

  EXPECT_TRUE(editor.OnFrame(0.05));
  EXPECT_EQ(ended, 0);
  // The button is 60 − 10 = 50 wide; 0.05 s of the 0.1 s splash gives radius 25.
  EXPECT_FLOAT_EQ(button->SplashRadius(), 0.5f * 50);  // half the time: half the way across
  // The second 0.05 s completes 100 ms: the end action runs once and the radius resets to 0.
  editor.OnFrame(0.05);
  EXPECT_EQ(ended, 1);
  EXPECT_FALSE(button->IsAnimating());
  EXPECT_EQ(button->SplashRadius(), 0);
  editor.OnFrame(0.05);
  EXPECT_EQ(ended, 1);

  // In frames of 1/60 s: after the sixth.
  Click(editor, 20, 30);
  // After five frames, 5/60 s is about 83 ms, short of the end; the sixth reaches 100 ms.
  for (int frame = 1; frame <= 6; ++frame) {
    editor.OnFrame(1.0 / 60);
    EXPECT_EQ(ended, frame == 6 ? 2 : 1) << "frame " << frame;
  }
}

TEST(EditorSplashTest, TheOperationRunAtTheEndMayRemoveTheButton) {
  IGraphics editor(200, 100);
  // This backing control stays once the button removes itself, so exactly one control is left.
  editor.AddEditorControl(std::make_unique<IControl>(IRECT{0, 0, 200, 100}));
  auto button = std::make_unique<IVButtonControl>(IRECT{10, 10, 60, 40});
  button->animationEndAction = [](IControl* caller) { caller->GetUI()->RemoveTaggedControl(3); };
  editor.AddEditorControl(std::move(button), 3);
  Click(editor, 20, 30);
  // A single 0.1 s frame ends the splash, and the end action removes the button by tag 3 inside
  // OnFrame.
  editor.OnFrame(0.1);
  EXPECT_EQ(editor.ControlWithTag(3), nullptr);
  EXPECT_EQ(editor.NControls(), 1);
}

TEST(EditorResizerTest, DraggingTheCornerRescalesWithinTheLimitsAndADoubleClickReturnsToScale1) {
  IGraphics editor(400, 200);
  editor.SetScaleLimits(1.0f, 3.0f);
  std::vector<std::pair<int, int>> hostSizes;
  editor.hostWindowResize = [&](int w, int h) { hostSizes.emplace_back(w, h); };
  auto* resizer = editor.AttachCornerResizer(std::make_unique<ICornerResizerControl>(IRECT{0, 0, 400, 200}, 20));
  EXPECT_EQ(resizer->Bounds(), (IRECT{381, 181, 399, 199}));
  // Attached after the grip yet covering it, this control still loses the hit test at (390, 190)
  // to the resizer.
  editor.AddEditorControl(std::make_unique<IControl>(IRECT{0, 0, 400, 200}));  // under the grip all the same
  EXPECT_EQ(editor.ControlUnderPointer(390, 190), resizer);

  editor.OnMouseDown(390, 190, {});
  // 600/400 = 1.5 and 400/200 = 2, and the smaller ratio is kept.
  editor.OnMouseDrag(600, 400, 210, 210, {});  // x: 1.5, y: 2; the smaller keeps the window under the pointer
  EXPECT_FLOAT_EQ(editor.DrawScale(), 1.5f);
  editor.OnMouseDrag(600, 400, 0, 0, {});  // at scale 1.5 that is 2.25 and 3: 2.25
  EXPECT_FLOAT_EQ(editor.DrawScale(), 2.25f);
  // The ratios here fall below 1, so the scale is held at the lower limit of 1.0.
  editor.OnMouseDrag(100, 50, 0, 0, {});  // below the lower limit
  EXPECT_FLOAT_EQ(editor.DrawScale(), 1.0f);
  // Held at the upper limit of 3.0.
  editor.OnMouseDrag(4000, 4000, 0, 0, {});
  EXPECT_FLOAT_EQ(editor.DrawScale(), 3.0f);
  editor.OnMouseUp(4000, 4000, {});
  EXPECT_EQ(editor.Width(), 400);  // the design size stays
  EXPECT_EQ(editor.Height(), 200);

  // A double-click on the grip sets the scale back to 1.
  editor.OnMouseDblClick(390, 190, {});
  editor.OnMouseUp(390, 190, {});
  EXPECT_EQ(editor.DrawScale(), 1.0f);
  // Each scale change reports the 400 x 200 design size times the new scale: 1.5, 2.25, 1.0, 3.0,
  // then 1.0 after the double-click.
  EXPECT_EQ(hostSizes, (std::vector<std::pair<int, int>>{{600, 300}, {900, 450}, {400, 200}, {1200, 600}, {400, 200}}));
}

}  // namespace
}  // namespace platform
