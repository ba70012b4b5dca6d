#pragma once
// The command line of oxlen-editor, the same on Linux and Windows: bad input, numbers, parameter settings, the
// lines the host prints, and main's exit statuses.

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace editor_tool {

struct BadInput : std::runtime_error {
  using std::runtime_error::runtime_error;
};

inline double ParseNumber(const std::string& text, const std::string& what) {
  errno = 0;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || errno == ERANGE || !std::isfinite(value)) {
    throw BadInput(what + ": \"" + text + "\" is not a number");
  }
  return value;
}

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

// Reads the arguments: an option goes to option(name, next), which takes its value through next() and returns
// whether it knows the option; the one argument that is not an option, the module, is returned.
template <typename Option>
std::string ReadArguments(const std::vector<std::string>& args, Option option) {
  std::vector<std::string> positional;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const auto next = [&]() -> const std::string& {
      if (i + 1 >= args.size()) throw BadInput(arg + " needs a value");
      return args[++i];
    };
    if (arg.size() > 1 && arg[0] == '-') {
      if (!option(arg, next)) throw BadInput("unknown option " + arg);
    } else {
      positional.push_back(arg);
    }
  }
  if (positional.size() != 1) throw BadInput("usage: oxlen-editor MODULE [options] (--help for the options)");
  return positional[0];
}

// One line of what the host hears, at once.
inline void Say(const std::string& line) {
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

// --help prints the usage; bad input ends with status 2, any other failure with 1.
template <typename Run>
int ToolMain(int argc, char** argv, const char* usage, Run run) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
  }
  try {
    return run(args);
  } catch (const BadInput& bad) {
    std::fprintf(stderr, "oxlen-editor: %s\n", bad.what());
    return 2;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "oxlen-editor: %s\n", failure.what());
    return 1;
  }
}

}  // namespace editor_tool
