# Sources and tests of the files part of the Win32 core.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/Paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/FilesCommon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/FilesOps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/FilesFind.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Time.cpp
)

suite_test(win32_files_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/PathsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FilesFindTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TimeTest.cpp
)
