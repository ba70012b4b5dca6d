#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Controls.h"
#include "tests/platform/graphics/EditorTestSupport.h"

namespace platform {
namespace {

// A control that opens the text entry over itself with a given text when clicked and writes down what the
// entry hands back.
class EntryOwner : public IControl {
 public:
  explicit EntryOwner(const IRECT& bounds) : IControl(bounds) {}
  void OnPointerDown(float, float, const IMouseMod&) override {
    ++downs;
    GetUI()->OpenTextEntry(*this, Bounds(), TextStyle{}, initial, 3);
  }
  void OnTextEntered(std::string_view text, int valIdx) override {
    EXPECT_EQ(valIdx, 3);
    entered.emplace_back(text);
  }
  std::string initial = "abc";
  std::vector<std::string> entered;
  int downs = 0;
};

// An editor of 400 x 300: the entry's owner at (0, 0, 200, 20), another control at (0, 100, 200, 200).
class TextEntryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor.textMeasurer = &RecordingDrawContext::Measure;
    owner = static_cast<EntryOwner*>(editor.AddEditorControl(std::make_unique<EntryOwner>(IRECT{0, 0, 200, 20})));
    other = static_cast<EntryOwner*>(editor.AddEditorControl(std::make_unique<EntryOwner>(IRECT{0, 100, 200, 200})));
  }
  void Open(std::string initial = "abc") {
    owner->initial = std::move(initial);
    Click(editor, 10, 10);
    ASSERT_TRUE(editor.TextEntryOpen());
  }
  void Press(int vk, bool shift = false, bool ctrl = false) {
    EXPECT_TRUE(editor.OnKeyDown(0, 0, Key(vk, "", shift, ctrl)));
  }
  std::string Shown() const { return editor.TextEntryControl()->Text(); }

  IGraphics editor{400, 300};
  EntryOwner* owner = nullptr;
  EntryOwner* other = nullptr;
};

TEST_F(TextEntryTest, EnterHandsBackTheTextWhichTypingReplacedBecauseItStartsSelected) {
  Open("abc");
  EXPECT_EQ(editor.TextEntryControl()->SelectionStart(), 0);
  EXPECT_EQ(editor.TextEntryControl()->SelectionEnd(), 3);
  Type(editor, "xy");
  EXPECT_EQ(Shown(), "xy");
  EXPECT_TRUE(owner->entered.empty());
  Press(kVK_RETURN);
  EXPECT_FALSE(editor.TextEntryOpen());
  EXPECT_EQ(owner->entered, std::vector<std::string>{"xy"});
  // Enter at once hands back the initial text.
  Open("abc");
  Press(kVK_RETURN);
  EXPECT_EQ(owner->entered, (std::vector<std::string>{"xy", "abc"}));
}

TEST_F(TextEntryTest, EscapeEndsTheEntryWithoutAText) {
  Open();
  Type(editor, "new");
  Press(kVK_ESCAPE);
  EXPECT_FALSE(editor.TextEntryOpen());
  EXPECT_TRUE(owner->entered.empty());
  EXPECT_FALSE(editor.OnKeyDown(0, 0, Key(kVK_ESCAPE)));  // the entry is gone: the key is the host's again
}

TEST_F(TextEntryTest, AClickElsewhereTakesTheFocusHandsBackTheTextAndGoesOn) {
  Open();
  Type(editor, "typed");
  editor.OnMouseDown(50, 150, {});
  EXPECT_EQ(owner->entered, std::vector<std::string>{"typed"});
  EXPECT_EQ(editor.MouseCapture(), other);  // the click reached the control under it
  EXPECT_EQ(other->downs, 1);
  editor.OnMouseUp(50, 150, {});
  // The other control opened its own entry with that click; Escape ends it.
  ASSERT_TRUE(editor.TextEntryOpen());
  Press(kVK_ESCAPE);
  // A click on nothing at all ends an entry the same way.
  Open();
  Click(editor, 300, 280);
  EXPECT_FALSE(editor.TextEntryOpen());
  EXPECT_EQ(owner->entered, (std::vector<std::string>{"typed", "abc"}));
}

