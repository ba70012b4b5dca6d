# What the Windows cross build (toolchain cmake/mingw-w64.cmake) needs besides the compiler: GoogleTest built
# from Debian's source package, the header-only libraries from the build machine without its system headers,
# and wine to run the tests, in a private prefix inside the build folder.

# <windows.h> without the min and max macros, which break the standard library's functions of those names.
add_compile_definitions(NOMINMAX WIN32_LEAN_AND_MEAN)

# GoogleTest: Debian ships no MinGW build, only the sources.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
# Its build defines the GTest:: targets that the tests link.
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Header-only libraries: their own package files would add /usr/include, whose C library headers must never
# reach the cross compiler. A folder of links to only their headers stands in for it, as /usr/include does on
# Linux (<nlohmann/json.hpp>, <stb/stb_image.h>).
set(oxlen_host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${oxlen_host_headers})
foreach(folder nlohmann stb)
  file(CREATE_LINK /usr/include/${folder} ${oxlen_host_headers}/${folder} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${oxlen_host_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
# The package's own file then only checks the version and keeps the target above.
set(nlohmann_json_DIR /usr/share/cmake/nlohmann_json CACHE PATH "" FORCE)

# Tests run under wine in a prefix of their own, each program as a user of its own (cmake/wine-run.sh). The
# fixture creates the prefix once (serially, before any test) and keeps one wine server running until the last
# test has finished.
set(OXLEN_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(oxlen_wine_session ${PROJECT_SOURCE_DIR}/cmake/wine-session.sh)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh ${OXLEN_WINE_PREFIX})
add_test(NAME wine_session_start COMMAND ${oxlen_wine_session} start ${OXLEN_WINE_PREFIX})
add_test(NAME wine_session_stop COMMAND ${oxlen_wine_session} stop ${OXLEN_WINE_PREFIX})
set_tests_properties(wine_session_start PROPERTIES FIXTURES_SETUP wine)
set_tests_properties(wine_session_stop PROPERTIES FIXTURES_CLEANUP wine)

# Marks tests that run under wine, so that they wait for the prefix and share the one server.
function(oxlen_runs_under_wine)
  set_tests_properties(${ARGN} PROPERTIES FIXTURES_REQUIRED wine)
endfunction()
