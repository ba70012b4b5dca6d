/*
 * Tests the steps of oxlen-snapshot. ParseOptions turns a command line into Options and throws
 * BadInput on bad input; TakeSnapshot then applies parameter settings and meter values to a
 * plug-in, opens its editor, replays the input steps, draws at the requested scale, writes a PNG
 * and closes the editor again. The fixture gives the plug-in a 60 x 40 editor of probe controls
 * that record what they receive into Seen, and reads the written file back through Picture::Decode
 * to check pixels.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/ControlTag.h"
#include "core/ParamIndex.h"
#include "platform/graphics/ResourceCache.h"
#include "platform/graphics/Resources.h"
#include "plugin/MeterQueue.h"
#include "plugin/Oxlen.h"
#include "tools/oxlen-snapshot/Snapshot.h"

// The steps of oxlen-snapshot, with a small editor of the test's own in place of the product's.

namespace snapshot {
namespace {

using platform::IColor;
using platform::IControl;
using platform::IDrawContext;
using platform::IRECT;

TEST(SnapshotOptionsTest, BadCommandLinesAreRefused) {
  // Each line fails for one reason: no output path or two, a scale that is zero, not a number or
  // missing, a --set without '=' or with a negative or fractional index, the wrong count of values
  // for a flag, an unknown or empty key name, or an unknown flag.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"a.png", "b.png"},
      {"a.png", "--scale", "0"},
      {"a.png", "--scale", "x"},
      {"a.png", "--scale"},
      {"a.png", "--set", "5"},
      {"a.png", "--set", "-1=0"},
      {"a.png", "--set", "1.5=0"},
      {"a.png", "--needle", "0.5"},
      {"a.png", "--readout", "1,2,3"},
      {"a.png", "--click", "1,x"},
      {"a.png", "--drag", "1,2,3"},
      {"a.png", "--key", "NoSuchKey"},
      {"a.png", "--key", ""},
      {"a.png", "--bogus"},
  };
  for (const auto& args : bad) {
    std::string line;
    for (const auto& arg : args) line += arg + " ";
    SCOPED_TRACE(line);
    EXPECT_THROW(ParseOptions(args), BadInput);
  }
}

TEST(SnapshotOptionsTest, StepsKeepTheirOrder) {
  // The output path may stand anywhere among the flags; only click, key and drag become steps,
  // kept in command-line order, while scale, set and needle fill their own fields.
  const Options options = ParseOptions({"--click", "10,20", "out.png", "--key", "a", "--drag", "1,2,3.5,4", "--key",
                                        "Enter", "--scale", "2", "--set", "31=50", "--needle", "0.25,1"});
  EXPECT_EQ(options.outputPath, "out.png");
  EXPECT_EQ(options.scale, 2.0f);
  ASSERT_EQ(options.settings.size(), 1u);
  EXPECT_EQ(options.settings[0], (std::pair<int, double>{31, 50.0}));
  ASSERT_TRUE(options.needle);
  EXPECT_EQ((*options.needle)[1], 1.0);
  EXPECT_FALSE(options.readout);
  ASSERT_EQ(options.steps.size(), 4u);
  EXPECT_EQ(options.steps[0].kind, InputStep::Kind::Click);
  EXPECT_EQ(options.steps[0].y1, 20.0f);
  EXPECT_EQ(options.steps[1].kind, InputStep::Kind::Key);
  // A letter key takes its capital as its virtual key code and keeps its typed UTF-8; the name
  // Enter maps to kVK_RETURN.
  EXPECT_EQ(options.steps[1].key.vk, 'A');
  EXPECT_EQ(options.steps[1].key.utf8, "a");
  EXPECT_EQ(options.steps[2].kind, InputStep::Kind::Drag);
  EXPECT_EQ(options.steps[2].x2, 3.5f);
  EXPECT_EQ(options.steps[3].key.vk, platform::kVK_RETURN);
}

// What the test editor's controls were shown.
struct Seen {
  // Each field starts at a value no test sends, so an unchanged field shows that nothing arrived.
  float needle = -1.0f;
  float readout = 1.0f;
  double dryBlend = -1.0;
};

// Fills the part of its bounds given by the last meter value it was sent (0 to 1, or dB over -40 to 0).
class MeterProbe : public IControl {
 public:
  MeterProbe(const IRECT& bounds, float& seen, bool decibels) : seen_(seen), decibels_(decibels) { SetBounds(bounds); }
  void OnControlMessage(int kind, int size, const void* data) override {
    oxlen::MeterMessage message;
    // Only kind 0 messages at least as long as a MeterMessage are read; anything else leaves the
    // last value in place.
    if (kind != 0 || size < static_cast<int>(sizeof message)) return;
    std::memcpy(&message, data, sizeof message);
    seen_ = message.value;
  }
  void DrawControl(IDrawContext& context) override {
    // Decibels map -40 to an empty fill and 0 to a full one, so -20 dB fills half the width.
    const float fraction = decibels_ ? (seen_ + 40.0f) / 40.0f : seen_;
    const IRECT& b = Bounds();
    context.FillRect({255, 255, 0, 0}, {b.L, b.T, b.L + b.W() * fraction, b.B});
  }

 private:
  float& seen_;
  bool decibels_;
};

// Shows its parameter's value.
class ParamProbe : public IControl {
 public:
  // Binding the probe to DryBlend makes the plug-in's value reach it as a normalised value through
  // SetValueFromDelegate.
  ParamProbe(const IRECT& bounds, double& seen) : IControl(oxlen::DryBlend), seen_(seen) { SetBounds(bounds); }
  void SetValueFromDelegate(double normalized) override {
    IControl::SetValueFromDelegate(normalized);
    seen_ = normalized;
  }

 private:
  double& seen_;
};

class SnapshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plugin_.reset(oxlen::CreatePluginInstance({}));
    ASSERT_NE(plugin_, nullptr);
    // The process id and test name keep concurrent runs and different tests from sharing a file.
    path_ = std::filesystem::temp_directory_path() /
            ("oxlen-snapshot-" + std::to_string(::getpid()) + "-" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png");
  }
  void TearDown() override { std::filesystem::remove(path_); }

  void InstallTestEditor() {
    // The editor is 60 x 40 units, so the snapshot at scale 2 is 120 x 80 pixels.
    plugin_->editorFactory = [] { return std::make_unique<platform::IGraphics>(60, 40); };
    plugin_->editorLayout = [this](platform::IGraphics& editor) {
      editor.AddEditorControl(std::make_unique<MeterProbe>(IRECT{0, 0, 60, 10}, seen_.needle, false),
                              oxlen::LeftNeedleMeter);
      editor.AddEditorControl(std::make_unique<MeterProbe>(IRECT{0, 20, 60, 30}, seen_.readout, true),
                              oxlen::LeftReadout);
      editor.AddEditorControl(std::make_unique<ParamProbe>(IRECT{0, 30, 60, 40}, seen_.dryBlend));
      // Its resources are held while it is open, as the layout's pictures and fonts are.
      platform::LoadEditorBitmap(editor, "Frames.png", 2);
    };
  }

  // The written picture.
  std::shared_ptr<platform::Picture> Written() const {
    std::ifstream in(path_, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A missing or undecodable file gives null, which the tests assert against.
    return platform::Picture::Decode(file);
  }

  std::unique_ptr<oxlen::Oxlen> plugin_;
  std::filesystem::path path_;
  Seen seen_;
};

// This is exactly the opaque red the probes fill with, alpha first.
bool Red(std::uint32_t pixel) { return pixel == 0xFFFF0000u; }

TEST_F(SnapshotTest, SettingsAndMeterValuesReachTheEditorAndItIsDrawnAtTheScale) {
  InstallTestEditor();
  Options options =
      ParseOptions({path_.string(), "--scale", "2", "--set", "31=25", "--needle", "0.25,0.75", "--readout", "-20,-30"});
  std::string error;
  ASSERT_TRUE(TakeSnapshot(*plugin_, options, error)) << error;
  EXPECT_FLOAT_EQ(seen_.needle, 0.25f);
  EXPECT_FLOAT_EQ(seen_.readout, -20.0f);
  // The probe receives 25 in normalised form, while the parameter itself holds 25.
  EXPECT_DOUBLE_EQ(seen_.dryBlend, plugin_->ParamAt(oxlen::DryBlend)->ToNormalized(25.0));
  EXPECT_DOUBLE_EQ(plugin_->ParamAt(oxlen::DryBlend)->Value(), 25.0);

  const auto picture = Written();
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(picture->width, 120);
  EXPECT_EQ(picture->height, 80);
  // The needle probe fills a quarter of its 60 units, 30 device pixels at scale 2; the readout probe half.
  EXPECT_TRUE(Red(picture->At(29, 10)));
  // A fill 30 pixels wide covers columns 0 to 29; -20 dB fills 30 of 60 units, which is 60 pixels
  // in the rows the readout covers.
  EXPECT_FALSE(Red(picture->At(31, 10)));
  EXPECT_TRUE(Red(picture->At(59, 50)));
  EXPECT_FALSE(Red(picture->At(61, 50)));

  // Closed again, with its resources.
  EXPECT_EQ(plugin_->Editor(), nullptr);
  // Every editor resource has been released, so no editor is counted as open in the cache.
  EXPECT_EQ(platform::ResourceCache::Shared().OpenEditorCount(), 0);
}

TEST_F(SnapshotTest, WithoutAnEditorOfThePlugInsAnEmptyOneOfTheConfiguredSizeIsDrawn) {
  // With no factory or layout, an empty editor of 899 x 500 units is drawn, and the click still
  // succeeds on it.
  plugin_->editorFactory = nullptr;
  plugin_->editorLayout = nullptr;
  for (const auto& [scale, width, height] : {std::tuple{"1", 899, 500}, {"2", 1798, 1000}}) {
    std::string error;
    ASSERT_TRUE(TakeSnapshot(*plugin_, ParseOptions({path_.string(), "--scale", scale, "--click", "10,10"}), error))
        << error;
    const auto picture = Written();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->width, width);
    EXPECT_EQ(picture->height, height);
  }
}

TEST_F(SnapshotTest, AParameterThePlugInLacksOrAnUnwritableFileFails) {
  InstallTestEditor();
  std::string error;
  // Parameter 44 does not exist, so TakeSnapshot throws before any file is written.
  EXPECT_THROW(TakeSnapshot(*plugin_, ParseOptions({path_.string(), "--set", "44=1"}), error), BadInput);
  EXPECT_FALSE(std::filesystem::exists(path_));
  // A failed write returns false and names the path in the error, and the editor is closed anyway.
  EXPECT_FALSE(TakeSnapshot(*plugin_, ParseOptions({"/nonexistent-folder/out.png"}), error));
  EXPECT_NE(error.find("/nonexistent-folder/out.png"), std::string::npos);
  EXPECT_EQ(plugin_->Editor(), nullptr);
}

}  // namespace
}  // namespace snapshot
