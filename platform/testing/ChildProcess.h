// Running a program of the build as a second process of the test's machine root.
#pragma once

#include <string>
#include <vector>

namespace plat::testing {

// Runs args[0] (a host path) with args[1..] and this process's environment,
// collecting its standard output and error; answers its exit code, or -1 when it
// could not run or did not exit normally.
int RunProgram(const std::vector<std::string>& args, std::string* output);

// The host path of a program built next to the running test.
std::string BuiltProgram(const std::string& name);

}  // namespace plat::testing
