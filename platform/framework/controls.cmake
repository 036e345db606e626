# The control classes: the user controls (afxwin.h) and the common controls
# (afxcmn.h).
list(APPEND FRAMEWORK_SOURCES src/Controls.cpp src/ControlsCommon.cpp)
list(APPEND FRAMEWORK_TEST_SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tests/ControlTest.cpp)
