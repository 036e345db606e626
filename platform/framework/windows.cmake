# The windowing classes: message maps, CWnd and its handle maps, data exchange.
list(APPEND FRAMEWORK_SOURCES
  src/CmdTarget.cpp
  src/Wnd.cpp
  src/WndOperations.cpp
  src/DataExchange.cpp
)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/WndTest.cpp
)
