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

inline int ParseIndex(const std::string& text, const std::string& what) {
  const double index = ParseNumber(text, what);
  if (index < 0.0 || index > 1e6 || index != std::floor(index))
    throw BadInput(what + ": \"" + text + "\" is not an index");
  return static_cast<int>(index);
}

// "--set INDEX=VALUE": a parameter index and a normalised value.
inline std::pair<int, double> ParseSetting(const std::string& setting, const std::string& what) {
  const std::size_t equals = setting.find('=');
  if (equals == std::string::npos) throw BadInput(what + " needs INDEX=VALUE");
  const double value = ParseNumber(setting.substr(equals + 1), what);
  if (value < 0.0 || value > 1.0) throw BadInput(what + ": a normalised value is from 0 to 1");
  return {ParseIndex(setting.substr(0, equals), what), value};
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
