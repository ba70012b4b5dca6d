#pragma once

#include "platform/graphics/GraphicsTypes.h"

namespace wintest {

// The bounds of the largest control of a parameter in the product's layout (layout units). Apart from the
// tests' Windows code, whose headers' macros (near, far, small) the product's headers need not avoid.
platform::IRECT ControlOfParam(int paramIdx);

}  // namespace wintest
