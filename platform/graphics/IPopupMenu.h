#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/graphics/GraphicsTypes.h"

namespace platform {

class IGraphics;

// A popup menu's content: a title, items with a text, flags and a tag, the item chosen when it last closed, and
// an optional callback that receives the result. The editor shows it (IGraphics::ShowPopupMenu) and draws it
// itself; it is not owned by the editor and may outlive it. Editor thread only.
class IPopupMenu {
 public:
  enum ItemFlags : unsigned { kNoFlags = 0, kDisabled = 1u << 0, kChecked = 1u << 1 };

  struct Item {
    std::string text;
    unsigned flags = kNoFlags;
    int tag = -1;
    bool Enabled() const { return (flags & kDisabled) == 0; }
    bool Checked() const { return (flags & kChecked) != 0; }
  };

  explicit IPopupMenu(std::string title = "") : title_(std::move(title)) {}

  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }

  // Inserts an item before position (appends when position is negative or past the end); returns it.
  Item& AddMenuItem(std::string text, unsigned flags = kNoFlags, int tag = -1, int position = -1);
  // Removes every item and forgets the chosen one.
  void ClearMenuItems();
  int NItems() const { return static_cast<int>(items_.size()); }
  // Null outside the items.
  const Item* GetItem(int index) const;
  Item* GetItem(int index);
  // Checks exactly the one item (none when index is outside the items).
  void CheckItemAlone(int index);

  // The item chosen when the menu last closed; -1 when it was dismissed or has not been shown.
  int ChosenItemIdx() const { return chosen_; }
  const Item* ChosenItem() const { return GetItem(chosen_); }
  void SetChosenItemIdx(int index) { chosen_ = index; }

  // Receives the menu when it closes (with no chosen item when dismissed). When set, it takes the result in
  // place of the control's OnMenuSelection.
  using Callback = std::function<void(IPopupMenu*)>;
  void SetFunction(Callback callback) { callback_ = std::move(callback); }
  bool HasFunction() const { return static_cast<bool>(callback_); }
  void ExecFunction() {
    if (callback_) callback_(this);
  }

  // The editor that last showed the menu, and inside the callback the editor the choice was made in (one menu may
  // be open in several editors at once). Null once that editor is destroyed.
  IGraphics* ShownBy() const { return shownBy_.lock().get(); }

 private:
  friend class IGraphics;
  std::string title_;
  std::vector<Item> items_;
  int chosen_ = -1;
  Callback callback_;
  std::weak_ptr<IGraphics> shownBy_;
};

// How the editor draws popup menus.
struct PopupMenuStyle {
  TextStyle text{14.0f, IColor{255, 20, 20, 20}, "Roboto-Regular", HorizontalAlign::Near, VerticalAlign::Middle};
  IColor background{245, 250, 250, 250};
  IColor frame{255, 120, 120, 120};
  IColor highlight{255, 60, 110, 200};
  IColor highlightedText{255, 255, 255, 255};
  IColor disabledText{255, 160, 160, 160};
  IColor shadow{60, 0, 0, 0};
  float itemHeight = 20.0f;  // layout units
  float padding = 4.0f;      // around the items
  float checkWidth = 16.0f;  // left of the texts, for the check marks
};

}  // namespace platform
