# Dialogs over the layer's dialog manager.
list(APPEND FRAMEWORK_SOURCES
  src/Dialog.cpp
  src/PropertySheet.cpp
)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/DialogTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/PropertySheetTest.cpp
)
