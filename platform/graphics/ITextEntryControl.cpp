/*
 * Implements the single-line text entry and the UTF-8 conversions it needs. The text is held as
 * code points, with a caret and an anchor whose span is the selection. Open resets the state,
 * inserts the initial text and selects it. HandleKey edits the text, or reports Commit or Cancel
 * for its caller to act on. DrawControl measures the caret offsets once per text change and caches
 * them in drawnOffsets_, and PlaceCaretAt reuses them to map a click to a caret position. Changed
 * drops that cache so any edit forces a new measurement.
 */
#include "platform/graphics/ITextEntryControl.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/IGraphics.h"

namespace platform {

namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr float kInnerPadding = 3.0f;

// Code points above 0xFFFF take a surrogate pair in UTF-16, which is the unit kMaxLength is
// counted in.
int Utf16Units(char32_t c) { return c > 0xFFFF ? 2 : 1; }

// These are the C0 controls, DEL and the C1 controls; they are filtered so pasted tabs or newlines
// never enter the single line.
bool IsControlCharacter(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

int LowerAscii(int vk) { return vk >= 'A' && vk <= 'Z' ? vk - 'A' + 'a' : vk; }

}  // namespace

// Never fails: each bad lead byte, truncated or malformed sequence, overlong form, surrogate or
// value above U+10FFFF yields one U+FFFD. The byte count is an upper bound on the code points,
// hence the reserve.
std::u32string DecodeUtf8(std::string_view utf8) {
  std::u32string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1, c = lead & 0x1Fu, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2, c = lead & 0x0Fu, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3, c = lead & 0x07u, least = 0x10000;
    } else {
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = i + 1;
    bool valid = true;
    for (int k = 0; k < extra; ++k, ++j) {
      if (j >= utf8.size() || (static_cast<unsigned char>(utf8[j]) & 0xC0) != 0x80) {
        valid = false;
        break;
      }
      c = (c << 6) | (static_cast<unsigned char>(utf8[j]) & 0x3Fu);
    }
    // The least value rejects overlong forms: C0 80 decodes to 0, below 0x80, and becomes U+FFFD.
    if (!valid || c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
      // One replacement for the bytes that formed the broken sequence.
      out.push_back(kReplacement);
      // A bad continuation leaves j on the offending byte, which is then read as a new start, so
      // E2 41 gives U+FFFD then 'A'; a complete but out-of-range sequence is skipped whole.
      i = valid ? j : std::max(j, i + 1);
      continue;
    }
    out.push_back(c);
    i = j;
  }
  return out;
}

