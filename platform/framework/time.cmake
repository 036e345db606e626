# CTime, CTimeSpan, COleDateTime and COleDateTimeSpan.
list(APPEND FRAMEWORK_SOURCES src/TimeCommon.cpp src/Time.cpp src/TimeOle.cpp src/TimeArchive.cpp)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/TimeTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/OleDateTimeTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/TimeArchiveTest.cpp)
