#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/Controls.h"
#include "tests/platform/graphics/EditorTestSupport.h"

namespace platform {
namespace {

// A control that shows its menu when clicked and writes down every result it receives: the chosen index, or
// -1 for a null menu (dismissed).
class MenuOwner : public IControl {
 public:
  MenuOwner(const IRECT& bounds, IPopupMenu& menu) : IControl(bounds), menu_(menu) {}
  void OnPointerDown(float x, float y, const IMouseMod&) override {
    ++downs;
    GetUI()->ShowPopupMenu(menu_, this, IRECT{x, y, x, y}, 7);
  }
  void OnMenuSelection(IPopupMenu* menu, int valIdx) override {
    EXPECT_EQ(valIdx, 7);
    results.push_back(menu != nullptr ? menu->ChosenItemIdx() : -1);
  }
  std::vector<int> results;
  int downs = 0;

 private:
  IPopupMenu& menu_;
};

// An editor of 400 x 300 with a menu owner over its left half and a plain control over its right half.
class PopupMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    editor.textMeasurer = &RecordingDrawContext::Measure;
    menu.AddMenuItem("First");
    menu.AddMenuItem("Second", IPopupMenu::kDisabled);
    menu.AddMenuItem("Third", IPopupMenu::kChecked, 30);
    menu.AddMenuItem("Zeroth", IPopupMenu::kNoFlags, -1, 0);
    owner = static_cast<MenuOwner*>(editor.AddEditorControl(std::make_unique<MenuOwner>(IRECT{0, 0, 200, 300}, menu)));
    other = static_cast<RecordingControl*>(editor.AddEditorControl(std::make_unique<RecordingControl>()));
    other->SetBounds({200, 0, 400, 300});
  }
  void Open(float x = 20, float y = 20) {
    Click(editor, x, y);
    ASSERT_TRUE(editor.PopupMenuOpen());
  }
  void ClickItem(int index) {
    const IRECT item = editor.PopupMenuItemBounds(index);
    ASSERT_FALSE(item.Empty());
    Click(editor, item.MW(), item.MH());
  }

  IGraphics editor{400, 300};
  IPopupMenu menu{"Title"};
  MenuOwner* owner = nullptr;
  RecordingControl* other = nullptr;
};

TEST_F(PopupMenuTest, ItemsAreAddedInPlaceAndCleared) {
  ASSERT_EQ(menu.NItems(), 4);
  EXPECT_EQ(menu.GetItem(0)->text, "Zeroth");
  EXPECT_FALSE(menu.GetItem(2)->Enabled());
  EXPECT_TRUE(menu.GetItem(3)->Checked());
  EXPECT_EQ(menu.GetItem(3)->tag, 30);
  EXPECT_EQ(menu.GetItem(4), nullptr);
  menu.CheckItemAlone(1);
  EXPECT_TRUE(menu.GetItem(1)->Checked());
  EXPECT_FALSE(menu.GetItem(3)->Checked());
  menu.SetChosenItemIdx(2);
  menu.ClearMenuItems();
  EXPECT_EQ(menu.NItems(), 0);
  EXPECT_EQ(menu.ChosenItemIdx(), -1);
}

TEST_F(PopupMenuTest, TheMenuOpensAtThePointAndAClickOnAnItemChoosesIt) {
  Open(20, 30);
  EXPECT_EQ(owner->results, std::vector<int>{});  // the mouse-up of the opening click chooses nothing
  const IRECT bounds = editor.PopupMenuBounds();
  EXPECT_EQ(bounds.L, 20);
  EXPECT_EQ(bounds.T, 30);
  EXPECT_EQ(editor.OpenPopupMenu(), &menu);
  EXPECT_EQ(menu.ShownBy(), &editor);
  ClickItem(3);
  EXPECT_FALSE(editor.PopupMenuOpen());
  EXPECT_EQ(owner->results, std::vector<int>{3});
  EXPECT_EQ(menu.ChosenItemIdx(), 3);
  EXPECT_EQ(owner->downs, 1);  // the click went to the menu, not to the control under it
}

