#include "tools/hosts/RenderModule.h"

#include "tools/hosts/AaxHost.h"
#include "tools/hosts/Vst2Host.h"
#include "tools/hosts/Vst3Host.h"

namespace hosts {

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
    case ModuleFormat::None:
      error = path + " is no VST3 bundle, VST2 module or AAX module";
      return RenderOutcome::NotAModule;
  }
  return rendered ? RenderOutcome::Rendered : RenderOutcome::Failed;
}

}  // namespace hosts
