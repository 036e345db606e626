# Menus: menu objects, windows' menus, templates, and popup menus answered from a
# script.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/MenuObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MenuWindows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/MenuTracking.cpp
)

suite_test(ui_menu_tests ${CMAKE_CURRENT_LIST_DIR}/tests/MenuTest.cpp)
if(TARGET ui_menu_tests)
  target_link_libraries(ui_menu_tests PRIVATE platform_internal)
endif()
suite_test(ui_menu_tracking_tests ${CMAKE_CURRENT_LIST_DIR}/tests/MenuTrackingTest.cpp)
if(TARGET ui_menu_tracking_tests)
  target_link_libraries(ui_menu_tracking_tests PRIVATE platform_internal)
endif()
