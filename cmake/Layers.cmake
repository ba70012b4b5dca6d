# The layers of the source tree, kept by the compiler: a library's sources find, through #include "folder/...",
# only the top folders of the repository that its layer may use (and system headers). Each view is a folder of
# links in the build folder, so that a header crossing a layer is simply not found.
#
#   platform   platform/                       (never the product)
#   engine     engine/                         (nothing else)
#   core       platform/, engine/, core/ (the product's model: parameters, factory presets, engine settings)
#   presets    the core's, and presets/ (the user's preset files, the preset bar)
#   product    the presets', and editor/ (the plug-in class of core/Oxlen.*, whose constructor reads the user's
#              default preset and installs the editor, with the editor it installs)
#   formats    the product's, and formats/ (the per-format identity of each deliverable)
# Tools, tests and benchmarks see the whole tree.

set(OXLEN_LAYER_platform platform)
set(OXLEN_LAYER_engine engine)
set(OXLEN_LAYER_core platform engine core)
set(OXLEN_LAYER_presets platform engine core presets)
set(OXLEN_LAYER_product platform engine core presets editor)
set(OXLEN_LAYER_formats platform engine core presets editor formats)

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