TEST_F(TextEntryTest, AClickInsideTheEntryMovesTheCaretAndKeepsItOpen) {
  Open("abcdef");  // the default style centres: 36 wide, from 82 to 118 in the 200 wide entry
  editor.OnMouseDown(82 + 2 * 6 + 1, 10, {});  // just right of the second character
  editor.OnMouseUp(82 + 2 * 6 + 1, 10, {});
  EXPECT_TRUE(editor.TextEntryOpen());
  EXPECT_EQ(editor.TextEntryControl()->Caret(), 2);
  EXPECT_FALSE(editor.TextEntryControl()->HasSelection());
  Type(editor, "X");
  EXPECT_EQ(Shown(), "abXcdef");
  // Press and drag inside: a selection. Seven characters now start at 79.
  editor.OnMouseDown(79, 10, {});
  editor.OnMouseDrag(79 + 3 * 6, 10, 18, 0, {});
  editor.OnMouseUp(79 + 3 * 6, 10, {});
  EXPECT_EQ(editor.TextEntryControl()->SelectionStart(), 0);
  EXPECT_EQ(editor.TextEntryControl()->SelectionEnd(), 3);
  EXPECT_EQ(owner->downs, 1);
  // A double click inside selects everything.
  editor.OnMouseDblClick(90, 10, {});
  editor.OnMouseUp(90, 10, {});
  EXPECT_EQ(editor.TextEntryControl()->SelectionEnd() - editor.TextEntryControl()->SelectionStart(), 7);
}

