# The dialog manager and property sheets.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/Dialog.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/DialogTemplate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/PropSheet.cpp
)

suite_test(ui_dialog_tests ${CMAKE_CURRENT_LIST_DIR}/tests/DialogTest.cpp)
target_link_libraries(ui_dialog_tests PRIVATE platform_internal)

suite_test(ui_propsheet_tests ${CMAKE_CURRENT_LIST_DIR}/tests/PropSheetTest.cpp)
target_link_libraries(ui_propsheet_tests PRIVATE platform_internal)
