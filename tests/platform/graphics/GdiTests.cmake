# The drawing tests against the GDI+ backend, run under wine (included from this folder's CMakeLists.txt): the
# same pixel facts as with Cairo, and the GDI+ window surface.
if(WIN32)
  oxlen_add_test(graphics_gdi_drawing_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/DrawingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GdiWindowSurfaceTest.cpp LIBS oxlen_platform graphics_test_resources)
endif()
