# The framework's common dialogs (CFileDialog, CColorDialog, CPrintDialog).
list(APPEND FRAMEWORK_SOURCES src/CommonDialog.cpp)
list(APPEND FRAMEWORK_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/CommonDialogTest.cpp)
