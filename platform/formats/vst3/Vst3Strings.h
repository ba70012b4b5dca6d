#pragma once

#include <cstddef>
#include <string>

#include "platform/formats/vst3/Vst3Abi.h"

namespace platform::vst3 {

namespace strings_detail {

constexpr char32_t kReplacement = 0xFFFD;

// Decodes one UTF-8 character at text[i]; advances i past it.
inline char32_t DecodeUtf8(const unsigned char* text, std::size_t& i) {
  const unsigned char lead = text[i++];
  if (lead < 0x80) return lead;
  int extra = 0;
  char32_t code = 0;
  if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    code = lead & 0x1Fu;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    code = lead & 0x0Fu;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    code = lead & 0x07u;
  } else {
    return kReplacement;
  }
  for (int k = 0; k < extra; ++k) {
    if ((text[i] & 0xC0) != 0x80) return kReplacement;  // stops at the terminator too
    code = (code << 6) | (text[i++] & 0x3Fu);
  }
  static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
  if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
  return code;
}

inline void AppendUtf8(std::string& out, char32_t code) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

}  // namespace strings_detail

// Copies UTF-8 text into a fixed field of 16-bit characters (UTF-16), cut to fit whole characters and always
// terminated. Malformed bytes become U+FFFD.
inline void CopyUtf8ToUtf16(const char* text, char16* out, std::size_t capacity) {
  using namespace strings_detail;
  if (capacity == 0) return;
  std::size_t written = 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
  for (std::size_t i = 0; bytes[i] != 0;) {
    const char32_t code = DecodeUtf8(bytes, i);
    const std::size_t units = code >= 0x10000 ? 2 : 1;
    if (written + units + 1 > capacity) break;
    if (units == 2) {
      out[written++] = static_cast<char16>(0xD800 + ((code - 0x10000) >> 10));
      out[written++] = static_cast<char16>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out[written++] = static_cast<char16>(code);
    }
  }
  out[written] = 0;
}

// UTF-16 text up to its terminator or the capacity, as UTF-8. Unpaired surrogates become U+FFFD.
inline std::string Utf16ToUtf8(const char16* text, std::size_t capacity) {
  using namespace strings_detail;
  std::string out;
  if (text == nullptr) return out;
  for (std::size_t i = 0; i < capacity && text[i] != 0; ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < capacity && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<char32_t>(text[i + 1]) - 0xDC00);
      ++i;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      code = kReplacement;
    }
    AppendUtf8(out, code);
  }
  return out;
}

template <std::size_t N>
void CopyUtf8ToUtf16(const char* text, char16 (&out)[N]) {
  CopyUtf8ToUtf16(text, out, N);
}

// Copies text into a fixed field of 8-bit characters, cut to fit and always terminated.
template <std::size_t N>
void CopyAscii(const char* text, char8 (&out)[N]) {
  std::size_t i = 0;
  for (; text != nullptr && text[i] != '\0' && i + 1 < N; ++i) out[i] = text[i];
  for (; i < N; ++i) out[i] = '\0';
}

}  // namespace platform::vst3
