# Helpers shared by every folder of the suite.

# Our own code: warnings are errors.
function(suite_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A shared library that exports only what its export macro marks.
function(suite_shared_library target)
  add_library(${target} SHARED ${ARGN})
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  suite_warnings(${target})
endfunction()

# A GoogleTest program run by CTest. Each test gets a fresh machine root
# (see platform/testing).
function(suite_test target)
  if(NOT SUITE_TESTS)
    return()
  endif()
  add_executable(${target} ${ARGN})
  target_link_libraries(${target} PRIVATE platform_testing GTest::gtest)
  suite_warnings(${target})
  include(GoogleTest)
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
endfunction()
