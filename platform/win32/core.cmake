# Errors and messages, local memory, system information, the debugger output and
# library loading.
target_sources(platform PRIVATE
  src/Ansi.cpp
  src/Messages.cpp
  src/System.cpp
  src/Debug.cpp
  src/Module.cpp
  src/Security.cpp
)

if(SUITE_TESTS)
  # Libraries that the loader tests load by their Windows names.
  foreach(probe ModuleProbe FailingProbe)
    add_library(${probe} SHARED tests/ModuleProbe.cpp)
    set_target_properties(${probe} PROPERTIES CXX_VISIBILITY_PRESET hidden)
    target_link_libraries(${probe} PRIVATE platform)
    suite_warnings(${probe})
  endforeach()
  target_compile_definitions(ModuleProbe PRIVATE PROBE_NAME="ModuleProbe" PROBE_ATTACH_RESULT=TRUE)
  target_compile_definitions(FailingProbe PRIVATE PROBE_NAME="FailingProbe" PROBE_ATTACH_RESULT=FALSE)
endif()

suite_test(win32_system_tests
  tests/SystemTest.cpp
  tests/MessagesTest.cpp
  tests/ModuleTest.cpp
)
if(SUITE_TESTS)
  add_dependencies(win32_system_tests ModuleProbe FailingProbe)
endif()
