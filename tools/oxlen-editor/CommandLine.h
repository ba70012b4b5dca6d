#pragma once
// The command line of oxlen-editor, the same on Linux and Windows: parameter settings, the argument loop, the
// lines the host prints and main, on the tools' shared command line.

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "tools/CommandLine.h"

namespace editor_tool {

using tool_cli::BadInput;
using tool_cli::ParseNumber;

// "--set INDEX=VALUE": a parameter index and a normalised value.
inline std::pair<int, double> ParseSetting(const std::string& setting, const std::string& what) {
  const tool_cli::ParamSetting parsed = tool_cli::ParseSetting(setting, what);
  if (parsed.value < 0.0 || parsed.value > 1.0) throw BadInput(what + ": a normalised value is from 0 to 1");
  return {parsed.index, parsed.value};
}

// The module named on the command line; each option goes to option(name, next) (tool_cli::ReadArguments).
template <typename Option>
std::string ReadArguments(const std::vector<std::string>& args, Option option) {
  return tool_cli::ReadArguments(args, "usage: oxlen-editor MODULE [options] (--help for the options)", option);
}

// One line of what the host hears, at once.
inline void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

template <typename Run>
int ToolMain(int argc, char** argv, const char* usage, Run run) {
  return tool_cli::ToolMain(argc, argv, "oxlen-editor", usage, run);
}

}  // namespace editor_tool
