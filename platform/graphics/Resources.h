#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/graphics/GraphicsTypes.h"

namespace platform {

class IGraphics;
class EditorResources;

// A file compiled into the program: its name and type in capitals ("BYPASS@2X.PNG" of type "PNG") and its
// bytes, which live as long as the program.
struct EmbeddedResource {
  const char* name;
  const char* type;
  const unsigned char* data;
  std::size_t size;
};

// Called at start-up by the generated tables (cmake/Resources.cmake); the table must live as long as the
// program. Returns true so that a table can register itself from a static initialiser.
bool RegisterEmbeddedResources(const EmbeddedResource* table, std::size_t count);

// The embedded file of that name and type, compared without regard to case as the Windows resource lookup
// does; null when there is none.
const EmbeddedResource* FindEmbeddedResource(std::string_view name, std::string_view type);

// Resource names as the editor asks for them: a picture's file name at a scale ("Bypass.png", 2 ->
// "BYPASS@2X.PNG"), a file's own name, as fonts are named ("Roboto-Regular.ttf" -> "ROBOTO-REGULAR.TTF"), and
// the type, which is the extension in capitals ("PNG", "JPG", "TTF"; empty without one).
std::string PictureResourceName(std::string_view fileName, int scale);
std::string ResourceName(std::string_view fileName);
std::string ResourceType(std::string_view fileName);

// Pictures exist once, at double resolution; this is the target scale a picture is loaded at unless the
// caller names another.
inline constexpr int kDefaultTargetScale = 2;

// The editor's pictures and fonts, held for as long as the editor is open.
//
// Loads the picture fileName at targetScale (the resource PictureResourceName(fileName, targetScale), else the
// plain file name at scale 1) and divides it into frames along the given direction. The bitmap's size is one
// frame in layout units; it is invalid when the picture is missing or cannot be decoded. Editor thread.
IBitmap LoadEditorBitmap(IGraphics& editor, std::string_view fileName, int frames = 1, bool horizontal = false,
                         int targetScale = kDefaultTargetScale);
// Registers the embedded font fileName under identifier for the editor's text styles; false when the font is
// missing. Editor thread.
bool LoadEditorFont(IGraphics& editor, std::string_view identifier, std::string_view fileName);

// The resources of an editor, made on first use. Until the editor object carries them itself they are kept
// apart, by the editor's address, and must be released when the editor is destroyed.
EditorResources& EditorResourcesOf(const IGraphics& editor);
// The editor's resources, or null when it has loaded none.
const EditorResources* FindEditorResources(const IGraphics& editor);
// Before the editor is destroyed: lets go of its pictures and fonts.
void ReleaseEditorResources(const IGraphics& editor);

}  // namespace platform
