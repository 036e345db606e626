# The common controls (commctrl.h).
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/CommonControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/CommonRangeControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/CommonTreeView.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/CommonImageList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/CommonSmallControls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/CommonTooltip.cpp
)

suite_test(ui_commoncontrols_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommonRangeControlsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommonTreeViewTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommonControlsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/CommonWideMacrosTest.cpp
)
if(TARGET ui_commoncontrols_tests)
  target_link_libraries(ui_commoncontrols_tests PRIVATE platform_internal)
  # One file is built wide, as the UNICODE deliverables include the header.
  set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/CommonWideMacrosTest.cpp
    PROPERTIES COMPILE_DEFINITIONS "UNICODE;_UNICODE")
endif()
