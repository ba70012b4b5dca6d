#pragma once

#include <cstddef>
#include <string>

#include "platform/formats/vst3/Vst3Abi.h"

namespace platform::vst3 {

// Copies UTF-8 text into a fixed field of 16-bit characters (UTF-16), cut to fit whole characters and always
// terminated. Malformed bytes become U+FFFD.
void CopyUtf8ToUtf16(const char* text, char16* out, std::size_t capacity);

template <std::size_t N>
void CopyUtf8ToUtf16(const char* text, char16 (&out)[N]) {
  CopyUtf8ToUtf16(text, out, N);
}

// UTF-16 text up to its terminator or the capacity, as UTF-8. Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const char16* text, std::size_t capacity);

// Copies text into a fixed field of 8-bit characters, cut to fit and always terminated.
template <std::size_t N>
void CopyAscii(const char* text, char8 (&out)[N]) {
  std::size_t i = 0;
  for (; text != nullptr && text[i] != '\0' && i + 1 < N; ++i) out[i] = text[i];
  for (; i < N; ++i) out[i] = '\0';
}

}  // namespace platform::vst3
