#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "ToolPaths.h"

// Test names and messages show the tool's name.
void PrintTo(const ToolPath& tool, std::ostream* out) { *out << tool.name; }

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

// The program with its arguments, its standard output kept and its standard error dropped (or kept in its place).
ToolRun RunWith(const char* path, const char* arguments, bool keepErrors = false) {
  const std::string command =
      std::string("'") + path + "' " + arguments + (keepErrors ? " 2>&1 >/dev/null" : " 2>/dev/null");
  ToolRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.out.append(buffer, n);
  const int raw = ::pclose(pipe);
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

class ToolHelpTest : public ::testing::TestWithParam<ToolPath> {};

TEST_P(ToolHelpTest, HelpPrintsTheUsageAndSucceeds) {
  const ToolPath& tool = GetParam();
  const ToolRun help = RunWith(tool.path, "--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind(std::string("usage: ") + tool.name + " ", 0), 0u) << help.out;
  // Without it the same tool refuses the command line.
  EXPECT_NE(RunWith(tool.path, "--no-such-option").status, 0);
}

// Every tool reads its command line by the same rules: an unknown option, a number that is not one and a value
// missing at the end are each refused with one line naming the tool and exit status 2, before anything runs.
TEST_P(ToolHelpTest, BadCommandLinesAreRefusedInOneWay) {
  const ToolPath& tool = GetParam();
  struct BadLine {
    const char* arguments;
    std::string message;
  };
  std::vector<BadLine> cases{{"x --no-such-option", "unknown option --no-such-option"}};
  const std::string name = tool.name;
  if (name == "oxlen-render") {
    cases.push_back({"in.wav out.wav --block 12x", "--block: \"12x\" is not a number"});
    cases.push_back({"in.wav out.wav --block 2.5", "--block: \"2.5\" is not a whole number"});
    cases.push_back({"in.wav out.wav --set 3=nan", "--set: \"nan\" is not a number"});
    cases.push_back({"in.wav out.wav --tempo", "--tempo needs a value"});
  } else if (name == "oxlen-raw-render") {
    cases.push_back({"--plugin m in out --channels two", "--channels: \"two\" is not a number"});
    cases.push_back({"--compare a b --tolerance 1e999", "--tolerance: \"1e999\" is not a number"});
    cases.push_back({"--plugin m in out --channels 2 --set-normalized x=1", "--set-normalized: \"x\" is not a number"});
    cases.push_back({"--test-signal out --channels", "--channels needs a value"});
  } else if (name == "oxlen-snapshot") {
    cases.push_back({"out.png --scale big", "--scale: \"big\" is not a number"});
    cases.push_back({"out.png --set 1.5=2", "--set: \"1.5\" is not a parameter index"});
  } else if (name == "oxlen-editor") {
    cases.push_back({"module --set 1=x", "--set: \"x\" is not a number"});
    cases.push_back({"module --set -1=0.5", "--set: \"-1\" is not a parameter index"});
  }
  for (const BadLine& bad : cases) {
    SCOPED_TRACE(bad.arguments);
    const ToolRun run = RunWith(tool.path, bad.arguments, true);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, name + ": " + bad.message + "\n");
  }
}

INSTANTIATE_TEST_SUITE_P(Tools, ToolHelpTest, ::testing::ValuesIn(kToolPaths),
                         [](const ::testing::TestParamInfo<ToolPath>& param) {
                           std::string name;
                           for (const char* c = param.param.name; *c != '\0'; ++c) name += *c == '-' ? '_' : *c;
                           return name;
                         });

}  // namespace
