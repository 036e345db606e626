# The framework's sockets: CAsyncSocket and CSocket.
list(APPEND FRAMEWORK_SOURCES
  src/Sockets.cpp
  src/SocketsBlocking.cpp
)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/SocketsTest.cpp
)
