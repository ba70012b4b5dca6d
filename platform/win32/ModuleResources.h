#pragma once

#include <cstddef>

#include "platform/graphics/Resources.h"

namespace platform {

// Windows: the generated table of a resource list (cmake/Resources.cmake) names the resources that the resource
// compiler put into this module; this finds each by name and type in the module recorded at load
// (ModuleHandle), points its entry at the module's mapped bytes, which live as long as the module, and registers
// the entries found for FindEmbeddedResource. Entries already holding bytes are kept as they are. Returns true,
// so that a table can register itself from a static initialiser.
bool RegisterModuleResources(EmbeddedResource* table, std::size_t count);

}  // namespace platform
