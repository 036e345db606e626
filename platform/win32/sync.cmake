# Sources and tests of the sync part of the Win32 core.
target_sources(platform PRIVATE
  src/SyncSegment.cpp
  src/SyncObjects.cpp
  src/SyncWait.cpp
  src/SyncCritical.cpp
  src/Mapping.cpp
  src/Thread.cpp
  src/Process.cpp
  src/ProcessCommandLine.cpp
)

if(SUITE_TESTS)
  # The other process of the cross-process tests.
  add_executable(win32_sync_child tests/SyncChild.cpp)
  target_link_libraries(win32_sync_child PRIVATE platform)
  suite_warnings(win32_sync_child)
endif()

suite_test(win32_sync_tests
  tests/SyncObjectsTest.cpp
  tests/SyncThreadTest.cpp
  tests/SyncProcessTest.cpp
)
if(SUITE_TESTS)
  target_compile_definitions(win32_sync_tests PRIVATE
    SYNC_CHILD_PATH="$<TARGET_FILE:win32_sync_child>")
  add_dependencies(win32_sync_tests win32_sync_child)
endif()
