#pragma once

#include <string>

namespace platform {

// Modifier keys and buttons of a pointer event.
struct IMouseMod {
  bool left = true;
  bool right = false;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
};

// A key as a window delivers it: a virtual key code (kVK_* below, or the character for printable keys) and the
// UTF-8 text it types, if any. Some characters share their code with an editing key ('.' and kVK_DELETE are
// both 0x2E): a key that types printable text is that text, whatever its code.
struct IKeyPress {
  int vk = 0;
  std::string utf8;
  bool shift = false;
  bool ctrl = false;
  bool alt = false;

  // Whether the key types printable text (anything but control characters).
  bool TypesText() const {
    for (char c : utf8) {
      const auto byte = static_cast<unsigned char>(c);
      if (byte >= 0x20 && byte != 0x7F) return true;
    }
    return false;
  }
};

inline constexpr int kVK_BACK = 0x08, kVK_TAB = 0x09, kVK_RETURN = 0x0D, kVK_ESCAPE = 0x1B, kVK_END = 0x23,
                     kVK_HOME = 0x24, kVK_LEFT = 0x25, kVK_UP = 0x26, kVK_RIGHT = 0x27, kVK_DOWN = 0x28,
                     kVK_DELETE = 0x2E;

}  // namespace platform