TEST_F(PopupMenuTest, ADisabledItemOrTheTitleCannotBeChosen) {
  Open();
  ClickItem(2);
  const IRECT first = editor.PopupMenuItemBounds(0);
  Click(editor, first.MW(), first.T - 2);  // the title row, inside the menu
  EXPECT_TRUE(editor.PopupMenuOpen());
  EXPECT_EQ(owner->results, std::vector<int>{});
  // Pressed on one item, released on another: the one under the release.
  editor.OnMouseDown(first.MW(), first.MH(), {});
  EXPECT_EQ(editor.PopupMenuHighlightedItem(), 0);
  const IRECT third = editor.PopupMenuItemBounds(3);
  editor.OnMouseDrag(third.MW(), third.MH(), 0, third.MH() - first.MH(), {});
  EXPECT_EQ(editor.PopupMenuHighlightedItem(), 3);
  editor.OnMouseUp(third.MW(), third.MH(), {});
  EXPECT_EQ(owner->results, std::vector<int>{3});
}

TEST_F(PopupMenuTest, TheArrowKeysMoveOverEnabledItemsAndEnterChooses) {
  struct Case {
    std::vector<int> keys;
    int chosen;
  };
  const Case cases[] = {
      {{kVK_DOWN}, 0},
      {{kVK_DOWN, kVK_DOWN}, 1},
      {{kVK_DOWN, kVK_DOWN, kVK_DOWN}, 3},            // over the disabled item
      {{kVK_DOWN, kVK_DOWN, kVK_DOWN, kVK_DOWN}, 0},  // round to the top
      {{kVK_UP}, 3},
      {{kVK_UP, kVK_UP}, 1},
  };
  for (const Case& k : cases) {
    owner->results.clear();
    Open();
    for (int vk : k.keys) EXPECT_TRUE(editor.OnKeyDown(0, 0, Key(vk)));
    EXPECT_TRUE(editor.OnKeyDown(0, 0, Key(kVK_RETURN)));
    EXPECT_EQ(owner->results, std::vector<int>{k.chosen}) << k.keys.size() << " keys, first " << k.keys[0];
  }
  // Enter without a highlighted item chooses nothing; other keys are the menu's while it is open.
  Open();
  EXPECT_TRUE(editor.OnKeyDown(0, 0, Key(kVK_RETURN)));
  EXPECT_TRUE(editor.OnKeyDown(0, 0, Typed("q")));
  EXPECT_TRUE(editor.PopupMenuOpen());
}

TEST_F(PopupMenuTest, EscapeOrAClickOutsideDismissesTheMenuWithNoChoice) {
  Open();
  EXPECT_TRUE(editor.OnKeyDown(0, 0, Key(kVK_ESCAPE)));
  EXPECT_FALSE(editor.PopupMenuOpen());
  EXPECT_EQ(owner->results, std::vector<int>{-1});
  EXPECT_EQ(menu.ChosenItemIdx(), -1);

  Open();
  editor.OnMouseDown(300, 200, {});  // over the other control: the click only dismisses
  EXPECT_FALSE(editor.PopupMenuOpen());
  EXPECT_EQ(owner->results, (std::vector<int>{-1, -1}));
  EXPECT_EQ(editor.MouseCapture(), nullptr);
  editor.OnMouseDrag(310, 200, 10, 0, {});
  editor.OnMouseUp(310, 200, {});
  editor.OnMouseDown(300, 200, {});  // the next click reaches it again
  EXPECT_EQ(editor.MouseCapture(), other);
  editor.OnMouseUp(300, 200, {});
  // A click outside on the owner itself does not open the menu again.
  Open();
  editor.OnMouseDown(150, 250, {});
  editor.OnMouseUp(150, 250, {});
  EXPECT_FALSE(editor.PopupMenuOpen());
  EXPECT_EQ(owner->downs, 3);
}

TEST_F(PopupMenuTest, TheMenusCallbackTakesTheResultInPlaceOfTheControl) {
  std::vector<int> received;
  menu.SetFunction([&](IPopupMenu* m) { received.push_back(m->ChosenItemIdx()); });
  Open();
  ClickItem(0);
  Open();
  editor.OnKeyDown(0, 0, Key(kVK_ESCAPE));
  EXPECT_EQ(received, (std::vector<int>{0, -1}));
  EXPECT_TRUE(owner->results.empty());

  // A menu shown for no control.
  menu.SetFunction(nullptr);
  editor.ShowPopupMenu(menu, nullptr, {10, 10, 10, 10});
  ClickItem(0);
  EXPECT_FALSE(editor.PopupMenuOpen());
}

