/*
 * Asks FormatOfModule which format the path is and hands path and error on to that format's own
 * loader; only a path no format claims gets the message below.
 */
#include "tools/hosts/EditorHost.h"

#include "tools/hosts/RenderModule.h"

namespace hosts {

std::unique_ptr<EditorHost> EditorHost::Load(const std::string& path, std::string& error) {
  switch (FormatOfModule(path)) {
    case ModuleFormat::Vst3:
      return LoadVst3EditorHost(path, error);
    case ModuleFormat::Vst2:
      return LoadVst2EditorHost(path, error);
    case ModuleFormat::Aax:
      return LoadAaxEditorHost(path, error);
    case ModuleFormat::None:
      break;
  }
  error = path + ": not a VST3, VST2 or AAX module";
  return nullptr;
}

}  // namespace hosts
