#pragma once

namespace platform {

// The editor: a window of controls addressed by tag. Its drawing and controls arrive with the editor.
class IGraphics {
 public:
  virtual ~IGraphics() = default;
};

}  // namespace platform