TEST_F(TextEntryTest, TheEditingKeysMoveTheCaretAndChangeTheText) {
  struct Step {
    Step(int key, bool withShift = false, bool withCtrl = false, std::string text = "")
        : vk(key), shift(withShift), ctrl(withCtrl), typed(std::move(text)) {}
    int vk;
    bool shift;
    bool ctrl;
    std::string typed;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string expected;
  };
  const Case cases[] = {
      {"backspace on the selection", {{kVK_BACK}}, ""},
      {"end then backspace", {{kVK_END}, {kVK_BACK}}, "hell"},
      {"home then delete", {{kVK_HOME}, {kVK_DELETE}}, "ello"},
      {"left collapses to the start", {{kVK_LEFT}, {0, false, false, "X"}}, "Xhello"},
      {"right collapses to the end", {{kVK_RIGHT}, {0, false, false, "X"}}, "helloX"},
      {"arrows move", {{kVK_HOME}, {kVK_RIGHT}, {kVK_RIGHT}, {0, false, false, "-"}, {kVK_LEFT}, {kVK_BACK}}, "h-llo"},
      {"shift selects", {{kVK_HOME}, {kVK_RIGHT, true}, {kVK_RIGHT, true}, {kVK_DELETE}}, "llo"},
      {"shift+end selects to the end", {{kVK_HOME}, {kVK_RIGHT}, {kVK_END, true}, {0, false, false, "i"}}, "hi"},
      {"delete at the end does nothing", {{kVK_END}, {kVK_DELETE}}, "hello"},
      {"backspace at the start does nothing", {{kVK_HOME}, {kVK_BACK}}, "hello"},
      {"copy and paste", {{'C', false, true}, {kVK_END}, {'V', false, true}}, "hellohello"},
      {"cut and paste twice", {{'x', false, true}, {'v', false, true}, {'v', false, true}}, "hellohello"},
      {"select all after moving", {{kVK_HOME}, {'a', false, true}, {0, false, false, "z"}}, "z"},
      {"paste with an empty clipboard", {{kVK_END}, {'v', false, true}}, "hello"},
      {"a point types, though its code is the delete key's", {{kVK_HOME}, {0x2E, false, false, "."}}, ".hello"},
      {"ctrl held makes a shortcut, not text", {{kVK_END}, {'Q', false, true, "q"}}, "hello"},
      {"tab and control characters are not typed",
       {{kVK_END}, {kVK_TAB, false, false, "\t"}, {0, false, false, "\x01"}},
       "hello"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    editor.AttachTextEntryControl();  // a fresh entry: an empty clipboard
    Open("hello");
    for (const Step& s : k.steps) EXPECT_TRUE(editor.OnKeyDown(0, 0, Key(s.vk, s.typed, s.shift, s.ctrl)));
    EXPECT_EQ(Shown(), k.expected);
    Press(kVK_ESCAPE);
  }
}

TEST_F(TextEntryTest, TheTextHoldsAtMost255Utf16CodeUnits) {
  Open(std::string(300, 'a'));  // the initial text is cut too
  EXPECT_EQ(editor.TextEntryControl()->Utf16Length(), 255);
  Press(kVK_END);
  Type(editor, "b");
  Press(kVK_RETURN);
  EXPECT_EQ(owner->entered.back(), std::string(255, 'a'));

  // Characters outside the basic plane take two units: 127 of them leave room for one unit only.
  std::string faces;
  for (int i = 0; i < 128; ++i) faces += "\xF0\x9F\x98\x80";  // U+1F600
  Open("");
  Type(editor, faces);
  EXPECT_EQ(editor.TextEntryControl()->Utf16Length(), 254);
  Type(editor, "\xF0\x9F\x98\x80");  // does not fit
  Type(editor, "z");                 // fits
  Type(editor, "y");                 // full
  Press(kVK_RETURN);
  EXPECT_EQ(owner->entered.back(), faces.substr(0, 127 * 4) + "z");
}

TEST_F(TextEntryTest, TextOutsideAsciiIsEditedByCharacterAndHandedBackAsUtf8) {
  Open("na\xC3\xAFve");  // "naïve"
  Press(kVK_END);
  Press(kVK_LEFT);
  Press(kVK_LEFT);
  Press(kVK_BACK);                               // the ï, two bytes, goes as one
  Type(editor, "\xE6\xBC\xA2\xF0\x9F\x98\x80");  // 漢 and U+1F600
  Press(kVK_RETURN);
  EXPECT_EQ(owner->entered.back(), "na\xE6\xBC\xA2\xF0\x9F\x98\x80ve");
  // AltGr arrives as ctrl with alt, and types.
  Open("");
  IKeyPress altGr = Key('Q', "@", false, true);
  altGr.alt = true;
  EXPECT_TRUE(editor.OnKeyDown(0, 0, altGr));
  EXPECT_EQ(Shown(), "@");
  Press(kVK_ESCAPE);
  // Broken UTF-8 in the initial text: each broken sequence becomes U+FFFD.
  Open(
      "a\xC3"
      "b\xFF");
  Press(kVK_RETURN);
  EXPECT_EQ(owner->entered.back(),
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
}

// A text field that, once it has its text, runs its action, which removes it.
struct SelfClosingField : IEditableTextControl {
  explicit SelfClosingField(std::string& saved)
      : IEditableTextControl(IRECT{250, 0, 350, 20}, "prompt"), saved_(saved) {
    SetAction([](IControl* caller) { caller->GetUI()->RemoveTaggedControl(66); });
  }
  void OnTextEntered(std::string_view text, int) override {
    saved_ = std::string(text);
    RequestRedraw(true);  // nothing of the field is touched afterwards
  }
  std::string& saved_;
};

TEST_F(TextEntryTest, TheReceiverMayRemoveItselfWhenTheTextArrives) {
  std::string saved;
  editor.AddEditorControl(std::make_unique<SelfClosingField>(saved), 66);
  editor.OnMouseDblClick(300, 10, {});  // a double click opens it like a click
  editor.OnMouseUp(300, 10, {});
  ASSERT_TRUE(editor.TextEntryOpen());
  EXPECT_EQ(Shown(), "prompt");
  Type(editor, "Drums");
  Press(kVK_RETURN);
  EXPECT_EQ(saved, "Drums");
  EXPECT_EQ(editor.ControlWithTag(66), nullptr);
  EXPECT_EQ(editor.NControls(), 2);
}

TEST_F(TextEntryTest, AnEditableTextTakesTheEnteredText) {
  auto* text = static_cast<IEditableTextControl*>(
      editor.AddEditorControl(std::make_unique<IEditableTextControl>(IRECT{250, 0, 350, 20}, "old")));
  Click(editor, 300, 10);
  Type(editor, "new");
  editor.OnMouseDown(390, 290, {});
  EXPECT_EQ(text->Text(), "new");
}

TEST_F(TextEntryTest, RemovingTheOwnerClosesTheEntryWithoutAText) {
  Open();
  editor.RemoveControl(owner);
  EXPECT_FALSE(editor.TextEntryOpen());
}

TEST_F(TextEntryTest, TheEntryIsDrawnOverTheControlsWithItsSelectionAndCaret) {
  RecordingDrawContext context;
  TextStyle style;
  style.entryBackground = {255, 1, 2, 3};
  style.entryText = {255, 4, 5, 6};
  style.align = HorizontalAlign::Near;
  owner->initial = "abcd";
  editor.OpenTextEntry(*owner, {10, 40, 110, 60}, style, "abcd");
  EXPECT_EQ(editor.DirtyArea(), (IRECT{0, 0, 200, 200}));  // everything, never drawn yet
  editor.Draw(context, editor.DirtyArea());
  const auto fills = context.Of("FillRect");
  ASSERT_EQ(fills.size(), 2u);
  EXPECT_EQ(fills[0].rect, (IRECT{10, 40, 110, 60}));
  EXPECT_EQ(fills[0].color, style.entryBackground);
  EXPECT_EQ(fills[1].rect.L, 13);  // the selection: all four characters, from the inner padding on
  EXPECT_EQ(fills[1].rect.R, 13 + 24);
  const auto texts = context.Of("DrawText");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "abcd");
  EXPECT_EQ(texts[0].color, style.entryText);
  const auto lines = context.Of("DrawLine");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rect.L, 13 + 24);  // the caret after the text
  // Typing redraws only the entry.
  Type(editor, "x");
  EXPECT_EQ(editor.DirtyArea(), (IRECT{10, 40, 110, 60}));
}

}  // namespace
}  // namespace platform
