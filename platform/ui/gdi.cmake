# Drawing without a screen: device contexts that record, drawing objects, metrics,
# images and painting.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/src/GdiObjects.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/GdiText.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/GdiDc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/GdiMetrics.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/GdiImages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/GdiPixels.cpp
  ${CMAKE_CURRENT_LIST_DIR}/src/Paint.cpp
)

suite_test(ui_gdi_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/GdiTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/GdiPaintTest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/GdiImageTest.cpp
)
if(TARGET ui_gdi_tests)
  target_link_libraries(ui_gdi_tests PRIVATE platform_internal)
endif()