// One menu may be shown by several editors at once (a menu shared by the whole module): the callback hears of
// the editor a choice was made in, and an editor that is destroyed is forgotten by the menu.
TEST_F(PopupMenuTest, AChoiceNamesTheEditorItWasMadeInAndADestroyedEditorIsForgotten) {
  std::vector<const IGraphics*> madeIn;
  menu.SetFunction([&](IPopupMenu* m) {
    if (m->ChosenItemIdx() >= 0) madeIn.push_back(m->ShownBy());
  });
  auto second = std::make_unique<IGraphics>(400, 300);
  second->textMeasurer = &RecordingDrawContext::Measure;
  const auto showInSecond = [&] {
    second->ShowPopupMenu(menu, nullptr, {20, 20, 20, 20});
    ASSERT_TRUE(second->PopupMenuOpen());
  };

  Open();
  showInSecond();
  EXPECT_EQ(menu.ShownBy(), second.get());
  ClickItem(1);
  EXPECT_EQ(madeIn, std::vector<const IGraphics*>{&editor});
  EXPECT_TRUE(second->PopupMenuOpen());

  Open();
  showInSecond();
  second.reset();
  EXPECT_EQ(menu.ShownBy(), nullptr);
  ClickItem(3);
  EXPECT_EQ(madeIn, (std::vector<const IGraphics*>{&editor, &editor}));
}

TEST_F(PopupMenuTest, TheMenuStaysInsideTheEditor) {
  const float points[][2] = {{199, 299}, {0, 299}, {199, 0}, {150, 150}};
  for (const auto& p : points) {
    Open(p[0], p[1]);
    const IRECT b = editor.PopupMenuBounds();
    EXPECT_GE(b.L, 0);
    EXPECT_GE(b.T, 0);
    EXPECT_LE(b.R, 400);
    EXPECT_LE(b.B, 300);
    editor.OnKeyDown(0, 0, Key(kVK_ESCAPE));
  }
  // Below the point when there is room, above it otherwise.
  Open(20, 20);
  EXPECT_EQ(editor.PopupMenuBounds().T, 20);
  editor.OnKeyDown(0, 0, Key(kVK_ESCAPE));
  Open(20, 290);
  EXPECT_EQ(editor.PopupMenuBounds().B, 290);
  editor.OnKeyDown(0, 0, Key(kVK_ESCAPE));
}

TEST_F(PopupMenuTest, AMenuTallerThanTheEditorSpreadsOverColumns) {
  menu.ClearMenuItems();
  for (int i = 0; i < 40; ++i) menu.AddMenuItem("Preset " + std::to_string(i));
  Open(10, 10);
  const IRECT b = editor.PopupMenuBounds();
  EXPECT_GE(b.T, 0);
  EXPECT_LE(b.B, 300);
  EXPECT_LE(b.R, 400);
  for (int i = 0; i < 40; ++i) {
    const IRECT item = editor.PopupMenuItemBounds(i);
    EXPECT_LE(item.B, b.B) << i;
    EXPECT_GE(item.L, b.L) << i;
  }
  EXPECT_GT(editor.PopupMenuItemBounds(39).L, editor.PopupMenuItemBounds(0).L);
  ClickItem(39);
  EXPECT_EQ(owner->results, std::vector<int>{39});
}

