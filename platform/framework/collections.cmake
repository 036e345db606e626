# The collections: CArray, CList, CMap and the typed classes.
list(APPEND FRAMEWORK_SOURCES src/Collections.cpp)
list(APPEND FRAMEWORK_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/CollectionsArrayTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/CollectionsListTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/CollectionsMapTest.cpp
)
# Serialisation needs the archives of the "files" part.
if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/files.cmake)
  list(APPEND FRAMEWORK_TEST_SOURCES
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/CollectionsSerializeTest.cpp)
endif()
