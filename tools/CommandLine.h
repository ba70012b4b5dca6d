#pragma once
// What the command-line tools share: bad input, numbers, the argument loop and main's exit statuses (--help prints
// the usage; bad input ends with status 2, any other failure with 1).

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <vector>

namespace tool_cli {

// Bad command line: one line for stderr, exit status 2.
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

// A whole number, written as any number that has no fraction ("512", "5e2").
inline int ParseWholeNumber(const std::string& text, const std::string& what) {
  const double value = ParseNumber(text, what);
  if (value != std::floor(value) || value < -2147483648.0 || value > 2147483647.0) {
    throw BadInput(what + ": \"" + text + "\" is not a whole number");
  }
  return static_cast<int>(value);
}

// "INDEX=VALUE": a parameter index (a whole number from 0) and a value.
struct ParamSetting {
  int index = 0;
  double value = 0.0;
};

inline ParamSetting ParseSetting(const std::string& text, const std::string& what) {
  const std::size_t equals = text.find('=');
  if (equals == std::string::npos) throw BadInput(what + " needs INDEX=VALUE");
  const std::string index = text.substr(0, equals);
  const double number = ParseNumber(index, what);
  if (number < 0.0 || number > 1e6 || number != std::floor(number)) {
    throw BadInput(what + ": \"" + index + "\" is not a parameter index");
  }
  return {static_cast<int>(number), ParseNumber(text.substr(equals + 1), what)};
}

// Reads the arguments: an option goes to option(name, next), which takes its value through next() and returns
// whether it knows the option; the arguments that are not options are returned in their order.
template <typename Option>
std::vector<std::string> ReadArgumentList(const std::vector<std::string>& args, Option option) {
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
  return positional;
}

// ReadArgumentList for a tool that takes exactly one argument that is not an option (else BadInput(usageLine)).
template <typename Option>
std::string ReadArguments(const std::vector<std::string>& args, const char* usageLine, Option option) {
  std::vector<std::string> positional = ReadArgumentList(args, option);
  if (positional.size() != 1) throw BadInput(usageLine);
  return positional[0];
}

// main of a tool named `name`: run(arguments) after the program's name gives the exit status.
template <typename Run>
int ToolMain(int argc, char** argv, const char* name, const char* usage, Run run) {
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
    std::fprintf(stderr, "%s: %s\n", name, bad.what());
    return 2;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s: %s\n", name, failure.what());
    return 1;
  }
}

}  // namespace tool_cli
