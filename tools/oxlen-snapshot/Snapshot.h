#pragma once

// oxlen-snapshot: the editor of one plug-in object drawn headless into a PNG file, after host settings, meter
// values and input as given. The options are parsed and run here, so that tests can drive the same steps with
// an editor of their own.

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/IGraphics.h"
#include "tools/CommandLine.h"

namespace oxlen {
class Oxlen;
}

namespace snapshot {

extern const char* const kUsage;

using tool_cli::BadInput;

// One input step, in layout units, delivered as a window would.
struct InputStep {
  enum class Kind { Click, Drag, Key };
  Kind kind = Kind::Click;
  float x1 = 0.0f;
  float y1 = 0.0f;
  float x2 = 0.0f;
  float y2 = 0.0f;
  platform::IKeyPress key;
};

struct Options {
  std::string outputPath;
  float scale = 1.0f;
  std::vector<std::pair<int, double>> settings;  // parameter index, value in its unit; in the order given
  std::optional<std::array<double, 2>> needle;   // left, right: 0 to 1
  std::optional<std::array<double, 2>> readout;  // left, right: dB
  std::vector<InputStep> steps;                  // in the order given
};

// The arguments after the program's name. Throws BadInput.
Options ParseOptions(const std::vector<std::string>& args);

// The key of a --key NAME: a single character, or Enter, Escape, Tab, Backspace, Delete, Left, Right, Up, Down,
// Home, End, Space. Throws BadInput.
platform::IKeyPress KeyNamed(const std::string& name);

// The frame time between input steps, and the frames run after each (long enough for a click's animation).
inline constexpr double kFrameSeconds = 1.0 / 60.0;
inline constexpr int kFramesAfterStep = 12;

// Sets the values as host changes, opens the plug-in's editor (an empty one of the configured size when the
// plug-in makes none), sends the meter values through one idle tick, runs the input steps, draws the editor at
// the scale and writes the PNG file. The editor is closed again. Throws BadInput for a parameter index the
// plug-in does not have; false with a message in error when the drawing or the file fails.
bool TakeSnapshot(oxlen::Oxlen& plugin, const Options& options, std::string& error);

}  // namespace snapshot
