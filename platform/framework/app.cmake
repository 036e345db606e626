# Threads, the application object and the synchronisation classes.
list(APPEND FRAMEWORK_SOURCES
  src/SyncObjects.cpp
  src/AppThread.cpp
  src/AppWinApp.cpp
  src/AppProfileIni.cpp
)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/SyncObjectsTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/AppThreadTest.cpp
)
# The application object is one per program: its tests are a program of their own.
if(SUITE_TESTS)
  foreach(width IN ITEMS "" U)
    set(target framework${width}_app_tests)
    suite_test(${target} ${CMAKE_CURRENT_SOURCE_DIR}/tests/AppWinAppTest.cpp)
    target_link_libraries(${target} PRIVATE framework${width})
    target_compile_definitions(${target} PRIVATE APPTEST_EXE="${target}")
  endforeach()
endif()
