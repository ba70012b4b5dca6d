#pragma once

#include "platform/graphics/GraphicsTypes.h"

namespace editor_test {

// The bounds of the largest control of a parameter in the product's layout (layout units), for the Linux and the
// Windows editor tests. In a file of its own, apart from the tests' Windows code, whose headers' macros (near,
// far, small) the product's headers need not avoid.
platform::IRECT ControlOfParam(int paramIdx);

}  // namespace editor_test
