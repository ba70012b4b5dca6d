#pragma once

#include <memory>
#include <string>

#include "platform/IPlugAPIBase.h"
#include "platform/graphics/IGraphics.h"
#include "plugin/Oxlen.h"

namespace oxlen {

// The editor's design size in layout units.
inline constexpr int kEditorWidth = 899;
inline constexpr int kEditorHeight = 500;

// CreateEditorWindow and LayoutEditor, the plug-in's editor functions, are declared with the plug-in
// (plugin/Oxlen.h) and defined here. A new editor is drawn at the scale "Plugin Scale" holds; its layout adds the
// background, size grip, text entry, fonts, pictures, every control bound to its parameter and the parameters'
// display texts, and ends by taking "Plugin Scale" from the user's default preset. An editor that already
// holds controls is left as it is.

// "v1.0.7 x86-64 VST3": the plug-in's version, the architecture and the format's name, one blank apart.
std::string EditorVersionLine(const platform::IPlugAPIBase& plugin);

}  // namespace oxlen