std::string EncodeUtf8(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t c : text) {
    // The encoder replaces the same values the decoder rejects, so its output always decodes back
    // unchanged.
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = kReplacement;
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

void ITextEntryControl::Open(IControl& owner, const IRECT& bounds, const TextStyle& style, std::string_view initialText,
                             int valIdx) {
  owner_ = &owner;
  valIdx_ = valIdx;
  style_ = style;
  // The text is cleared before InsertText so the initial text is filtered and cut to kMaxLength
  // like typed text.
  text_.clear();
  caret_ = anchor_ = 0;
  open_ = true;
  SetBounds(bounds);
  InsertText(initialText);
  SelectAll();
}

void ITextEntryControl::Close() {
  open_ = false;
  owner_ = nullptr;
  text_.clear();
  caret_ = anchor_ = 0;
  drawnOffsets_.clear();
}

std::string ITextEntryControl::Text() const { return EncodeUtf8(text_); }

int ITextEntryControl::Utf16Length() const {
  int units = 0;
  for (char32_t c : text_) units += Utf16Units(c);
  return units;
}

int ITextEntryControl::SelectionStart() const { return std::min(caret_, anchor_); }
int ITextEntryControl::SelectionEnd() const { return std::max(caret_, anchor_); }

void ITextEntryControl::SelectAll() {
  anchor_ = 0;
  caret_ = static_cast<int>(text_.size());
  SetDirty(true);
}

// Only content changes drop the cached offsets; caret moves just mark the control dirty because
// the offsets stay valid.
void ITextEntryControl::Changed() {
  drawnOffsets_.clear();
  SetDirty(true);
}

void ITextEntryControl::EraseSelection() {
  if (!HasSelection()) return;
  const int start = SelectionStart();
  text_.erase(static_cast<std::size_t>(start), static_cast<std::size_t>(SelectionEnd() - start));
  caret_ = anchor_ = start;
  Changed();
}

void ITextEntryControl::InsertText(std::string_view utf8) {
  EraseSelection();
  // The room is measured after the selection is erased, since that text is being replaced.
  int room = kMaxLength - Utf16Length();
  std::u32string add;
  for (char32_t c : DecodeUtf8(utf8)) {
    if (IsControlCharacter(c)) continue;
    // Insertion stops at the first character that does not fit: with one unit left, an astral
    // character ends it and later characters are dropped even if they would fit.
    if (Utf16Units(c) > room) break;
    room -= Utf16Units(c);
    add.push_back(c);
  }
  if (add.empty()) return;
  text_.insert(static_cast<std::size_t>(caret_), add);
  caret_ += static_cast<int>(add.size());
  anchor_ = caret_;
  Changed();
}

ITextEntryControl::KeyResult ITextEntryControl::HandleKey(const IKeyPress& key) {
  const int length = static_cast<int>(text_.size());
  // Clamping keeps Left at position 0 in place; extend leaves the anchor, so shift grows the
  // selection.
  auto moveTo = [&](int position, bool extend) {
    caret_ = std::clamp(position, 0, length);
    if (!extend) anchor_ = caret_;
    SetDirty(true);
  };
  const bool shortcut = key.ctrl && !key.alt;  // ctrl with alt is AltGr, which types
  if (key.TypesText() && !shortcut) {
    InsertText(key.utf8);
    return KeyResult::Used;
  }
  switch (key.vk) {
    case kVK_RETURN:
      return KeyResult::Commit;
    case kVK_ESCAPE:
      return KeyResult::Cancel;
    case kVK_BACK:
      if (HasSelection()) {
        EraseSelection();
      } else if (caret_ > 0) {
        text_.erase(static_cast<std::size_t>(caret_ - 1), 1);
        caret_ = anchor_ = caret_ - 1;
        Changed();
      }
      return KeyResult::Used;
    case kVK_DELETE:
      if (HasSelection()) {
        EraseSelection();
      } else if (caret_ < length) {
        text_.erase(static_cast<std::size_t>(caret_), 1);
        Changed();
      }
      return KeyResult::Used;
    case kVK_HOME:
      moveTo(0, key.shift);
      return KeyResult::Used;
    case kVK_END:
      moveTo(length, key.shift);
      return KeyResult::Used;
    case kVK_LEFT:
      // Left without shift collapses a selection to its start instead of moving one further.
      if (HasSelection() && !key.shift) {
        moveTo(SelectionStart(), false);
      } else {
        moveTo(caret_ - 1, key.shift);
      }
      return KeyResult::Used;
    case kVK_RIGHT:
      if (HasSelection() && !key.shift) {
        moveTo(SelectionEnd(), false);
      } else {
        moveTo(caret_ + 1, key.shift);
      }
      return KeyResult::Used;
    default:
      break;
  }
  // Shortcuts copy to and paste from clipboard_. Every key that is not Enter or Escape, used or
  // not, is reported Used.
  if (shortcut) {
    const int letter = LowerAscii(key.vk);
    const auto start = static_cast<std::size_t>(SelectionStart());
    const auto count = static_cast<std::size_t>(SelectionEnd() - SelectionStart());
    if (letter == 'a') {
      SelectAll();
    } else if (letter == 'c' && HasSelection()) {
      clipboard_ = text_.substr(start, count);
    } else if (letter == 'x' && HasSelection()) {
      clipboard_ = text_.substr(start, count);
      EraseSelection();
    } else if (letter == 'v') {
      // Pasting goes through InsertText, so the pasted text replaces the selection and is filtered
      // and limited like typing.
      InsertText(EncodeUtf8(clipboard_));
    }
  }
  return KeyResult::Used;
}

float ITextEntryControl::TextLeft(float textWidth) const {
  const IRECT& b = Bounds();
  switch (style_.align) {
    case HorizontalAlign::Near:
      return b.L + kInnerPadding;
    case HorizontalAlign::Far:
      return b.R - kInnerPadding - textWidth;
    case HorizontalAlign::Center:
      break;
  }
  // Centred text never starts left of the padding: in a box from 0 to 100, text 120 wide gives
  // max(3, 50 − 60) = 3, so it overflows to the right.
  return std::max(b.L + kInnerPadding, b.MW() - 0.5f * textWidth);
}

// offsets[i] is the width of the first i code points, each prefix measured whole. Without a
// context or a measurer, each character is estimated at half the font size.
std::vector<float> ITextEntryControl::CaretOffsets(IDrawContext* context) const {
  std::vector<float> offsets;
  offsets.reserve(text_.size() + 1);
  offsets.push_back(0.0f);
  for (std::size_t i = 1; i <= text_.size(); ++i) {
    const std::string prefix = EncodeUtf8(std::u32string_view(text_).substr(0, i));
    const IRECT size = context != nullptr   ? context->MeasureText(style_, prefix)
                       : GetUI() != nullptr ? GetUI()->MeasureText(style_, prefix)
                                            : IRECT{0.0f, 0.0f, 0.5f * style_.size * static_cast<float>(i), 0.0f};
    offsets.push_back(size.W());
  }
  return offsets;
}

void ITextEntryControl::PlaceCaretAt(float x, bool extend) {
  std::vector<float> offsets = drawnOffsets_;
  float left = drawnTextLeft_;
  // The cache is used only when it matches the current text; otherwise the offsets are measured
  // again and the left edge is recomputed.
  if (offsets.size() != text_.size() + 1) {
    offsets = CaretOffsets(nullptr);
    left = TextLeft(offsets.back());
  }
  int best = 0;
  for (std::size_t i = 1; i < offsets.size(); ++i) {
    // A strict comparison keeps the earlier boundary on a tie, so a click exactly midway lands
    // before the character.
    if (std::fabs(left + offsets[i] - x) < std::fabs(left + offsets[static_cast<std::size_t>(best)] - x)) {
      best = static_cast<int>(i);
    }
  }
  caret_ = best;
  if (!extend) anchor_ = caret_;
  SetDirty(true);
}

void ITextEntryControl::DrawControl(IDrawContext& context) {
  if (!open_) return;
  const IRECT& b = Bounds();
  context.FillRect(style_.entryBackground, b);
  // The cache size mismatches after Changed cleared it, so measuring happens only once per edit.
  if (drawnOffsets_.size() != text_.size() + 1) drawnOffsets_ = CaretOffsets(&context);
  const float width = drawnOffsets_.back();
  drawnTextLeft_ = TextLeft(width);
  const float left = drawnTextLeft_;

  context.PushClip(b);
  if (HasSelection()) {
    const IColor selection{255, 173, 205, 245};
    context.FillRect(selection, {left + drawnOffsets_[static_cast<std::size_t>(SelectionStart())], b.T + 2.0f,
                                 left + drawnOffsets_[static_cast<std::size_t>(SelectionEnd())], b.B - 2.0f});
  }
  TextStyle text = style_;
  text.color = style_.entryText;
  text.align = HorizontalAlign::Near;
  // The rectangle is widened to the text's width so DrawText does not cut the text itself; the
  // pushed clip still bounds it. Near alignment is used because TextLeft has already applied the
  // style's alignment.
  context.DrawText(text, EncodeUtf8(text_), {left, b.T, std::max(b.R, left + width + 1.0f), b.B});
  const float caretX = left + drawnOffsets_[static_cast<std::size_t>(caret_)];
  // The caret is 1.2 times the font size tall but stays 2 units inside the top and bottom edges.
  const float half = 0.5f * std::min(b.H() - 4.0f, style_.size * 1.2f);
  context.DrawLine(style_.entryText, caretX, b.MH() - half, caretX, b.MH() + half, 1.0f);
  context.PopClip();
}

}  // namespace platform
