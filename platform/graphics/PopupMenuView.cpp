/*
 * Lays out and draws an open popup menu inside the editor. Open measures the title and every item
 * and splits the items into as many columns as the editor's height requires. It places the menu
 * below the anchor, or wherever it stays inside the editor, and keeps one rectangle and one
 * shortened text per item, which Draw and the hit tests only read. ItemEnabled, MoveHighlight and
 * Draw ask the menu itself, so the menu is used until Close, which empties all state so that
 * IsOpen turns false.
 */
#include "platform/graphics/PopupMenuView.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/IGraphics.h"

namespace platform {

namespace {

// A title counts only if it has a character other than space or tab; otherwise no title row is
// laid out.
bool HasVisibleText(const std::string& text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c != ' ' && c != '\t'; });
}

constexpr std::string_view kEllipsis = "\u2026";

// The text as it fits the width: whole when it does, otherwise its longest beginning of whole UTF-8 characters
// (without blanks at its end) that fits with an ellipsis after it; empty when not even the ellipsis fits.
std::string FitToWidth(const IGraphics& editor, const TextStyle& style, const std::string& text, float width) {
  if (editor.MeasureText(style, text).W() <= width) return text;
  // A byte of the form 10xxxxxx continues a character, so only the other positions, plus the end,
  // are recorded: for "añb" (bytes 61 C3 B1 62) ends is {1, 3, 4}.
  std::vector<std::size_t> ends;  // where each character ends
  for (std::size_t i = 1; i <= text.size(); ++i) {
    if (i == text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ends.push_back(i);
  }
  if (ends.empty()) return text;
  const auto shortened = [&](std::size_t characters) {
    // shortened(n) keeps the first n characters, so shortened(0) is the ellipsis alone.
    std::string kept = text.substr(0, characters == 0 ? 0 : ends[characters - 1]);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t')) kept.pop_back();
    return kept.append(kEllipsis);
  };
  const auto fits = [&](std::size_t characters) {
    return editor.MeasureText(style, shortened(characters)).W() <= width;
  };
  // The widths grow with the characters kept: the most that fit, by halving.
  std::size_t low = 0;
  // The top of the search is one below all characters, because keeping all of them is the whole
  // text.
  std::size_t high = ends.size() - 1;  // the whole text does not fit
  while (low < high) {
    // Rounding the middle up makes low move on whenever middle fits, so the loop always ends.
    const std::size_t middle = (low + high + 1) / 2;
    if (fits(middle)) {
      low = middle;
    } else {
      high = middle - 1;
    }
  }
  // A low above 0 was proven to fit during the search; at 0 only the ellipsis alone is left to
  // try.
  return low > 0 || fits(0) ? shortened(low) : std::string();
}

}  // namespace

void PopupMenuView::Open(IPopupMenu& menu, IControl* owner, int valIdx, const IRECT& anchor, const IGraphics& editor,
                         const PopupMenuStyle& style) {
  menu_ = &menu;
  owner_ = owner;
  valIdx_ = valIdx;
  highlighted_ = -1;
  items_.clear();

  const int count = menu.NItems();
  const float editorW = static_cast<float>(editor.Width());
  const float editorH = static_cast<float>(editor.Height());
  const float pad = style.padding;
  const float rowH = style.itemHeight;
  const bool titled = HasVisibleText(menu.Title());
  const float titleH = titled ? rowH : 0.0f;

  float textW = titled ? editor.MeasureText(style.text, menu.Title()).W() : 0.0f;
  for (int i = 0; i < count; ++i) textW = std::max(textW, editor.MeasureText(style.text, menu.GetItem(i)->text).W());
  // One column's wanted width is the widest text with the check column at its left and padding on
  // both sides, rounded up to a whole unit.
  const float widestW = std::ceil(style.checkWidth + textW + 2.0f * pad);

  // As many rows as fit the editor's height; the rest go into further columns.
  const int fitting = static_cast<int>(std::floor((editorH - 2.0f * pad - titleH) / rowH));
  // Example: editor height 300, padding 4, rows 20 high, no title: fitting is floor(292 / 20) =
  // 14, and 30 items give perColumn 14, columns 3 and rows 14. When not even one row fits,
  // perColumn is still 1.
  const int perColumn = std::max(1, std::min(count, fitting));
  // With no items there is still one column, and the menu is only its padding and title.
  const int columns = count == 0 ? 1 : (count + perColumn - 1) / perColumn;
  const int rows = count == 0 ? 0 : std::min(count, perColumn);
  // The columns share the editor's width at most; texts too wide for them are shortened.
  const float columnW =
      std::max(0.0f, std::min(widestW, std::floor((editorW - 2.0f * pad) / static_cast<float>(columns))));
  const float width = static_cast<float>(columns) * columnW + 2.0f * pad;
  const float height = titleH + static_cast<float>(rows) * rowH + 2.0f * pad;

  float x = anchor.L;
  float y = anchor.B;
  // The menu goes above the anchor only if that keeps it inside; otherwise it is pushed up to end
  // at the editor's bottom.
  if (y + height > editorH) y = anchor.T - height >= 0.0f ? anchor.T - height : editorH - height;
  if (x + width > editorW) x = editorW - width;
  // Clamping last keeps the top-left corner inside the editor when the menu is larger than it.
  x = std::max(0.0f, x);
  y = std::max(0.0f, y);
  bounds_ = {x, y, x + width, y + height};
  titleBounds_ = titled ? IRECT{x + pad, y + pad, x + width - pad, y + pad + titleH} : IRECT{};
  // The title is drawn shifted right by checkWidth, so its room is that much less than the inner
  // width.
  title_ = titled ? FitToWidth(editor, style.text, menu.Title(), width - 2.0f * pad - style.checkWidth) : std::string();
  texts_.clear();
  texts_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    texts_.push_back(FitToWidth(editor, style.text, menu.GetItem(i)->text, columnW - style.checkWidth - 2.0f * pad));
  }

  const float top = y + pad + titleH;
  items_.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Items fill each column top to bottom before the next: with perColumn 14, item 15 lands in
    // column 1, row 1.
    const float left = x + pad + static_cast<float>(i / perColumn) * columnW;
    const float rowTop = top + static_cast<float>(i % perColumn) * rowH;
    items_.push_back({left, rowTop, left + columnW, rowTop + rowH});
  }
}

