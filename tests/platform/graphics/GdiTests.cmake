# The GDI+ backend's drawing tests, run under wine (included from this folder's CMakeLists.txt).
if(WIN32)
  oxlen_add_test(graphics_gdi_drawing_tests SOURCES ${CMAKE_CURRENT_LIST_DIR}/GdiDrawingTest.cpp
    ${CMAKE_CURRENT_LIST_DIR}/GdiWindowSurfaceTest.cpp LIBS oxlen_platform graphics_test_resources)
endif()
