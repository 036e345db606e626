# Module states of the program and its libraries, and extension libraries.
list(APPEND FRAMEWORK_SOURCES
  src/ModuleState.cpp
)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ModuleStateTest.cpp
)
