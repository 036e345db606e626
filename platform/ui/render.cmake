# The text rendering of windows.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/Render.cpp)
suite_test(ui_render_tests ${CMAKE_CURRENT_LIST_DIR}/tests/RenderTest.cpp)
if(TARGET ui_render_tests)
  target_link_libraries(ui_render_tests PRIVATE platform_internal)
endif()
