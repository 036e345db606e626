# The tag tokenizer: the cursor over a text, its tokens and their owning list.
list(APPEND ARDAVEL_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/src/WideTag.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WideTagArray.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/WideStringParser.cpp
)
list(APPEND ARDAVEL_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tests/TagTokenizerTest.cpp
)
