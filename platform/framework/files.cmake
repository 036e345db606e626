# The "files" part: CFile, CStdioFile, CMemFile, CArchive and object serialisation.
list(APPEND FRAMEWORK_SOURCES
  src/File.cpp
  src/StdioFile.cpp
  src/MemFile.cpp
  src/Archive.cpp
)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/FileTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/ArchiveTest.cpp
)
