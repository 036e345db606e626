# The property pages, languages and About box, with the plug-in's sources built
# in (it exports only its entry points); the common property-sheet library is
# loaded by name as the driver loads it.
suite_test(pivrel_pages_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/DevicePageTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/LanguageTest.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/PagesTest.cpp
  ${PIVREL_SOURCES}
)
if(TARGET pivrel_pages_tests)
  target_compile_definitions(pivrel_pages_tests PRIVATE ${PIVREL_DEFINITIONS})
  target_include_directories(pivrel_pages_tests PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(pivrel_pages_tests PRIVATE platform platform_internal
    suite_machine_setup emulated_printer)
  # Loaded by name: the common property-sheet library by the device sheet, the
  # language monitor by the spooler for the real job.
  add_dependencies(pivrel_pages_tests Pivrel compstui Monvale)
endif()
