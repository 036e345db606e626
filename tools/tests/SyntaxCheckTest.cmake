# Runs tools/syntax-check.py on compile commands of a few sources written here and
# checks its exit code and report. A source tree and a build folder side by side
# under WORK: a source in the build folder counts as generated and is left out.
#   cmake -DPYTHON=... -DSCRIPT=... -DCXX=... -DWORK=... -P SyntaxCheckTest.cmake
file(REMOVE_RECURSE "${WORK}")
set(tree "${WORK}/tree")
set(build "${WORK}/build")
file(MAKE_DIRECTORY "${tree}" "${build}")
file(WRITE "${tree}/Clean.cpp" "#include <vector>\nint Size() { return int(std::vector<int>(3).size()); }\n")
# Leans on an include it does not make.
file(WRITE "${tree}/Lacks.cpp" "int Size() { return int(std::vector<int>(3).size()); }\n")
file(WRITE "${build}/Generated.cpp" "int Size() { return 3; }\n")

set(failures 0)
# check(<name> <expected exit code> <pattern the report must match> <source>...)
function(check name code pattern)
  set(entries)
  foreach(source IN LISTS ARGN)
    get_filename_component(stem "${source}" NAME_WE)
    list(APPEND entries "{\"directory\": \"${build}\", \"file\": \"${source}\", \"command\": \"\\\"${CXX}\\\" -std=c++20 -o ${stem}.o -c \\\"${source}\\\"\"}")
  endforeach()
  list(JOIN entries ",\n" entries)
  file(WRITE "${build}/compile_commands.json" "[${entries}]\n")
  execute_process(COMMAND "${PYTHON}" "${SCRIPT}" "${build}/compile_commands.json" "${tree}" 2
                  RESULT_VARIABLE rc OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT rc STREQUAL code OR NOT output MATCHES "${pattern}")
    message(SEND_ERROR "${name}: exit code ${rc} (expected ${code}), report:\n${output}")
  else()
    message(STATUS "${name}: exit code ${rc}")
  endif()
endfunction()

check("clean source" 0 "1 of 1 compile steps clean" "${tree}/Clean.cpp")
check("source lacking an include" 1 "FAILED: [^\n]*/Lacks.cpp.*1 of 2 compile steps clean"
      "${tree}/Clean.cpp" "${tree}/Lacks.cpp")
check("no compile step" 1 "no source to check")
check("generated sources only" 1 "no source to check" "${build}/Generated.cpp")
