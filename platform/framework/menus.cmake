# CMenu and the routing of owner-drawn menu items to its objects.
list(APPEND FRAMEWORK_SOURCES src/Menu.cpp)
list(APPEND FRAMEWORK_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/MenuTest.cpp)
