/*
 * Turns the tool's arguments into Options, then draws a plug-in object's editor without a window
 * and writes it to a PNG. ParseOptions yields the output path, draw scale, parameter settings,
 * meter values and an ordered list of click, drag and key steps. TakeSnapshot applies the settings
 * and gets the plug-in's editor or makes its own. It then stores the meter values and sends them
 * with one timer tick, replays the steps with frames between them, draws into an image surface and
 * writes the file. Bad input is thrown as BadInput; a failed drawing or write returns false with a
 * message in `error`.
 */
#include "tools/oxlen-snapshot/Snapshot.h"

#include <cctype>
#include <cmath>
#include <memory>

#include "platform/graphics/Resources.h"
#include "platform/graphics/drawing/ImageSurface.h"
#include "plugin/Oxlen.h"

namespace snapshot {

// The figures in the --compare paragraph restate the Tolerance defaults: 0.004, 64, 24 over 12 x
// 12, and a moved ratio of 0.25 over 16 x 16 tiles, which is "four times better".
const char* const kUsage =
    "usage: oxlen-snapshot OUT.png [--scale S] [--set INDEX=VALUE]... [--needle L,R] [--readout L,R]\n"
    "                      [--click X,Y]... [--drag X1,Y1,X2,Y2]... [--key NAME]...\n"
    "       oxlen-snapshot --compare EXPECTED.png ACTUAL.png [--difference OUT.png]\n"
    "       oxlen-snapshot --help\n"
    "\n"
    "Draws the editor of a fresh plug-in object, without a window, into OUT.png.\n"
    "\n"
    "  --scale S             draw scale: the image is the editor's size times S (default 1; 2 for high density)\n"
    "  --set INDEX=VALUE     a parameter's value in its own unit, set as the host sets it, before the editor opens\n"
    "  --needle L,R          the two needle meters' positions, 0 to 1\n"
    "  --readout L,R         the two readouts' gain change in dB (-36.9 to 0)\n"
    "                        (both reach the editor through one idle tick, as the engine's meter values do)\n"
    "  --click X,Y           a mouse click at X,Y in layout units of the editor's design size\n"
    "  --drag X1,Y1,X2,Y2    a press at X1,Y1 dragged to X2,Y2 and released there\n"
    "  --key NAME            a key: one character, or Enter, Escape, Tab, Backspace, Delete, Left, Right, Up,\n"
    "                        Down, Home, End, Space\n"
    "\n"
    "Input steps run in the order given, each followed by 0.2 s of frames. Like a host, creating the object\n"
    "applies the user's default preset; point XDG_DATA_HOME at an empty folder for a picture that depends only\n"
    "on the options. Bad input: exit status 2; a failed drawing or file: 1.\n"
    "\n"
    "--compare tells whether two snapshots of one editor (drawn on Linux and on Windows, say) show the same\n"
    "picture, allowing for antialiasing and glyph rendering: at most 0.4% of the pixels may differ by more than\n"
    "64 levels in a channel, no channel's mean difference over any 12 x 12 pixels may exceed 24 levels, and no\n"
    "16 x 16 pixels may match more than four times better moved by one pixel. It prints the figures, writes the\n"
    "differences (grey, red where a square or tile fails) with --difference, and exits with status 0 when the\n"
    "pictures are the same, 1 when not.\n";

namespace {

using tool_cli::ParseNumber;

// count numbers separated by commas.
std::vector<double> ParseNumbers(const std::string& text, std::size_t count, const std::string& option) {
  // Every piece between commas is parsed, including empty ones. With count 2, "3,4" gives {3, 4},
  // while "3" gives one number and throws BadInput.
  std::vector<double> numbers;
  std::size_t start = 0;
  while (true) {
    const std::size_t comma = text.find(',', start);
    numbers.push_back(ParseNumber(text.substr(start, comma - start), option));
    // The last piece has no comma after it, so its substring runs to the end of the text.
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (numbers.size() != count) {
    throw BadInput(option + " takes " + std::to_string(count) + " numbers separated by commas");
  }
  return numbers;
}

// The steps hold float coordinates in layout units, so the parsed doubles are narrowed here.
float LayoutCoordinate(double value) { return static_cast<float>(value); }

}  // namespace

// Named keys match exactly and with case. Any other name must be a single printable ASCII
// character from 0x21 to 0x7E, so a space has to be given as "Space".
platform::IKeyPress KeyNamed(const std::string& name) {
  struct Named {
    const char* name;
    int vk;
    const char* utf8;
  };
  static const Named kKeys[] = {
      {"Enter", platform::kVK_RETURN, "\r"},
      {"Return", platform::kVK_RETURN, "\r"},
      {"Escape", platform::kVK_ESCAPE, ""},
      {"Tab", platform::kVK_TAB, "\t"},
      {"Backspace", platform::kVK_BACK, ""},
      {"Delete", platform::kVK_DELETE, ""},
      {"Left", platform::kVK_LEFT, ""},
      {"Right", platform::kVK_RIGHT, ""},
      {"Up", platform::kVK_UP, ""},
      {"Down", platform::kVK_DOWN, ""},
      {"Home", platform::kVK_HOME, ""},
      {"End", platform::kVK_END, ""},
      {"Space", ' ', " "},
  };
  platform::IKeyPress key;
  for (const Named& named : kKeys) {
    if (name == named.name) {
      key.vk = named.vk;
      key.utf8 = named.utf8;
      return key;
    }
  }
  // Names of any other length give 0, which fails the range check below.
  const auto c = name.size() == 1 ? static_cast<unsigned char>(name[0]) : 0;
  if (c < 0x21 || c > 0x7E) throw BadInput("--key: no key is named \"" + name + "\"");
  // Letters go by their capital, as key codes do; the text is the character itself.
  key.vk = std::toupper(c);
  // "a" gives the key code 'A' with the text "a".
  key.utf8 = name;
  return key;
}

Options ParseOptions(const std::vector<std::string>& args) {
  Options options;
  const char* const usageLine = "usage: oxlen-snapshot OUT.png [options] (--help for the options)";
  // The callback returns true when it consumed an option and false for one it does not know, which
  // goes back to tool_cli::ReadArguments. The path that ReadArguments returns becomes the output
  // path.
  options.outputPath = tool_cli::ReadArguments(args, usageLine, [&](const std::string& arg, const auto& next) {
    if (arg == "--scale") {
      const double scale = ParseNumber(next(), arg);
      // The test is written negated so that a NaN also fails.
      if (!(scale >= 0.25 && scale <= 8.0)) throw BadInput("--scale: the scale must be from 0.25 to 8");
      options.scale = static_cast<float>(scale);
    } else if (arg == "--set") {
      const tool_cli::ParamSetting setting = tool_cli::ParseSetting(next(), arg);
      options.settings.emplace_back(setting.index, setting.value);
    } else if (arg == "--needle" || arg == "--readout") {
      const std::vector<double> values = ParseNumbers(next(), 2, arg);
      (arg == "--needle" ? options.needle : options.readout) = std::array<double, 2>{values[0], values[1]};
    } else if (arg == "--click") {
      const std::vector<double> at = ParseNumbers(next(), 2, arg);
      InputStep step;
      step.kind = InputStep::Kind::Click;
      // A click sets both ends to one point, so the key position taken from x2 and y2 later is the
      // click point.
      step.x1 = step.x2 = LayoutCoordinate(at[0]);
      step.y1 = step.y2 = LayoutCoordinate(at[1]);
      options.steps.push_back(step);
    } else if (arg == "--drag") {
      const std::vector<double> at = ParseNumbers(next(), 4, arg);
      InputStep step;
      step.kind = InputStep::Kind::Drag;
      step.x1 = LayoutCoordinate(at[0]);
      step.y1 = LayoutCoordinate(at[1]);
      step.x2 = LayoutCoordinate(at[2]);
      step.y2 = LayoutCoordinate(at[3]);
      options.steps.push_back(step);
    } else if (arg == "--key") {
      InputStep step;
      step.kind = InputStep::Kind::Key;
      step.key = KeyNamed(next());
      options.steps.push_back(step);
    } else {
      return false;
    }
    return true;
  });
  return options;
}

bool TakeSnapshot(oxlen::Oxlen& plugin, const Options& options, std::string& error) {
  // Every index is checked before any value is set, so a bad index throws before the plug-in
  // changes.
  for (const auto& [index, value] : options.settings) {
    if (plugin.ParamAt(index) == nullptr) throw BadInput("--set: no parameter has index " + std::to_string(index));
  }
  for (const auto& [index, value] : options.settings) plugin.SetParameterValueFromHost(index, value);

  // When the plug-in gives no editor, a standalone one of the editor's size is made and owned
  // here.
  platform::IGraphics* editor = plugin.OpenEditor();
  std::unique_ptr<platform::IGraphics> ownEditor;
  if (editor == nullptr) {
    ownEditor = std::make_unique<platform::IGraphics>(plugin.EditorWidth(), plugin.EditorHeight());
    editor = ownEditor.get();
  }
  // Resources are released in both cases, but CloseEditor is called only for an editor the plug-in
  // opened.
  const auto close = [&] {
    platform::ReleaseEditorResources(*editor);
    if (!ownEditor) plugin.CloseEditor();
  };
  // The layout size stays the same; only the draw scale changes.
  editor->ResizeEditor(editor->Width(), editor->Height(), options.scale);

  // The engine's meter values, then the idle tick that sends them to the meters.
  const auto needles = plugin.MeterNeedleValues();
  const auto readouts = plugin.MeterReadoutValues();
  // At most two channels are written, and only as many as the plug-in exposes.
  for (std::size_t channel = 0; channel < 2; ++channel) {
    if (options.needle && channel < needles.size()) needles[channel].store((*options.needle)[channel]);
    if (options.readout && channel < readouts.size()) readouts[channel].store((*options.readout)[channel]);
  }
  // The tick sends the stored values to the meters before any input or frame.
  plugin.Timer().Tick();

  const platform::IMouseMod mod;
  // Keys go to the end point of the last click or drag, or to (0, 0) before any.
  float lastX = 0.0f;
  float lastY = 0.0f;
  for (const InputStep& step : options.steps) {
    switch (step.kind) {
      case InputStep::Kind::Click:
        editor->OnMouseDown(step.x1, step.y1, mod);
        editor->OnMouseUp(step.x1, step.y1, mod);
        break;
      case InputStep::Kind::Drag: {
        // In ten moves, a frame apart, as a window delivers a drag.
        constexpr int kMoves = 10;
        editor->OnMouseDown(step.x1, step.y1, mod);
        float x = step.x1;
        float y = step.y1;
        for (int move = 1; move <= kMoves; ++move) {
          // t runs from 0.1 to 1, so the last move lands exactly on the end point. A drag from 0
          // to 100 moves to 10, 20 and so on up to 100, with a delta of 10 each time.
          const float t = static_cast<float>(move) / kMoves;
          const float nextX = step.x1 + (step.x2 - step.x1) * t;
          const float nextY = step.y1 + (step.y2 - step.y1) * t;
          editor->OnMouseDrag(nextX, nextY, nextX - x, nextY - y, mod);
          editor->OnFrame(kFrameSeconds);
          x = nextX;
          y = nextY;
        }
        editor->OnMouseUp(step.x2, step.y2, mod);
        break;
      }
      case InputStep::Kind::Key:
        editor->OnKeyDown(lastX, lastY, step.key);
        break;
    }
    if (step.kind != InputStep::Kind::Key) {
      lastX = step.x2;
      lastY = step.y2;
    }
    for (int frame = 0; frame < kFramesAfterStep; ++frame) editor->OnFrame(kFrameSeconds);
  }
  // One more frame after the last step, or the only frame when there are no steps, before drawing.
  editor->OnFrame(kFrameSeconds);

  const auto surface = platform::ImageSurface::Create(editor->Width(), editor->Height(), options.scale);
  if (!surface) {
    error = "cannot draw an editor of " + std::to_string(editor->Width()) + " x " + std::to_string(editor->Height());
    // The editor is closed on this path too before returning.
    close();
    return false;
  }
  // The whole editor is drawn in layout units; the surface's scale gives the image size.
  surface->DrawEditor(*editor, {0.0f, 0.0f, static_cast<float>(editor->Width()), static_cast<float>(editor->Height())});
  // The editor is closed once drawing is done, before the file is written, so a write failure
  // leaves nothing open.
  close();
  if (!surface->WritePng(options.outputPath)) {
    error = "cannot write " + options.outputPath;
    return false;
  }
  return true;
}

}  // namespace snapshot
