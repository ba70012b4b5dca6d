#pragma once

namespace platform {

// The module (DLL or program) that this code is linked into, as the HMODULE of its loading. A DLL records it
// when it is loaded; the editor window's instance handle is this one.
void* ModuleHandle();

}  // namespace platform
