# The drawing classes: CGdiObject and its kinds, CDC and its window and painting forms.
list(APPEND FRAMEWORK_SOURCES src/Gdi.cpp)
list(APPEND FRAMEWORK_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/GdiTest.cpp)
