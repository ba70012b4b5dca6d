/*
 * Holds a popup menu's item list, supporting insertion at a position or at the end, lookups that
 * give null outside the list, and checking one item while unchecking every other. Clearing the
 * items also forgets the chosen index, which could otherwise point past the emptied list.
 */
#include "platform/graphics/IPopupMenu.h"

namespace platform {

IPopupMenu::Item& IPopupMenu::AddMenuItem(std::string text, unsigned flags, int tag, int position) {
  Item item{std::move(text), flags, tag};
  // A position equal to NItems also appends, so position 3 on a three-item menu adds index 3.
  if (position < 0 || position >= NItems()) {
    items_.push_back(std::move(item));
    return items_.back();
  }
  return *items_.insert(items_.begin() + position, std::move(item));
}

void IPopupMenu::ClearMenuItems() {
  items_.clear();
  chosen_ = -1;
}

const IPopupMenu::Item* IPopupMenu::GetItem(int index) const {
  if (index < 0 || index >= NItems()) return nullptr;
  return &items_[static_cast<std::size_t>(index)];
}

IPopupMenu::Item* IPopupMenu::GetItem(int index) {
  if (index < 0 || index >= NItems()) return nullptr;
  return &items_[static_cast<std::size_t>(index)];
}

void IPopupMenu::CheckItemAlone(int index) {
  for (int i = 0; i < NItems(); ++i) {
    Item& item = items_[static_cast<std::size_t>(i)];
    item.flags = i == index ? (item.flags | kChecked) : (item.flags & ~static_cast<unsigned>(kChecked));
  }
}

}  // namespace platform
