// oxlen-snapshot OUT.png [options]: the editor of a fresh plug-in object, drawn headless into a PNG file.
// oxlen-snapshot --compare EXPECTED.png ACTUAL.png [--difference OUT.png]: whether two snapshots show the same
// picture (Compare.h); exit status 0 when they do, 1 when they do not.
// Options in Snapshot.cpp (kUsage); bad input: one line on stderr, exit status 2; a failed drawing or file:
// exit status 1.

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/Oxlen.h"
#include "tools/oxlen-snapshot/Compare.h"
#include "tools/oxlen-snapshot/Snapshot.h"

namespace {

int Compare(const std::vector<std::string>& args) {
  if (!(args.size() == 3 || (args.size() == 5 && args[3] == "--difference"))) {
    std::fprintf(stderr, "oxlen-snapshot: usage: --compare EXPECTED.png ACTUAL.png [--difference OUT.png]\n");
    return 2;
  }
  std::string error;
  const auto expected = snapshot::ReadPng(args[1], error);
  const auto actual = expected ? snapshot::ReadPng(args[2], error) : std::nullopt;
  if (!actual) {
    std::fprintf(stderr, "oxlen-snapshot: %s\n", error.c_str());
    return 1;
  }
  const snapshot::Tolerance tolerance;
  const snapshot::Comparison comparison = snapshot::CompareImages(*expected, *actual, tolerance);
  if (args.size() == 5 && !snapshot::WriteDifferencePng(comparison, *expected, args[4])) {
    std::fprintf(stderr, "oxlen-snapshot: cannot write %s\n", args[4].c_str());
    return 1;
  }
  const bool same = comparison.Within(tolerance);
  std::printf("%s: %s\n", same ? "same" : "DIFFERENT", snapshot::Describe(comparison, tolerance).c_str());
  return same ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  return tool_cli::ToolMain(argc, argv, "oxlen-snapshot", snapshot::kUsage, [](const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "--compare") return Compare(args);
    const snapshot::Options options = snapshot::ParseOptions(args);
    const std::unique_ptr<oxlen::Oxlen> plugin(oxlen::CreatePluginInstance({}));
    if (!plugin) {
      std::fprintf(stderr, "oxlen-snapshot: no memory for the plug-in object\n");
      return 1;
    }
    std::string error;
    if (!snapshot::TakeSnapshot(*plugin, options, error)) {
      std::fprintf(stderr, "oxlen-snapshot: %s\n", error.c_str());
      return 1;
    }
    return 0;
  });
}
