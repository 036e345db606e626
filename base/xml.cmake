# Ardavel's XML object model: the node kinds, the attribute lists and the document.
list(APPEND ARDAVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/DOM.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/XMLNode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/XMLDocument.cpp
)
list(APPEND ARDAVEL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/XMLNodeTest.cpp
)
# The document's charsets, file loads and saves, and its parser.
list(APPEND ARDAVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/XMLDocumentFiles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/XMLDocumentParse.cpp
)
list(APPEND ARDAVEL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/XMLDocumentFilesTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/XMLDocumentTest.cpp
)
