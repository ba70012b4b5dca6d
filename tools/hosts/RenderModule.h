#pragma once

// An offline render through a plug-in module's own interface, whatever its format: the settings every format's
// render takes, and the one call that looks at the module and renders through its format.

#include <string>
#include <utility>
#include <vector>

namespace hosts {

// What a host sets before the first block. A render refuses what its format cannot carry: a program where the
// format has none, the bypass where it has none.
struct RenderSettings {
  double sampleRate = 48000.0;
  int blockSize = 512;
  double tempo = 120.0;                            // what the host's transport answers
  int program = -1;                                // none when negative (VST2, VST3)
  bool bypass = false;                             // the host's own bypass (AAX "Master Bypass")
  std::vector<std::pair<int, double>> normalized;  // host changes by parameter index, in order
};

enum class ModuleFormat { None, Vst3, Vst2, Aax };

// The format of the module at path, asked in this order: a VST3 bundle or library, a VST2 module, an AAX module.
ModuleFormat FormatOfModule(const std::string& path);

// Whether the format's render carries what the settings ask beyond the parameters: programs (VST2, VST3; whether
// the module has any is for the render to find out) and the host bypass (AAX). False with the reason in error.
bool FormatCarries(ModuleFormat format, const std::string& path, const RenderSettings& settings, std::string& error);

enum class RenderOutcome {
  Rendered,
  NotAModule,  // none of the formats loads the path
  Failed,      // the module refused or failed; error says why
};

// Renders planar input channels through the module in its format's render (RenderVst3, RenderVst2, RenderAax:
// which channels each takes, and what outputs receives). error says why whenever the result is not Rendered.
RenderOutcome RenderModule(const std::string& path, const RenderSettings& settings,
                           const std::vector<std::vector<double>>& inputs, std::vector<std::vector<double>>& outputs,
                           std::string& error);

}  // namespace hosts
