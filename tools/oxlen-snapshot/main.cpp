// oxlen-snapshot OUT.png [options]: the editor of a fresh plug-in object, drawn headless into a PNG file.
// Options in Snapshot.cpp (kUsage); bad input: one line on stderr, exit status 2; a failed drawing or file:
// exit status 1.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "core/Oxlen.h"
#include "tools/oxlen-snapshot/Snapshot.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (const std::string& arg : args) {
    if (arg == "--help") {
      std::fputs(snapshot::kUsage, stdout);
      return 0;
    }
  }
  try {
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
  } catch (const snapshot::BadInput& bad) {
    std::fprintf(stderr, "oxlen-snapshot: %s\n", bad.what());
    return 2;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "oxlen-snapshot: %s\n", failure.what());
    return 1;
  }
}
