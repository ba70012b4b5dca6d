// The preset bar and its menu with a very long user preset name, drawn in pixels by the headless backend with
// the product's fonts, measured as a window measures them.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/ImageSurface.h"
#include "tests/presets/PresetEditorFixture.h"

namespace oxlen::presettest {
namespace {

using platform::IColor;
using platform::IRECT;

// 150 characters, no two neighbours alike, so that any part of it drawn leaves ink.
const std::string kLongName = [] {
  std::string name;
  while (name.size() < 150) name += "Wide Mastering Glue ";
  return name.substr(0, 150);
}();

class PresetBarPixelTest : public PresetEditorTest {
 protected:
  void SetUp() override {
    surface = platform::ImageSurface::Create(899, 500, 1.0f);
    ASSERT_NE(surface, nullptr);
    ui.editor->textMeasurer = [this](const platform::TextStyle& style, std::string_view text) {
      return surface->MeasureText(style, text, platform::FindEditorResources(*ui.editor));
    };
  }
  void TearDown() override { ui.editor->textMeasurer = nullptr; }

  void Render() {
    ui.Frames(1);
    surface->Clear({255, 0, 0, 0});
    surface->DrawEditor(*ui.editor, {0, 0, 899, 500});
  }
  // Pixels of the menu's dark text on its light background inside a rectangle.
  int InkIn(const IRECT& r) const {
    int ink = 0;
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y) {
      for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x) {
        const IColor p = surface->PixelAt(x, y);
        if (p.A > 0 && p.R < 128 && p.G < 128 && p.B < 128) ++ink;
      }
    }
    return ink;
  }
  void SaveAs(int slot, const std::string& name) {
    ui.Click(kSave);
    ui.ChooseSlot(slot);
    ASSERT_NE(ui.Field(), nullptr);
    ui.Click(kNameButton);
    ASSERT_TRUE(ui.editor->TextEntryOpen());
    ui.Type(name);
    EXPECT_TRUE(ui.Press(platform::kVK_RETURN));
    EXPECT_EQ(ui.Label(), name);
  }

  std::unique_ptr<platform::ImageSurface> surface;
};

TEST_F(PresetBarPixelTest, AMenuWithAVeryLongNameFitsTheEditorAndShowsEverySlot) {
  PutSlotFile(5, R"({"PresetName":")" + kLongName + R"(","Params":{}})");
  ui.ClickAndWait(kNameButton);
  ASSERT_TRUE(ui.editor->PopupMenuOpen());
  const IRECT menu = ui.editor->PopupMenuBounds();
  EXPECT_GE(menu.L, 0);
  EXPECT_LE(menu.R, 899);
  Render();
  const float pad = ui.editor->GetPopupMenuStyle().padding;
  const float check = ui.editor->GetPopupMenuStyle().checkWidth;
  for (int slot = 0; slot < 40; ++slot) {
    const IRECT item = ui.editor->PopupMenuItemBounds(slot);
    ASSERT_LE(item.R, 899) << "slot " << slot << " lies beyond the editor";
    if (ui.MenuItemText(slot).empty()) continue;  // a spare slot
    EXPECT_GT(InkIn(item), 20) << "slot " << slot << " shows no text";
  }
  // The long item's text ends with its column: in the row's next column, right of that item's own text, the
  // background is clean.
  const IRECT longItem = ui.editor->PopupMenuItemBounds(5);
  const IRECT beside = ui.editor->PopupMenuItemBounds(29);
  ASSERT_EQ(beside.T, longItem.T) << "slot 29 is not in the next column of the same row";
  const float besideTextEnd =
      beside.L + check + ui.editor->MeasureText(ui.editor->GetPopupMenuStyle().text, ui.MenuItemText(29)).W();
  EXPECT_EQ(InkIn({besideTextEnd + 4, beside.T, beside.R, beside.B}), 0);
  // It is drawn up to the end of its own column.
  EXPECT_GT(InkIn({longItem.R - pad - 40, longItem.T, longItem.R - pad, longItem.B}), 0);
  EXPECT_EQ(ui.MenuItemText(5), "- User: " + kLongName);

  // Every slot can be reached: the last one is chosen.
  ui.ChooseFromMenu(39);
  EXPECT_EQ(ui.CurrentSlot(), 39);
}

TEST_F(PresetBarPixelTest, ALongSavedNameStaysInsideTheNameButton) {
  // The bar's strip outside the name button, and the editor's top left and right of the bar.
  const IRECT outside[] = {{0, 0, 308, 25}, {594, 0, 899, 25}};
  SaveAs(7, "Short");
  Render();
  std::vector<IColor> before;
  for (const IRECT& r : outside) {
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y) {
      for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x) before.push_back(surface->PixelAt(x, y));
    }
  }
  SaveAs(8, kLongName);
  Render();
  std::size_t i = 0;
  int changed = 0;
  for (const IRECT& r : outside) {
    for (int y = static_cast<int>(r.T); y < static_cast<int>(r.B); ++y) {
      for (int x = static_cast<int>(r.L); x < static_cast<int>(r.R); ++x) {
        if (!(surface->PixelAt(x, y) == before[i++])) ++changed;
      }
    }
  }
  EXPECT_EQ(changed, 0) << "the name's text drew outside its button";
  // The name itself is drawn across the button.
  const IColor text = ui.bar->BarTextStyle().color;
  int lit = 0;
  for (int x = 310; x < 592; ++x) {
    const IColor p = surface->PixelAt(x, 12);
    if (p.R > text.R / 2 && p.G > text.G / 2) ++lit;
  }
  EXPECT_GT(lit, 50);
  // The file keeps the whole name.
  const auto bytes = SlotFileBytes(8);
  ASSERT_TRUE(bytes.has_value());
  EXPECT_NE(bytes->find(kLongName), std::string::npos);
}

}  // namespace
}  // namespace oxlen::presettest
