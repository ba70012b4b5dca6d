/*
 * Finds which plug-in format a module file is and sends an offline render to that format's own
 * render function. A table of traits for each format lets FormatCarries refuse, before any render
 * starts, settings the format cannot carry.
 */
#include "tools/hosts/RenderModule.h"

#include "tools/hosts/AaxHost.h"
#include "tools/hosts/Vst2Host.h"
#include "tools/hosts/Vst3Host.h"

namespace hosts {

namespace {

struct FormatTraits {
  ModuleFormat format;
  const char* description;  // what the module is, with its article
  bool programs;
  bool hostBypass;
};

// Only the AAX row has a host bypass and no programs, so a program is refused for AAX and a bypass
// for VST2 and VST3.
constexpr FormatTraits kFormats[] = {
    {ModuleFormat::Vst3, "a VST3 module", true, false},  // its bypass is one of the plug-in's parameters
    {ModuleFormat::Vst2, "a VST2 module", true, false},
    {ModuleFormat::Aax, "an AAX module", false, true},
};

}  // namespace

// A format with no row in the table, such as None, passes every setting.
bool FormatCarries(ModuleFormat format, const std::string& path, const RenderSettings& settings, std::string& error) {
  for (const FormatTraits& traits : kFormats) {
    if (traits.format != format) continue;
    if (settings.program >= 0 && !traits.programs) {
      error = path + " is " + traits.description + ": it has no programs to select";
      return false;
    }
    if (settings.bypass && !traits.hostBypass) {
      error = path + " is " + traits.description + ": it has no host bypass to set";
      return false;
    }
  }
  return true;
}

// The probes run in this order and the first that answers wins, so a file two probes accept counts
// as the earlier format.
ModuleFormat FormatOfModule(const std::string& path) {
  if (IsVst3Module(path)) return ModuleFormat::Vst3;
  if (IsVst2Module(path)) return ModuleFormat::Vst2;
  if (IsAaxModule(path)) return ModuleFormat::Aax;
  return ModuleFormat::None;
}

RenderOutcome RenderModule(const std::string& path, const RenderSettings& settings,
                           const std::vector<std::vector<double>>& inputs, std::vector<std::vector<double>>& outputs,
                           std::string& error) {
  bool rendered = false;
  switch (FormatOfModule(path)) {
    case ModuleFormat::Vst3:
      rendered = RenderVst3(path, settings, inputs, outputs, error);
      break;
    case ModuleFormat::Vst2:
      rendered = RenderVst2(path, settings, inputs, outputs, error);
      break;
    case ModuleFormat::Aax:
      rendered = RenderAax(path, settings, inputs, outputs, error);
      break;
    // NotAModule comes only from here; any refusal inside a format's render comes back as Failed,
    // with that render's own error.
    case ModuleFormat::None:
      error = path + " is no VST3 bundle, VST2 module or AAX module";
      return RenderOutcome::NotAModule;
  }
  return rendered ? RenderOutcome::Rendered : RenderOutcome::Failed;
}

}  // namespace hosts
