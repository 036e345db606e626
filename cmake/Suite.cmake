# Helpers shared by every folder of the suite.

option(SUITE_WERROR "Warnings in our own code are errors (CI and developers' builds)" OFF)

# Our own code: all warnings, and errors where the build asks for them. A user's
# optimised build never stops on a newer compiler's warning.
function(suite_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # The platform's application framework mirrors an interface whose virtual
    # functions are overloaded by design (a control's Create beside the window's),
    # which clang's -Wall reports in every source that includes it; g++'s -Wall
    # does not include this warning.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-overloaded-virtual>)
  endif()
  if(SUITE_UNITY_BUILD AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # In a batch every source is an included file, so g++ takes a test fixture in an
    # anonymous namespace, the base of the tests defined beside it, for a type of
    # another file.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-Wno-subobject-linkage>)
  endif()
  if(SUITE_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# A shared library that exports only what its export macro marks.
function(suite_shared_library target)
  add_library(${target} SHARED ${ARGN})
  suite_hidden_visibility(${target})
  suite_warnings(${target})
  suite_library_entry(${target})
endfunction()

# Gives a library the platform's entry object, so that it attaches (DllMain and
# the framework's library start-up) once its static objects are made, also when a
# program links it. Linked objects come before link items, so the entry object,
# the first link item, follows every object of the library: its constructor runs
# after theirs. (Objects a static archive linked later would add would come after
# it; no library links one.)
function(suite_library_entry target)
  target_link_libraries(${target} PRIVATE $<TARGET_OBJECTS:platform_library_entry>)
  add_dependencies(${target} platform_library_entry)
endfunction()

function(suite_hidden_visibility target)
  set_target_properties(${target} PROPERTIES
    CXX_VISIBILITY_PRESET hidden
    C_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# Fails the configure step when a listed source is missing: no source is dropped
# unseen.
function(suite_require_sources)
  foreach(source IN LISTS ARGN)
    if(IS_ABSOLUTE "${source}")
      set(path "${source}")
    else()
      set(path "${CMAKE_CURRENT_SOURCE_DIR}/${source}")
    endif()
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: listed source ${source} does not exist")
    endif()
  endforeach()
endfunction()

# Sources built into several deliverables (each keeps its own module-wide state):
#
#   suite_built_in(<name> SOURCES <file>... [INCLUDE <dir>...] [LINK <target>...]
#                  [WIDTHS ANSI|UNICODE|BOTH])
#
# makes the object library <name> (8-bit) and/or <name>U (UNICODE); a deliverable
# names it in BUILD_IN without the U and gets the one of its width. Its include
# folders reach the deliverable.
function(suite_built_in name)
  cmake_parse_arguments(IN "" "WIDTHS" "SOURCES;INCLUDE;LINK" ${ARGN})
  if(NOT IN_WIDTHS)
    set(IN_WIDTHS BOTH)
  endif()
  suite_require_sources(${IN_SOURCES})
  suite_widths(${IN_WIDTHS} builds)
  foreach(build IN LISTS builds)
    string(REPLACE ":" ";" build "${build}")
    list(GET build 1 width)
    # Named by width whatever the list: <name> for 8-bit text, <name>U for UNICODE.
    if(width STREQUAL "U")
      set(target ${name}U)
    else()
      set(target ${name})
    endif()
    add_library(${target} OBJECT ${IN_SOURCES})
    suite_hidden_visibility(${target})
    suite_warnings(${target})
    target_include_directories(${target} PUBLIC ${IN_INCLUDE})
    suite_width_definitions(${target} ${width})
    suite_width_links(${target} PUBLIC ${width} ${IN_LINK})
  endforeach()
endfunction()

# The builds of a width, each as <name suffix>:<A or U>: ANSI is ":A" (8-bit
# text), UNICODE ":U", BOTH ":A" and "U:U" (the wide one named with U at its end).
function(suite_widths widths out)
  if(widths STREQUAL "ANSI")
    set(${out} ":A" PARENT_SCOPE)
  elseif(widths STREQUAL "UNICODE")
    set(${out} ":U" PARENT_SCOPE)
  elseif(widths STREQUAL "BOTH")
    set(${out} ":A;U:U" PARENT_SCOPE)
  else()
    message(FATAL_ERROR "WIDTHS is ANSI, UNICODE or BOTH, not '${widths}'")
  endif()
endfunction()

# Links each item; an item written NAME@ is the library of the build's width
# (framework@ is framework for 8-bit text, frameworkU for UNICODE).
function(suite_width_links target scope width)
  foreach(item IN LISTS ARGN)
    if(width STREQUAL "U")
      string(REGEX REPLACE "@$" "U" item "${item}")
    else()
      string(REGEX REPLACE "@$" "" item "${item}")
    endif()
    target_link_libraries(${target} ${scope} ${item})
  endforeach()
endfunction()

# Compiles target in the build's width.
function(suite_width_definitions target width)
  if(width STREQUAL "U")
    target_compile_definitions(${target} PUBLIC UNICODE _UNICODE)
  endif()
endfunction()

# One deliverable of the suite:
#
#   suite_deliverable(<name>
#     KIND SHARED|PLUGIN|PROGRAM   a library others link, a library loaded by name
#                                  (it exports only its entry points), or a program
#     WIDTHS ANSI|UNICODE|BOTH     8-bit text, UNICODE, or both: <name> and <name>U
#                                  from one source list
#     SOURCES <file>...            its own sources, each listed
#     [MAIN <file>]                a program's entry point, kept out of <name>_objects
#     [BUILD_IN <name>...]         sources built in from elsewhere (suite_built_in),
#                                  in the build's width
#     [INCLUDE <dir>...]           public include folders
#     [LINK <target>...]           what it links (NAME@ for the width's library)
#     [DEFINES <definition>...]    its own compile definitions
#     [NO_PCH])                    no precompiled header (see suite_object_pch)
#
# Its sources are compiled once per width into the object library <name>_objects
# (<name>U_objects), which the deliverable is made from and its tests may build in.
# Deliverables are the suite's Windows code: they see the public headers of the
# platform rooms they link and nothing else; a check (ctest label "boundary")
# shows that the layer's private headers and the machine's control surface cannot
# be included from them.
function(suite_deliverable name)
  cmake_parse_arguments(D "NO_PCH" "KIND;WIDTHS;MAIN" "SOURCES;BUILD_IN;INCLUDE;LINK;DEFINES"
                        ${ARGN})
  if(NOT D_KIND MATCHES "^(SHARED|PLUGIN|PROGRAM)$")
    message(FATAL_ERROR "${name}: KIND is SHARED, PLUGIN or PROGRAM, not '${D_KIND}'")
  endif()
  suite_require_sources(${D_SOURCES} ${D_MAIN})
  suite_widths(${D_WIDTHS} builds)
  foreach(build IN LISTS builds)
    string(REPLACE ":" ";" build "${build}")
    list(GET build 0 suffix)
    list(GET build 1 width)
    set(target ${name}${suffix})
    set(objects ${target}_objects)
    add_library(${objects} OBJECT ${D_SOURCES})
    suite_hidden_visibility(${objects})
    suite_warnings(${objects})
    target_include_directories(${objects} PUBLIC ${D_INCLUDE})
    target_compile_definitions(${objects} PUBLIC ${D_DEFINES})
    suite_width_definitions(${objects} ${width})
    suite_width_links(${objects} PUBLIC ${width} ${D_LINK})
    set(built_in)
    foreach(in IN LISTS D_BUILD_IN)
      if(width STREQUAL "U")
        set(in ${in}U)
      endif()
      list(APPEND built_in ${in})
      # Usage requirements only: an object library takes no objects from another.
      target_link_libraries(${objects} PUBLIC ${in})
    endforeach()
    set_property(TARGET ${objects} PROPERTY SUITE_BUILT_IN ${built_in})
    # Libraries of a few sources gain nothing from a precompiled header.
    list(FILTER D_SOURCES INCLUDE REGEX "\\.(cc|cpp|cxx)$")
    list(LENGTH D_SOURCES source_count)
    if(NOT D_NO_PCH AND source_count GREATER_EQUAL 5)
      if(D_LINK MATCHES "(^|;)framework@?(;|$)")
        suite_object_pch(${objects} <afx.h> <afxwin.h> ${SUITE_PCH_STANDARD_HEADERS})
      else()
        suite_object_pch(${objects} ${SUITE_PCH_STANDARD_HEADERS})
      endif()
    endif()

    if(D_KIND STREQUAL "PROGRAM")
      add_executable(${target} ${D_MAIN})
    else()
      add_library(${target} SHARED ${D_MAIN})
      suite_library_entry(${target})
    endif()
    suite_hidden_visibility(${target})
    suite_warnings(${target})
    suite_build_in(${target} ${target})
    suite_boundary_checks(${target})
  endforeach()
endfunction()

# Builds a deliverable's objects, and the sources it builds in from elsewhere, into
# target (the deliverable itself, or a test of its internals). An object library's
# objects reach only the targets that link it directly, so each is linked here.
function(suite_build_in target deliverable)
  set(objects ${deliverable}_objects)
  get_target_property(built_in ${objects} SUITE_BUILT_IN)
  target_link_libraries(${target} PUBLIC ${objects})
  if(built_in)
    target_link_libraries(${target} PUBLIC ${built_in})
  endif()
endfunction()

# Two compile checks per deliverable, run by CTest: a source that includes one of
# the layer's private headers, and one that includes the machine's control
# surface, each compiled with the deliverable's own include folders and
# definitions, must stop on the missing header.
function(suite_boundary_checks target)
  if(NOT SUITE_TESTS)
    return()
  endif()
  foreach(kind IN ITEMS private control)
    set(check boundary_${target}_${kind})
    add_library(${check} OBJECT EXCLUDE_FROM_ALL
                ${PROJECT_SOURCE_DIR}/cmake/boundary/Includes_${kind}.cpp)
    target_include_directories(${check} PRIVATE
      $<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${check} PRIVATE
      $<TARGET_PROPERTY:${target},COMPILE_DEFINITIONS>)
    add_test(NAME ${check}
             COMMAND ${CMAKE_COMMAND} --build ${CMAKE_BINARY_DIR} --target ${check})
    if(kind STREQUAL "private")
      set(header "plat/Paths.h")
    else()
      set(header "machine/Root.h")
    endif()
    # Passes only on the header not being found, not on any other failure (g++
    # and clang each word it their own way).
    set_tests_properties(${check} PROPERTIES
      PASS_REGULAR_EXPRESSION "${header}: No such file or directory;'${header}' file not found"
      RESOURCE_LOCK build_tree
      LABELS boundary)
  endforeach()
endfunction()

option(SUITE_TEST_EACH "CTest runs each test in a process of its own" OFF)

# A GoogleTest program run by CTest: whole, every test in one process (the
# program's tests reset what they change, and the program makes a fresh machine
# root, see platform/testing), or with SUITE_TEST_EACH each test in a process and
# a machine root of its own. Either way it runs through cmake/RunTestProgram.sh,
# which fails a program that ended before its last test had run. PROPERTIES are
# given to its CTest test, or to each of its tests.
#
#   suite_test(<target> <source>... [PROPERTIES <property> <value>...])
set(SUITE_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/RunTestProgram.sh)
function(suite_test target)
  if(NOT SUITE_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "" "" "PROPERTIES" ${ARGN})
  add_executable(${target} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${target} PRIVATE platform_testing GTest::gtest)
  suite_warnings(${target})
  if(SUITE_SANITIZE)
    # The tests' own bodies, thousands of short-lived assertion temporaries, are
    # not watched for stack use after scope: that instrumentation doubles the time
    # to build them. The code under test keeps it.
    target_compile_options(${target} PRIVATE -fno-sanitize-address-use-after-scope)
  endif()
  if(SUITE_TEST_EACH)
    # The module runs the tests it finds through the target's launcher (its
    # emulator before CMake 3.29): both are set, and a runner run by another
    # leaves the watching to the outer one.
    set_target_properties(${target} PROPERTIES
      CROSSCOMPILING_EMULATOR ${SUITE_TEST_RUNNER}
      TEST_LAUNCHER ${SUITE_TEST_RUNNER})
    include(GoogleTest)
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120 ${T_PROPERTIES})
  else()
    add_test(NAME ${target} COMMAND ${SUITE_TEST_RUNNER} $<TARGET_FILE:${target}>)
    set_tests_properties(${target} PROPERTIES TIMEOUT 900 ${T_PROPERTIES})
  endif()
endfunction()

# Tells CTest that a test, a test program run whole, takes about <seconds>, so that
# it starts before the shorter ones and a machine of few cores does not end its
# run on it alone. Nothing when each test runs in a process of its own.
function(suite_test_cost test seconds)
  if(SUITE_TESTS AND NOT SUITE_TEST_EACH)
    set_tests_properties(${test} PROPERTIES COST ${seconds})
  endif()
endfunction()

# Test programs of one group share one precompiled header of the test framework
# and the application framework: the first program of the group builds it, the
# others reuse it. A group's programs are built with the same options and text
# width (one library's tests in one width); a program whose definitions do not fit
# the header still builds, from the headers themselves. HEADERS replaces the
# framework's headers for tests that do not stand on it.
function(suite_test_pch target group)
  if(NOT SUITE_TESTS OR NOT SUITE_TEST_PCH)
    return()
  endif()
  cmake_parse_arguments(P "" "" "HEADERS" ${ARGN})
  if(NOT P_HEADERS)
    set(P_HEADERS <afx.h> <afxwin.h>)
  endif()
  get_property(host GLOBAL PROPERTY SUITE_TEST_PCH_${group})
  if(host)
    target_precompile_headers(${target} REUSE_FROM ${host})
  else()
    target_precompile_headers(${target} PRIVATE <gtest/gtest.h> ${P_HEADERS})
    set_property(GLOBAL PROPERTY SUITE_TEST_PCH_${group} ${target})
  endif()
endfunction()

# The larger libraries' objects share one precompiled header of the headers
# nearly all of their sources include (the framework's, the standard library's):
# parsing them once instead of once a source takes most of the time out of
# building these libraries. A source that defines or undefines a macro before its
# first include is built from the headers themselves, so that it still sees its
# own definitions.
set(SUITE_PCH_STANDARD_HEADERS <algorithm> <cstring> <map> <memory> <mutex> <string> <vector>)
function(suite_object_pch target)
  if(NOT SUITE_OBJECT_PCH)
    return()
  endif()
  set(headers)
  foreach(header IN LISTS ARGN)
    list(APPEND headers "$<$<COMPILE_LANGUAGE:CXX>:${header}>")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${headers})
  suite_cxx_sources(${target} paths)
  foreach(path IN LISTS paths)
    suite_defines_before_include("${path}" defines)
    if(defines)
      set_property(SOURCE "${path}" TARGET_DIRECTORY ${target}
                   PROPERTY SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()

# The C++ sources a target lists, as absolute paths; sources given by generator
# expressions (other targets' objects) are left out.
function(suite_cxx_sources target out)
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(paths)
  foreach(source IN LISTS sources)
    if(source MATCHES "\\.(cc|cpp|cxx)$" AND NOT source MATCHES "^\\$<")
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE
                 OUTPUT_VARIABLE path)
      list(APPEND paths "${path}")
    endif()
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()

# Whether a source defines or undefines a macro before its first include: such a
# source must see only its own definitions, so it is built from the headers
# themselves and on its own.
function(suite_defines_before_include path out)
  file(READ "${path}" text LIMIT 16384)
  string(FIND "${text}" "#include" first)
  set(result OFF)
  if(first GREATER 0)
    string(SUBSTRING "${text}" 0 ${first} head)
    if(head MATCHES "#[ \t]*(define|undef)[ \t]")
      set(result ON)
    endif()
  endif()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Batched builds: each target's sources are compiled a batch at a time, one
# compiler run for several sources, so the headers they share are read and their
# inline code generated once a batch instead of once a source (less than half the
# build's processor time). A source stays on its own when it defines a macro
# before its first include, when the build generates it, or when it is listed in
# cmake/UnityAlone.cmake: its file-local names or its system headers clash with
# another source of its target.
# Called once, after every folder is added.
function(suite_unity_exclusions)
  if(NOT SUITE_UNITY_BUILD)
    return()
  endif()
  include(${PROJECT_SOURCE_DIR}/cmake/UnityAlone.cmake)
  list(TRANSFORM SUITE_UNITY_ALONE PREPEND "${PROJECT_SOURCE_DIR}/")
  suite_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    suite_cxx_sources(${target} paths)
    foreach(path IN LISTS paths)
      set(alone OFF)
      cmake_path(IS_PREFIX CMAKE_BINARY_DIR "${path}" generated)
      if(generated OR path IN_LIST SUITE_UNITY_ALONE)
        set(alone ON)
      elseif(EXISTS "${path}")
        suite_defines_before_include("${path}" alone)
      endif()
      if(alone)
        set_property(SOURCE "${path}" TARGET_DIRECTORY ${target}
                     PROPERTY SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()

# The g++ check's configuration (tools/gcc-check.sh): every source of the
# deliverables compiled on its own and from its own includes, with neither a batch
# nor a precompiled header, so that a source that leans on an include or a name of
# another source of its batch, or on the precompiled header, is seen. Once a
# source: in one text width, the 8-bit build of a library built in both (its
# UNICODE twin, <name>U or <name>U_objects, stays batched). The platform layer, the
# emulators, the demo, the tools and the tests stay batched: every source of the
# tree on its own would take the check four times as long as batches, more than
# CI has time for (the deliverables' alone, three times).
# Called once, after every folder.
option(SUITE_SOURCES_ALONE "Compile the deliverables' sources each on its own (g++ check)" OFF)
set(SUITE_DELIVERABLE_FOLDERS
    base strings printing agent utility update wifi setup mime lan installer)
function(suite_sources_alone)
  if(NOT SUITE_SOURCES_ALONE)
    return()
  endif()
  foreach(folder IN LISTS SUITE_DELIVERABLE_FOLDERS)
    suite_targets_below(${PROJECT_SOURCE_DIR}/${folder} targets)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      get_target_property(dir ${target} SOURCE_DIR)
      if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY"
         OR dir MATCHES "/tests$")
        continue()
      endif()
      string(REGEX REPLACE "U_objects$" "_objects" narrow ${target})
      string(REGEX REPLACE "U$" "" narrow ${narrow})
      if(NOT narrow STREQUAL target AND TARGET ${narrow})
        continue()
      endif()
      set_target_properties(${target} PROPERTIES
        UNITY_BUILD OFF
        DISABLE_PRECOMPILE_HEADERS ON)
    endforeach()
  endforeach()
endfunction()

# A module that a test loads by name, standing for a program's own module that
# uses a deliverable of both widths: <name> links <deliverable>, <name>U links
# <deliverable>U.
function(suite_test_module name source deliverable)
  foreach(width IN ITEMS "" U)
    add_library(${name}${width} SHARED ${source})
    suite_hidden_visibility(${name}${width})
    suite_warnings(${name}${width})
    target_link_libraries(${name}${width} PRIVATE ${deliverable}${width})
  endforeach()
endfunction()

# The unload test of a deliverable of both widths and of the test module that
# uses it: <name> for <deliverable> and <module>, <name>U for the UNICODE ones.
# Each links the framework of its width, as the deliverable's callers do. The
# test names its suite UNLOAD_SUITE and loads UNLOAD_LIBRARY and UNLOAD_MODULE.
function(suite_unload_test name source deliverable module)
  foreach(width IN ITEMS "" U)
    suite_test(${name}${width} ${source})
    target_link_libraries(${name}${width} PRIVATE framework${width} machine_control)
    target_compile_definitions(${name}${width} PRIVATE
      UNLOAD_SUITE=${deliverable}${width}Unload
      UNLOAD_LIBRARY="${deliverable}${width}.dll"
      UNLOAD_MODULE="${module}${width}.dll")
    add_dependencies(${name}${width} ${deliverable}${width} ${module}${width})
    suite_reloads_libraries(${name}${width})
  endforeach()
endfunction()

# Marks programs that load a library again after freeing it: a test that loads a
# library for each test or round, or one whose code under test does. In a
# sanitized build they run with AddressSanitizer's one-definition check off
# (platform/win32/entry/ReloadingProgramSanitizer.cpp); every other program keeps
# it (platform/win32/entry/ProgramSanitizer.cpp).
function(suite_reloads_libraries)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      set_target_properties(${target} PROPERTIES SUITE_RELOADS_LIBRARIES ON)
    endif()
  endforeach()
endfunction()

# Gives every program of the build the sanitizers' settings of a sanitized build
# (platform/win32/entry/ProgramSanitizer.cpp), or those of a program that loads a
# library again after freeing it (suite_reloads_libraries), but a program whose
# SUITE_OWN_SANITIZER_SETTINGS property is set, which defines its own. Called
# once, after every folder.
function(suite_program_sanitizer_settings)
  suite_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(own ${target} SUITE_OWN_SANITIZER_SETTINGS)
    get_target_property(reloads ${target} SUITE_RELOADS_LIBRARIES)
    if(NOT type STREQUAL "EXECUTABLE" OR own)
      continue()
    elseif(reloads)
      target_sources(${target} PRIVATE
                     $<TARGET_OBJECTS:platform_reloading_program_sanitizer>)
    else()
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:platform_program_sanitizer>)
    endif()
  endforeach()
endfunction()

# The targets made in a folder and the folders below it.
function(suite_targets_below folder out)
  get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(folders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(below IN LISTS folders)
    suite_targets_below(${below} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()
