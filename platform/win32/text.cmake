# Sources and tests of the text part of the Win32 core.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/CodePages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Chars.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Format.cpp
)

suite_test(win32_text_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/CodePagesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/FormatTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StringsTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TcharNarrowTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/TcharWideTest.cpp
)
# The narrow cases call strncat with a count shorter than the text on purpose (the
# count is what is tested); GCC's -Wstringop-truncation reports exactly that.
set_source_files_properties(${CMAKE_CURRENT_LIST_DIR}/tests/TcharNarrowTest.cpp
  PROPERTIES COMPILE_OPTIONS -Wno-stringop-truncation)
