# The common dialogs (commdlg.h), answered from a script.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/src/CommonDialogs.cpp)

suite_test(ui_commondialog_tests ${CMAKE_CURRENT_LIST_DIR}/tests/CommonDialogTest.cpp)
if(TARGET ui_commondialog_tests)
  target_link_libraries(ui_commondialog_tests PRIVATE platform_internal)
endif()
