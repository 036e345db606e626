# The dialog manager and property sheets.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/Dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DialogTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/PropSheet.cpp
)

suite_test(ui_dialog_tests ${CMAKE_CURRENT_LIST_DIR}/tests/DialogTest.cpp)
if(TARGET ui_dialog_tests)
  target_link_libraries(ui_dialog_tests PRIVATE platform_internal)
endif()

suite_test(ui_propsheet_tests ${CMAKE_CURRENT_LIST_DIR}/tests/PropSheetTest.cpp)
if(TARGET ui_propsheet_tests)
  target_link_libraries(ui_propsheet_tests PRIVATE platform_internal)
endif()