void PopupMenuView::Close() {
  menu_ = nullptr;
  owner_ = nullptr;
  items_.clear();
  texts_.clear();
  title_.clear();
  highlighted_ = -1;
  bounds_ = {};
  titleBounds_ = {};
}

IRECT PopupMenuView::ItemBounds(int index) const {
  if (index < 0 || index >= static_cast<int>(items_.size())) return {};
  return items_[static_cast<std::size_t>(index)];
}

int PopupMenuView::ItemAt(float x, float y) const {
  for (std::size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].Contains(x, y)) return static_cast<int>(i);
  }
  return -1;
}

bool PopupMenuView::ItemEnabled(int index) const {
  const IPopupMenu::Item* item = menu_ != nullptr ? menu_->GetItem(index) : nullptr;
  return item != nullptr && item->Enabled();
}

void PopupMenuView::MoveHighlight(int step) {
  const int count = static_cast<int>(items_.size());
  if (count == 0) return;
  // Each try moves one step, so count tries visit every item; when none is enabled, the highlight
  // stays where it was.
  int index = highlighted_;
  for (int tries = 0; tries < count; ++tries) {
    if (index < 0) {
      // From no highlight, the first try lands on the first or last item itself instead of
      // stepping past it.
      index = step > 0 ? 0 : count - 1;
    } else {
      // Adding count keeps the remainder non-negative for step -1: from item 0 of 3, (0 - 1 + 3) %
      // 3 = 2.
      index = (index + step + count) % count;
    }
    if (ItemEnabled(index)) {
      highlighted_ = index;
      return;
    }
  }
}

void PopupMenuView::Draw(IDrawContext& context, const PopupMenuStyle& style) const {
  if (menu_ == nullptr) return;
  // The shadow is drawn first, offset by 2, so the background covers it except along the right and
  // bottom edges.
  context.FillRect(style.shadow, bounds_.Translated(2.0f, 2.0f));
  context.FillRect(style.background, bounds_);
  context.DrawRect(style.frame, bounds_, 1.0f);
  if (!titleBounds_.Empty()) {
    TextStyle title = style.text;
    title.color = style.disabledText;
    context.DrawText(title, title_, titleBounds_.Translated(style.checkWidth, 0.0f));
  }
  for (std::size_t i = 0; i < items_.size(); ++i) {
    const IPopupMenu::Item* item = menu_->GetItem(static_cast<int>(i));
    if (item == nullptr) continue;
    const IRECT& r = items_[i];
    // A disabled item is never drawn lit, even when SetHighlighted put the highlight on it.
    const bool lit = static_cast<int>(i) == highlighted_ && item->Enabled();
    TextStyle text = style.text;
    if (lit) {
      context.FillRect(style.highlight, r);
      text.color = style.highlightedText;
    } else if (!item->Enabled()) {
      text.color = style.disabledText;
    }
    if (item->Checked()) {
      // A tick drawn with two strokes, so it does not depend on the font having the glyph.
      const float cx = r.L + 0.5f * style.checkWidth;
      const float cy = r.MH();
      const float s = 0.22f * style.checkWidth;
      // The first stroke runs from left of centre down to the tick's lowest point, the second from
      // there up to the right.
      context.DrawLine(text.color, cx - s, cy, cx - 0.3f * s, cy + 0.7f * s, 1.5f);
      context.DrawLine(text.color, cx - 0.3f * s, cy + 0.7f * s, cx + s, cy - 0.8f * s, 1.5f);
    }
    context.DrawText(text, texts_[i], IRECT{r.L + style.checkWidth, r.T, r.R - style.padding, r.B});
  }
}

}  // namespace platform
