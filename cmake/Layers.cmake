# The layers of the source tree, kept by the compiler: a library's sources find, through #include "folder/...",
# only the top folders of the repository that its layer may use (and system headers). Each view is a folder of
# links in the build folder, so that a header crossing a layer is simply not found. Each layer is the folder of
# its name and holds one library.
#
#   platform   platform/                    oxlen_platform   our plug-in framework (never the product)
#   engine     engine/                      oxlen_engine     the audio engine (nothing else)
#   core       platform/, engine/, core/    oxlen_core       the product's model: parameters, factory presets,
#                                                            engine settings
#   presets    the core's, and presets/     oxlen_presets    the user's preset files, the preset bar
#   plugin     the presets', and plugin/    oxlen_plugin     the plug-in class Oxlen
#   editor     the plugin's, and editor/    oxlen_editor     the editor's layout and controls
#   formats    the editor's, and formats/   (deliverables)   the per-format identity of each deliverable
# The plug-in class declares the two editor functions its constructor installs, and editor/ defines them: at
# compile time the plug-in never sees the editor, at link time oxlen_plugin and oxlen_editor link each other, so
# linking oxlen_plugin brings both. Tools, tests and benchmarks see the whole tree.

set(OXLEN_LAYER_platform platform)
set(OXLEN_LAYER_engine engine)
set(OXLEN_LAYER_core platform engine core)
set(OXLEN_LAYER_presets platform engine core presets)
set(OXLEN_LAYER_plugin platform engine core presets plugin)
set(OXLEN_LAYER_editor platform engine core presets plugin editor)
set(OXLEN_LAYER_formats platform engine core presets plugin editor formats)

# The include folder that shows exactly the layer's folders.
function(oxlen_layer_view layer out)
  set(view ${CMAKE_BINARY_DIR}/layers/${layer})
  foreach(folder IN LISTS OXLEN_LAYER_${layer})
    if(NOT IS_SYMLINK ${view}/${folder})
      file(MAKE_DIRECTORY ${view})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${view}/${folder} SYMBOLIC)
    endif()
  endforeach()
  set(${out} ${view} PARENT_SCOPE)
endfunction()

# oxlen_layer(<target> <layer>): the target's own sources compile in the layer's view.
function(oxlen_layer target layer)
  oxlen_layer_view(${layer} view)
  target_include_directories(${target} PRIVATE ${view})
endfunction()