// Items too wide for the editor: the columns share its width, and a text that does not fit its column is drawn
// shortened, ending with an ellipsis; the items keep their texts.
TEST_F(PopupMenuTest, TextsTooWideForTheEditorAreShortenedSoTheWholeMenuFitsIt) {
  menu.ClearMenuItems();
  const std::string wide = "Wide" + std::string(146, 'x');
  for (int i = 0; i < 40; ++i) menu.AddMenuItem(i == 5 ? wide : "Preset " + std::to_string(i));
  Open(10, 10);
  const IRECT b = editor.PopupMenuBounds();
  EXPECT_GE(b.L, 0);
  EXPECT_LE(b.R, 400);
  for (int i = 0; i < 40; ++i) {
    const IRECT item = editor.PopupMenuItemBounds(i);
    EXPECT_GE(item.L, b.L) << i;
    EXPECT_LE(item.R, b.R) << i;
  }
  RecordingDrawContext context;
  editor.Draw(context, {0, 0, 400, 300});
  const IRECT column = editor.PopupMenuItemBounds(5);
  const PopupMenuStyle& style = editor.GetPopupMenuStyle();
  bool shortened = false;
  for (const auto& call : context.Of("DrawText")) {
    if (call.text.rfind("Wide", 0) != 0) continue;
    shortened = true;
    const std::string ellipsis = "\u2026";
    ASSERT_GT(call.text.size(), ellipsis.size() + 4);
    EXPECT_EQ(call.text.substr(call.text.size() - ellipsis.size()), ellipsis);
    EXPECT_EQ(wide.substr(0, call.text.size() - ellipsis.size()), call.text.substr(0, call.text.size() - ellipsis.size()));
    EXPECT_LE(RecordingDrawContext::Measure(style.text, call.text).W(), column.W() - style.checkWidth - 2 * style.padding);
    // As long as fits: one more character would not.
    EXPECT_GT(RecordingDrawContext::Measure(style.text, call.text).W() + RecordingDrawContext::kCharWidth,
              column.W() - style.checkWidth - 2 * style.padding);
  }
  EXPECT_TRUE(shortened);
  EXPECT_EQ(menu.GetItem(5)->text, wide);
  ClickItem(39);
  EXPECT_EQ(owner->results, std::vector<int>{39});
}

TEST_F(PopupMenuTest, RemovingTheControlClosesItsMenuWithoutAResult) {
  // The menu belongs to the control here: it is not touched once the control is gone.
  struct OwnMenu : IControl {
    OwnMenu() : IControl(IRECT{0, 0, 10, 10}) {}
    void OnPointerDown(float, float, const IMouseMod&) override {
      own.AddMenuItem("only");
      GetUI()->ShowPopupMenu(own, this, Bounds());
    }
    void OnMenuSelection(IPopupMenu*, int) override { ADD_FAILURE() << "no result for a removed control"; }
    IPopupMenu own;
  };
  IGraphics plain(100, 100);
  plain.AddEditorControl(std::make_unique<OwnMenu>(), 4);
  Click(plain, 5, 5);
  ASSERT_TRUE(plain.PopupMenuOpen());
  plain.RemoveTaggedControl(4);
  EXPECT_FALSE(plain.PopupMenuOpen());
  EXPECT_FALSE(plain.OnKeyDown(0, 0, Key(kVK_RETURN)));
}

TEST_F(PopupMenuTest, TheMenuIsDrawnOverTheControlsWithItsTextsAndCheckMark) {
  RecordingDrawContext context;
  editor.Draw(context, editor.DirtyArea());
  Open(20, 20);
  editor.OnMouseOver(editor.PopupMenuItemBounds(0).MW(), editor.PopupMenuItemBounds(0).MH(), {});
  context.calls.clear();
  editor.Draw(context, editor.DirtyArea());
  std::vector<std::string> texts;
  for (const auto& call : context.Of("DrawText")) texts.push_back(call.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"Title", "Zeroth", "First", "Second", "Third"}));
  EXPECT_EQ(context.Of("DrawLine").size(), 2u);  // the tick of "Third"
  const auto fills = context.Of("FillRect");
  ASSERT_FALSE(fills.empty());
  EXPECT_EQ(fills.back().rect, editor.PopupMenuItemBounds(0));  // the highlight under the pointer
  EXPECT_EQ(fills.back().color, editor.GetPopupMenuStyle().highlight);
  // After it closes, what it covered is drawn again.
  editor.OnKeyDown(0, 0, Key(kVK_ESCAPE));
  const IRECT dirty = editor.DirtyArea();
  EXPECT_TRUE(dirty.Intersects(IRECT{20, 20, 21, 21}));
}

}  // namespace
}  // namespace platform
