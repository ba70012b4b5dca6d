#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>

#include "core/ControlTag.h"
#include "platform/graphics/Controls.h"
#include "plugin/Oxlen.h"
#include "presets/PresetControllerMenu.h"
#include "presets/SavePresetField.h"
#include "tests/support/PrivateDataHome.h"

namespace oxlen::presettest {

namespace fs = std::filesystem;

inline fs::path PresetFolder() { return testing_support::PrivateDataHome() / "Tellmarsh" / "Oxlen Presets"; }
inline fs::path SlotFile(int slot) { return PresetFolder() / (std::to_string(slot) + " User Preset.json"); }

inline void PutSlotFile(int slot, const std::string& bytes) {
  fs::create_directories(PresetFolder());
  std::ofstream(SlotFile(slot), std::ios::binary | std::ios::trunc) << bytes;
}

// The bytes of a slot's file; none when there is no regular file.
inline std::optional<std::string> SlotFileBytes(int slot) {
  std::error_code error;
  if (!fs::is_regular_file(SlotFile(slot), error)) return std::nullopt;
  std::ifstream in(SlotFile(slot), std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Removes the user preset folder when made and when destroyed, so each test starts without files.
struct FreshPresetFolder {
  FreshPresetFolder() { fs::remove_all(testing_support::PrivateDataHome() / "Tellmarsh"); }
  ~FreshPresetFolder() {
    std::error_code ignored;
    fs::remove_all(testing_support::PrivateDataHome() / "Tellmarsh", ignored);
  }
};

struct Point {
  float x;
  float y;
};

// Points on the preset bar's children where the layout puts the bar.
inline constexpr Point kPrevious{262, 12};
inline constexpr Point kNext{287, 12};
inline constexpr Point kNameButton{451, 12};
inline constexpr Point kSave{611, 12};
inline constexpr Point kTrash{633, 12};
// Away from the bar.
inline constexpr Point kElsewhere{450, 250};

// The press animation of the vector buttons: 100 ms in frames of 1/60 s.
inline constexpr int kSplashFrames = 6;

// A plug-in object with its own editor, opened headless as a format opens it, and its preset bar. Input goes
// through the editor's entry points; time passes only through Frames.
class PresetEditor {
 public:
  PresetEditor() : plugin(std::make_unique<Oxlen>(platform::InstanceInfo{})) {
    editor = plugin->OpenEditor();
    if (editor == nullptr) {
      ADD_FAILURE() << "no editor";
      return;
    }
    for (int i = 0; i < editor->NControls(); ++i) {
      if (auto* found = dynamic_cast<PresetControllerMenu*>(editor->ControlAt(i))) {
        EXPECT_EQ(bar, nullptr) << "a second preset bar";
        bar = found;
      }
    }
    EXPECT_NE(bar, nullptr) << "no preset bar";
  }
  ~PresetEditor() { plugin->CloseEditor(); }
  PresetEditor(const PresetEditor&) = delete;
  PresetEditor& operator=(const PresetEditor&) = delete;

  void Down(Point at) { editor->OnMouseDown(at.x, at.y, platform::IMouseMod{}); }
  void Up(Point at) { editor->OnMouseUp(at.x, at.y, platform::IMouseMod{}); }
  void Click(Point at) {
    Down(at);
    Up(at);
  }
  void DoubleClick(Point at) { editor->OnMouseDblClick(at.x, at.y, platform::IMouseMod{}); }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) editor->OnFrame(1.0 / 60.0);
  }
  // A click on a vector button, and its press animation to the end.
  void ClickAndWait(Point at) {
    Click(at);
    Frames(kSplashFrames);
  }
  void ChooseFromMenu(int item) {
    ASSERT_TRUE(editor->PopupMenuOpen());
    const platform::IRECT bounds = editor->PopupMenuItemBounds(item);
    ASSERT_FALSE(bounds.Empty()) << "item " << item;
    Click({bounds.MW(), bounds.MH()});
    EXPECT_FALSE(editor->PopupMenuOpen());
  }
  // Opens the preset menu with the name button and chooses the slot's item.
  void ChooseSlot(int slot) {
    ClickAndWait(kNameButton);
    ChooseFromMenu(slot);
  }
  bool Press(int vk, Point at = kElsewhere) {
    platform::IKeyPress key;
    key.vk = vk;
    return editor->OnKeyDown(at.x, at.y, key);
  }
  // One key per UTF-8 character, as a window delivers typed text.
  void Type(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      std::size_t j = i + 1;
      while (j < text.size() && (static_cast<unsigned char>(text[j]) & 0xC0) == 0x80) ++j;
      platform::IKeyPress key;
      key.utf8 = std::string(text.substr(i, j - i));
      key.vk = key.utf8.size() == 1 ? static_cast<unsigned char>(key.utf8[0]) : 0;
      editor->OnKeyDown(kElsewhere.x, kElsewhere.y, key);
      i = j;
    }
  }

  std::string Label() const { return bar->NameLabel()->LabelText(); }
  savePresetField* Field() const { return dynamic_cast<savePresetField*>(editor->ControlWithTag(PresetNameField)); }
  int CurrentSlot() const { return plugin->activePresetIndex; }
  double Value(int paramIdx) const { return plugin->ParamAt(paramIdx)->Value(); }
  // The value a slot's factory content gives a parameter.
  double StoredValue(int slot, int paramIdx) const {
    return plugin->presetTable[static_cast<std::size_t>(slot)].values[static_cast<std::size_t>(paramIdx)];
  }
  std::string MenuItemText(int item) const { return bar->PresetMenu().GetItem(item)->text; }

  std::unique_ptr<Oxlen> plugin;
  platform::IGraphics* editor = nullptr;
  PresetControllerMenu* bar = nullptr;
};

class PresetEditorTest : public ::testing::Test {
 protected:
  FreshPresetFolder folder;  // first: the plug-in object reads slot 0's file when it is made
  PresetEditor ui;
};

}  // namespace oxlen::presettest
