# The control classes: the user controls (afxwin.h) and the common controls
# (afxcmn.h). Included by gdi.cmake as well, for as long as the part list does not
# name it; the guard keeps it to one inclusion.
include_guard(DIRECTORY)
list(APPEND FRAMEWORK_SOURCES src/Controls.cpp src/ControlsCommon.cpp)
list(APPEND FRAMEWORK_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/ControlTest.cpp)
