# Pictures and fonts compiled into the program. Each file becomes a generated C++ array; a generated table
# registers them at start-up under the file's name in capitals, with the extension in capitals as the type
# ("Bypass@2x.png" -> "BYPASS@2X.PNG" of type "PNG"), where FindEmbeddedResource (platform/graphics/Resources.h)
# finds them. Windows: the files are Windows resources of those names and types instead, compiled with the
# resource compiler into an object that each module linking the list carries; the generated table names them and
# finds them at start-up in the module (platform/win32/ModuleResources.h).
#
# oxlen_embed_resources(<target> [FILES <file>...] [HEX_FILES <file>...] [DEPENDS <target>...])
#   An object library, so that its start-up registration is linked whole into whatever links it (link it
#   directly into each program or plug-in module, not through a static library). HEX_FILES hold the bytes as
#   hexadecimal text and are registered under their name without the ".hex" ending: small test pictures that a
#   CMake file writes.
#
# oxlen_embedded_resources: the product's resources, every file in the global property OXLEN_RESOURCE_FILES
# (absolute paths, filled by resources/ and built by its target oxlen_resources), defined once the whole project
# has been read. Deliverables and tools link it.
#
# Script mode, one file per run:
#   cmake -DINPUT=<file> -DOUTPUT=<cpp> -DSYMBOL=<identifier> -DHEX=<ON|OFF> -P Resources.cmake

if(CMAKE_SCRIPT_MODE_FILE)
  if(HEX)
    file(READ ${INPUT} hex)
    string(REGEX REPLACE "[^0-9a-fA-F]" "" hex "${hex}")
    string(TOLOWER "${hex}" hex)
  else()
    file(READ ${INPUT} hex HEX)
  endif()
  string(LENGTH "${hex}" digits)
  math(EXPR size "${digits} / 2")
  if(size EQUAL 0)
    # An array cannot be empty; the size says there is nothing in it.
    set(bytes "0x00,")
  else()
    # 32 bytes a line.
    string(REGEX REPLACE "(................................................................)" "\\1\n" hex "${hex}")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  endif()
  file(WRITE ${OUTPUT}.tmp
    "// Generated from ${INPUT}.\n"
    "#include <cstddef>\n"
    "namespace oxlen_embedded {\n"
    "extern const unsigned char ${SYMBOL}[];\n"
    "extern const std::size_t ${SYMBOL}_size;\n"
    "alignas(16) const unsigned char ${SYMBOL}[] = {\n${bytes}\n};\n"
    "const std::size_t ${SYMBOL}_size = ${size};\n"
    "}  // namespace oxlen_embedded\n")
  file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
  file(REMOVE ${OUTPUT}.tmp)
  return()
endif()

include_guard(GLOBAL)

