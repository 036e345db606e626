# Text codecs and file loaders (_StringUtility).
list(APPEND ARDAVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/StringUtility.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/StringUtilityFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Iso8859Tables.cpp
)
list(APPEND ARDAVEL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/StringUtilityTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/StringUtilityFilesTest.cpp
)
