#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The texts a drawing backend laid out lately for one editor, each kept under the font it was laid out in, so that
// a text drawn at every frame (a readout inside a needle meter) is shaped and measured once. Font is what tells
// the backend's fonts apart (a face at a size, and the transform where the layout depends on it), compared with
// == against the key a lookup gives; Layout is what the backend draws and measures from. The kCapacity texts used
// last are kept; a new one then takes the place, and the storage, of the one unused the longest, so that a text
// that repeats costs no allocation. Editor thread.
template <class Font, class Layout>
class TextLayoutCache {
 public:
  static constexpr std::size_t kCapacity = 64;

  // The layout of text in font: the one kept, else one made by make(Layout&) -> bool into a slot, whose Layout
  // holds what the slot's last text left there and must be filled whole. Null when make fails; the slot is left
  // free then. A layout stays where it is until its slot is taken by another text.
  template <class Key, class Make>
  Layout* Find(const Key& font, std::string_view text, Make&& make) {
    for (Entry& entry : entries_) {
      if (entry.used != 0 && entry.font == font && entry.text == text) {
        entry.used = ++uses_;
        return &entry.layout;
      }
    }
    Entry* slot = nullptr;
    if (entries_.size() < kCapacity) {
      if (entries_.capacity() < kCapacity) entries_.reserve(kCapacity);  // never moved once kept
      slot = &entries_.emplace_back();
    } else {
      slot = &*std::min_element(entries_.begin(), entries_.end(),
                                [](const Entry& a, const Entry& b) { return a.used < b.used; });
    }
    if (!make(slot->layout)) {
      slot->used = 0;  // free, and found first when a slot is wanted
      return nullptr;
    }
    slot->font = font;
    slot->text.assign(text);
    slot->used = ++uses_;
    return &slot->layout;
  }

 private:
  struct Entry {
    Font font{};
    std::string text;
    std::uint64_t used = 0;  // when last found; 0: free
    Layout layout{};
  };
  std::vector<Entry> entries_;
  std::uint64_t uses_ = 0;
};

}  // namespace platform
