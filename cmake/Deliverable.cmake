# oxlen_add_deliverable(<target> FORMAT <vst2|vst3|aax> GLUE <glue library> SOURCES ... EXPORTS <symbol>...
#                       [OUTPUT_NAME <name>] [LINUX_DIR <dir>]
#                       [WINDOWS_OUTPUT_NAME <name>] [WINDOWS_DIR <dir>] [WINDOWS_SUFFIX <suffix>])
# One plug-in module: the plug-in class (oxlen_plugin, which brings its editor), the format's glue and the
# format's identity sources. Only the EXPORTS leave it, so that a host may load two of our formats into one
# process: on Linux through a version script made from the list, with a test that reads the module's dynamic
# symbols; on Windows the entry points are the functions marked for export.
function(oxlen_add_deliverable target)
  cmake_parse_arguments(D "" "FORMAT;GLUE;OUTPUT_NAME;LINUX_DIR;WINDOWS_OUTPUT_NAME;WINDOWS_DIR;WINDOWS_SUFFIX" "SOURCES;EXPORTS" ${ARGN})
  add_library(${target} MODULE ${D_SOURCES})
  oxlen_layer(${target} formats)
  # The pictures and fonts register themselves at load, so their objects are linked in directly.
  target_link_libraries(${target} PRIVATE oxlen_plugin ${D_GLUE} oxlen_embedded_resources oxlen_warnings)
  set_target_properties(${target} PROPERTIES PREFIX "")
  if(D_OUTPUT_NAME)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME ${D_OUTPUT_NAME})
  endif()
  if(WIN32)
    set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${D_WINDOWS_DIR})
    if(D_WINDOWS_OUTPUT_NAME)
      set_target_properties(${target} PROPERTIES OUTPUT_NAME ${D_WINDOWS_OUTPUT_NAME})
    endif()
    if(D_WINDOWS_SUFFIX)
      set_target_properties(${target} PROPERTIES SUFFIX ${D_WINDOWS_SUFFIX})
    endif()
    return()
  endif()

  list(SORT D_EXPORTS)
  list(JOIN D_EXPORTS ";\n    " globals)
  set(version_script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(CONFIGURE OUTPUT ${version_script} CONTENT "{\n  global:\n    ${globals};\n  local:\n    *;\n};\n")
  set_target_properties(${target} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${D_LINUX_DIR} LINK_DEPENDS ${version_script})
  target_link_options(${target} PRIVATE -Wl,--version-script=${version_script})
  # Sanitizer runtimes come from the loading program, so only plain builds insist on a closed library.
  if(NOT OXLEN_SANITIZE AND NOT OXLEN_TSAN)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  if(OXLEN_TESTS AND NOT OXLEN_TSAN)
    add_test(NAME ${D_FORMAT}_exports_only_entry_points
      COMMAND ${PROJECT_SOURCE_DIR}/cmake/check-exports.sh $<TARGET_FILE:${target}> ${D_EXPORTS})
  endif()
endfunction()
