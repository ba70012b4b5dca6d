// oxlen-render --plugin through each plug-in format, run as a program, and the host side's one render call under
// it (hosts::RenderModule): our deliverable against the built-in road, programs, third-party modules, and the
// refusals. One row per format.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/RenderToolRun.h"
#include "tests/support/TestSignal.h"
#include "tools/hosts/RenderModule.h"

namespace {

using testsupport::Planar;
using testsupport::Precision;

// A compressor no one here wrote, rendered with the given options: over frames from to to (the end of the first
// loud stretch) its output peaks between least and most of its input's peak.
struct ThirdParty {
  const char* module;
  int channels;
  double peak;              // of the loud stretches
  std::string compressing;  // options under which the loud stretches are compressed
  std::size_t from, to;
  double least, most;
  std::string passing;  // options under which the signal passes unchanged; none when empty
  std::string program;  // a program it offers (--preset N); none when empty
};

// A refused run: the input's channel count, the options, and a word the message must carry.
struct Refusal {
  int channels;
  std::string options;
  const char* says;
};

struct Format {
  const char* name;
  hosts::ModuleFormat format;
  const char* module;              // our deliverable
  std::vector<int> channelCounts;  // input channel counts its road takes
  Precision precision;             // what its host carries: 64-bit files and --float64, or float files
  std::string values;              // host changes that reach many stages
  bool programs;                   // --preset selects one of its programs; refused otherwise
  bool hostBypass;                 // a host bypass to set; refused otherwise
  std::optional<ThirdParty> thirdParty;
  std::vector<Refusal> refusals;  // besides those of every format
};

const std::vector<Format>& Formats() {
  static const std::vector<Format> formats = {
      {"VST2",
       hosts::ModuleFormat::Vst2,
       OXLEN_VST2_PATH,
       {1, 2, 4},
       Precision::Double,
       // Threshold, attack, unlinked right threshold, oversampling, and an automatic release synced to 1/4 so
       // the tempo counts. The values are exact in single precision, the only precision that VST2's
       // setParameter carries.
       "--set-normalized 2=0.625 --set-normalized 4=0.0625 --set-normalized 23=0 --set-normalized 10=0.3125 "
       "--set-normalized 20=0.5 --set-normalized 33=1 --set-normalized 35=0.5",
       true,
       false,
       // Its defaults (RMS detection, threshold -12 dB, ratio 4) take a 0.9 sine (-3.9 dB RMS) down by about
       // 6 dB by the end of the loud stretch. Its first parameter is its bypass.
       ThirdParty{"/usr/lib/vst/lsp-plugins/compressor-stereo.so", 2, testsupport::kLoudPeak, "", 2500, 3000, 0.4, 0.75,
                  "--set-normalized 0=1", ""},
       {}},
      {"VST3",
       hosts::ModuleFormat::Vst3,
       OXLEN_VST3_BUNDLE,
       {1, 2, 4},
       Precision::Double,
       // Among them a release synced to a quarter note ("L Sync Release" 3 of 6), timed by the tempo.
       "--set-normalized 2=0.6 --set-normalized 4=0.05 --set-normalized 23=0 --set-normalized 10=0.3 "
       "--set-normalized 20=0.5 --set-normalized 37=1 --set-normalized 35=0.5",
       false,
       false,
       // A mono compressor whose edit controller is a class of its own: its threshold (parameter 7) at -20 dB
       // takes the loud stretches, peaking at -6 dB, down; at its default of 0 dB nothing happens. It offers
       // programs.
       ThirdParty{"/usr/lib/vst3/ZamComp.vst3", 1, 0.5, "--set-normalized 7=0.75", 1500, 3000, 0.2, 0.5, "",
                  "--preset 1"},
       {{2, "--set-normalized 45=0.5", "45"}}},
      {"AAX",
       hosts::ModuleFormat::Aax,
       OXLEN_AAX_MODULE_PATH,
       {1, 2, 3},
       Precision::Float,
       // Among them "L Sidechain Input" on "ext 1".
       "--set-normalized 2=0.6 --set-normalized 4=0.05 --set-normalized 23=0 --set-normalized 10=0.3 "
       "--set-normalized 20=0.5 --set-normalized 40=0.6667",
       false,
       true,
       std::nullopt,
       {{2, "--set-normalized 45=0.5", "45"}, {4, "", "key channel"}}},
  };
  return formats;
}

std::vector<Format> FormatsWithThirdPartyModules() {
  std::vector<Format> formats;
  for (const Format& format : Formats()) {
    if (format.thirdParty) formats.push_back(format);
  }
  return formats;
}

std::string FormatName(const ::testing::TestParamInfo<Format>& info) { return info.param.name; }
// What a failure prints of the row.
void PrintTo(const Format& format, std::ostream* out) { *out << format.name; }

double Peak(const std::vector<double>& channel, std::size_t from, std::size_t to) {
  double peak = 0.0;
  for (std::size_t i = from; i < to; ++i) peak = std::max(peak, std::fabs(channel[i]));
  return peak;
}

class PluginFormatTest : public testsupport::RenderToolRunTest, public ::testing::WithParamInterface<Format> {
 protected:
  const Format& Row() const { return GetParam(); }
  std::string Module() const { return std::string(" --plugin '") + Row().module + "'"; }
  // Writes name with the format's sample width; 64-bit output for a 64-bit host.
  std::string WriteInput(const std::string& name, const Planar& signal, int sampleRate) {
    const bool floats = Row().precision == Precision::Float;
    EXPECT_TRUE(testsupport::WriteWav(Path(name), signal, sampleRate, floats ? SF_FORMAT_FLOAT : SF_FORMAT_DOUBLE));
    return floats ? "" : " --float64";
  }
};

// For a float host, float files in and out: the module's float samples are the built-in double samples rounded
// once, which is what the built-in road writes into a float file.
TEST_P(PluginFormatTest, OurModuleRendersTheBuiltInSamplesBitForBit) {
  for (int channels : Row().channelCounts) {
    SCOPED_TRACE(::testing::Message() << channels << " channels");
    const Planar input = testsupport::TestSignal(channels, 9000, Row().precision);
    const std::string width = WriteInput("in.wav", input, 44100);
    Planar builtIn, viaPlugin;
    ASSERT_NO_FATAL_FAILURE(
        RenderBothRoads(width + " --block 256 --tempo 93 " + Row().values, Row().module, builtIn, viaPlugin));
    ASSERT_EQ(builtIn.size(), static_cast<std::size_t>(std::min(channels, 2)));
    EXPECT_GT(Peak(builtIn[0], 1000, 2500), 1e-3) << "a comparison of silence";
    EXPECT_NE(builtIn[0], input[0]) << "the samples went through unchanged";
    EXPECT_EQ(viaPlugin, builtIn);
  }
}

// "Mixbus - Sweet Tickle Tq" (preset 4): threshold 36 dB down, wet gain +6.87 dB; the defaults leave the loud
// stretch as it is. A format without programs refuses the preset.
TEST_P(PluginFormatTest, APresetIsAProgramChangeOrRefused) {
  const Planar input = testsupport::TestSignal(2, 6000, Row().precision);
  const std::string width = WriteInput("in.wav", input, 48000);
  if (!Row().programs) {
    ExpectRefusal(Files("in.wav", "out.wav") + " --preset 0" + Module(), "programs");
    return;
  }
  ASSERT_EQ(Run(Files("in.wav", "default.wav") + width + Module()), 0) << errors_;
  ASSERT_EQ(Run(Files("in.wav", "program.wav") + width + " --preset 4" + Module()), 0) << errors_;
  const Planar byDefault = testsupport::ReadWav(Path("default.wav"));
  const Planar byProgram = testsupport::ReadWav(Path("program.wav"));
  ASSERT_EQ(byProgram.size(), 2u);
  EXPECT_NE(byProgram, byDefault);
  EXPECT_NEAR(Peak(byDefault[0], 1000, 2500), Peak(input[0], 1000, 2500), 0.05);
}

TEST_P(PluginFormatTest, RefusalsLeaveNoOutput) {
  std::vector<Refusal> refusals = {
      {2, "--set 2=12", "--set-normalized"},
      {2, "--meters '" + Path("m.csv") + "'", "--meters"},
  };
  refusals.insert(refusals.end(), Row().refusals.begin(), Row().refusals.end());
  for (const Refusal& refusal : refusals) {
    const std::string input = "in" + std::to_string(refusal.channels) + ".wav";
    WriteInput(input, testsupport::TestSignal(refusal.channels, 1000, Row().precision), 44100);
    ExpectRefusal(Files(input, "out.wav") + " " + refusal.options + Module(), refusal.says);
  }
}

// The host side tells the module's format, and refuses what the format cannot carry: a program where it has none,
// a host bypass where it has none. Where it has one, the bypassed render gives the main inputs.
TEST_P(PluginFormatTest, TheHostSideRefusesWhatTheFormatCannotCarry) {
  EXPECT_EQ(hosts::FormatOfModule(Row().module), Row().format);
  const Planar input = testsupport::TestSignal(3, 2000, Precision::Float);
  Planar output;
  std::string error;

  hosts::RenderSettings program;
  program.program = 0;
  const hosts::RenderOutcome programmed = hosts::RenderModule(Row().module, program, input, output, error);
  if (Row().programs) {
    EXPECT_EQ(programmed, hosts::RenderOutcome::Rendered) << error;
  } else {
    EXPECT_EQ(programmed, hosts::RenderOutcome::Failed);
    EXPECT_NE(error.find("programs"), std::string::npos) << error;
  }

  hosts::RenderSettings bypass;
  bypass.bypass = true;
  error.clear();
  const hosts::RenderOutcome bypassed = hosts::RenderModule(Row().module, bypass, input, output, error);
  if (Row().hostBypass) {
    ASSERT_EQ(bypassed, hosts::RenderOutcome::Rendered) << error;
    EXPECT_EQ(output, Planar(input.begin(), input.begin() + 2));
  } else {
    EXPECT_EQ(bypassed, hosts::RenderOutcome::Failed);
    EXPECT_NE(error.find("bypass"), std::string::npos) << error;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, PluginFormatTest, ::testing::ValuesIn(Formats()), FormatName);

using ThirdPartyModuleTest = PluginFormatTest;

TEST_P(ThirdPartyModuleTest, RendersAThirdPartyModule) {
  // Third-party modules leave allocations behind at unload; a sanitizer build's leak check would blame the tool.
  ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
  const ThirdParty& other = *Row().thirdParty;
  const std::string module = std::string(" --plugin '") + other.module + "'";
  Planar input = testsupport::TestSignal(other.channels, 24000);
  for (auto& channel : input) {
    for (double& sample : channel) sample *= other.peak / testsupport::kLoudPeak;
  }
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), input, 48000));
  ASSERT_EQ(Run(Files("in.wav", "out.wav") + " --float64 " + other.compressing + module), 0) << errors_;
  const Planar output = testsupport::ReadWav(Path("out.wav"));
  ASSERT_EQ(output.size(), input.size());
  ASSERT_EQ(output[0].size(), input[0].size());
  const double peakIn = Peak(input[0], other.from, other.to);
  const double peakOut = Peak(output[0], other.from, other.to);
  EXPECT_LT(peakOut, peakIn * other.most);
  EXPECT_GT(peakOut, peakIn * other.least);

  if (!other.passing.empty()) {
    ASSERT_EQ(Run(Files("in.wav", "passed.wav") + " --float64 " + other.passing + module), 0) << errors_;
    const Planar passed = testsupport::ReadWav(Path("passed.wav"));
    ASSERT_EQ(passed.size(), input.size());
    EXPECT_NEAR(Peak(passed[0], 12000, 14500), Peak(input[0], 12000, 14500), 1e-4);
  }
  if (!other.program.empty()) {
    EXPECT_EQ(Run(Files("in.wav", "program.wav") + " --float64 " + other.program + module), 0) << errors_;
  }
}

