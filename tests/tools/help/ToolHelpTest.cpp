#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "ToolPaths.h"

// Test names and messages show the tool's name.
void PrintTo(const ToolPath& tool, std::ostream* out) { *out << tool.name; }

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

// The program with one argument, its standard output kept and its standard error dropped.
ToolRun RunWith(const char* path, const char* argument) {
  const std::string command = std::string("'") + path + "' " + argument + " 2>/dev/null";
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

INSTANTIATE_TEST_SUITE_P(Tools, ToolHelpTest, ::testing::ValuesIn(kToolPaths),
                         [](const ::testing::TestParamInfo<ToolPath>& param) {
                           std::string name;
                           for (const char* c = param.param.name; *c != '\0'; ++c) name += *c == '-' ? '_' : *c;
                           return name;
                         });

}  // namespace