function(oxlen_embed_resources target)
  set(script ${CMAKE_CURRENT_FUNCTION_LIST_FILE})
  cmake_parse_arguments(E "" "" "FILES;HEX_FILES;DEPENDS" ${ARGN})
  set(folder ${CMAKE_BINARY_DIR}/embedded/${target})
  string(MAKE_C_IDENTIFIER "${target}" prefix)
  set(sources)
  set(declarations)
  set(entries)
  set(rc_files)
  set(index 0)
  # Windows: each entry is preceded by a LANGUAGE statement, without which the resource compiler would join a
  # file's quoted path to the quoted name of the next entry.
  set(rc_content "// Generated: the resources of ${target}.\n")
  foreach(file IN LISTS E_FILES E_HEX_FILES)
    get_filename_component(name ${file} NAME)
    set(hex OFF)
    if(file IN_LIST E_HEX_FILES)
      set(hex ON)
      string(REGEX REPLACE "\\.hex$" "" name "${name}")
    endif()
    string(TOUPPER "${name}" name)
    set(type "")
    if(name MATCHES "\\.([^.]*)$")
      set(type ${CMAKE_MATCH_1})
    endif()
    if(WIN32)
      if(hex)
        # The bytes themselves, in escapes of two hexadecimal digits, 8 a line.
        file(READ ${file} bytes)
        string(REGEX REPLACE "[^0-9a-fA-F]" "" bytes "${bytes}")
        string(REGEX REPLACE "([0-9a-fA-F][0-9a-fA-F])" "\\\\x\\1" bytes "${bytes}")
        string(REGEX REPLACE "((\\\\x..)(\\\\x..)(\\\\x..)(\\\\x..)(\\\\x..)(\\\\x..)(\\\\x..)(\\\\x..))" "\\1\n" bytes "${bytes}")
        string(REGEX REPLACE "\n$" "" bytes "${bytes}")
        string(REGEX REPLACE "([^\n]+)" "  \"\\1\"," bytes "${bytes}")
        string(REGEX REPLACE ",$" "" bytes "${bytes}")
        string(APPEND rc_content "LANGUAGE 0, 0\n\"${name}\" ${type} {\n${bytes}\n}\n")
        set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${file})
      else()
        string(APPEND rc_content "LANGUAGE 0, 0\n\"${name}\" ${type} \"${file}\"\n")
        list(APPEND rc_files ${file})
      endif()
      string(APPEND entries "    {\"${name}\", \"${type}\", nullptr, 0},\n")
      math(EXPR index "${index} + 1")
      continue()
    endif()
    set(symbol ${prefix}_${index})
    set(source ${folder}/${symbol}.cpp)
    add_custom_command(OUTPUT ${source}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${file} -DOUTPUT=${source} -DSYMBOL=${symbol} -DHEX=${hex}
        -P ${script}
      DEPENDS ${file} ${script}
      COMMENT "Embedding ${name}"
      VERBATIM)
    list(APPEND sources ${source})
    string(APPEND declarations
      "extern const unsigned char ${symbol}[];\nextern const std::size_t ${symbol}_size;\n")
    string(APPEND entries "    {\"${name}\", \"${type}\", oxlen_embedded::${symbol}, oxlen_embedded::${symbol}_size},\n")
    math(EXPR index "${index} + 1")
  endforeach()

  set(table ${folder}/${prefix}_table.cpp)
  if(index EQUAL 0)
    set(content "// Generated: no resources.\n")
  elseif(WIN32)
    string(CONCAT content
      "// Generated: the table of ${target}, its bytes in this module's resources.\n"
      "#include \"platform/win32/ModuleResources.h\"\n\n"
      "namespace {\n"
      "platform::EmbeddedResource kTable[] = {\n${entries}};\n"
      "[[maybe_unused]] const bool registered = platform::RegisterModuleResources(kTable, ${index});\n"
      "}  // namespace\n")
  else()
    string(CONCAT content
      "// Generated: the table of ${target}.\n"
      "#include <cstddef>\n\n"
      "#include \"platform/graphics/Resources.h\"\n\n"
      "namespace oxlen_embedded {\n${declarations}}  // namespace oxlen_embedded\n\n"
      "namespace {\n"
      "const platform::EmbeddedResource kTable[] = {\n${entries}};\n"
      "[[maybe_unused]] const bool registered = platform::RegisterEmbeddedResources(kTable, ${index});\n"
      "}  // namespace\n")
  endif()
  file(WRITE ${table}.tmp "${content}")
  file(COPY_FILE ${table}.tmp ${table} ONLY_IF_DIFFERENT)
  file(REMOVE ${table}.tmp)

  add_library(${target} OBJECT ${table} ${sources})
  oxlen_layer(${target} platform)
  target_link_libraries(${target} PUBLIC oxlen_platform)
  if(WIN32 AND index GREATER 0)
    # The compiled resources reach every module that links the list, as its objects do.
    set(rc ${folder}/${prefix}.rc)
    set(rc_object ${folder}/${prefix}_rc.obj)
    file(WRITE ${rc}.tmp "${rc_content}")
    file(COPY_FILE ${rc}.tmp ${rc} ONLY_IF_DIFFERENT)
    file(REMOVE ${rc}.tmp)
    add_custom_command(OUTPUT ${rc_object}
      COMMAND ${CMAKE_RC_COMPILER} -O coff -i ${rc} -o ${rc_object}
      DEPENDS ${rc} ${rc_files}
      COMMENT "Compiling the resources of ${target}"
      VERBATIM)
    add_custom_target(${target}_rc DEPENDS ${rc_object})
    add_dependencies(${target} ${target}_rc)
    target_link_libraries(${target} INTERFACE ${rc_object})
  endif()
  foreach(dependency IN LISTS E_DEPENDS)
    add_dependencies(${target} ${dependency})
  endforeach()
endfunction()

# The product's resources, once every folder has added its files to the property.
function(oxlen_define_embedded_resources)
  get_property(files GLOBAL PROPERTY OXLEN_RESOURCE_FILES)
  set(dependencies)
  if(TARGET oxlen_resources)
    set(dependencies oxlen_resources)
  endif()
  oxlen_embed_resources(oxlen_embedded_resources FILES ${files} DEPENDS ${dependencies})
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL oxlen_define_embedded_resources)