INSTANTIATE_TEST_SUITE_P(Formats, ThirdPartyModuleTest, ::testing::ValuesIn(FormatsWithThirdPartyModules()),
                         FormatName);

// Files that are no module of any format: refused by the tool, and told apart by the host side.
class NoModuleTest : public testsupport::RenderToolRunTest {};

TEST_F(NoModuleTest, FilesOfNoFormatAreRefused) {
  ASSERT_TRUE(testsupport::WriteWav(Path("in.wav"), testsupport::TestSignal(2, 1000), 44100));
  for (const char* path : {"/nonexistent/module.so", "/usr/lib/x86_64-linux-gnu/libm.so.6"}) {
    SCOPED_TRACE(path);
    ExpectRefusal(Files("in.wav", "out.wav") + " --plugin " + path, std::filesystem::path(path).filename().string());
    EXPECT_NE(errors_.find("no plug-in module"), std::string::npos) << errors_;
    EXPECT_EQ(hosts::FormatOfModule(path), hosts::ModuleFormat::None);
    Planar output;
    std::string error;
    EXPECT_EQ(hosts::RenderModule(path, {}, testsupport::TestSignal(2, 100), output, error),
              hosts::RenderOutcome::NotAModule);
    EXPECT_NE(error.find(path), std::string::npos) << error;
  }
}

}  // namespace
