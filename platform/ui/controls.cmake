# The user controls: static, button, edit, combo box, list box, scroll bar and rich
# edit.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/ControlCommon.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ControlButton.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ControlStatic.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ControlEdit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ControlList.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/ControlRichEdit.cpp
)

suite_test(ui_controls_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/ControlButtonTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ControlEditTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ControlListTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/ControlRichEditTest.cpp
)
if(TARGET ui_controls_tests)
  target_link_libraries(ui_controls_tests PRIVATE platform_internal)
endif()
