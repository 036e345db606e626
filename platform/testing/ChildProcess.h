// Running a program of the build as a second process of the test's machine root.
#pragma once

#include <string>
#include <vector>

namespace plat::testing {

// Runs args[0] (a host path) with args[1..] and this process's environment,
// collecting its standard output and error; answers its exit code, or -1 when it
// could not run or did not exit normally.
int RunProgram(const std::vector<std::string>& args, std::string* output);
// The same, as a user starts it from a terminal: its standard output and error
// on a pseudo-terminal (without output processing, so lines end in "\n"), its
// input empty.
int RunProgramOnTerminal(const std::vector<std::string>& args, std::string* output);

// A pseudo-terminal without output processing: `terminal` is the side a program
// writes to (isatty is true of it), `controller` the side the test reads. Both
// descriptors close on exec; false when none can be had.
bool OpenPseudoTerminal(int* controller, int* terminal);

// The host path of a program built next to the running test.
std::string BuiltProgram(const std::string& name);

// A program of the build run as a second process with pipes on its standard input
// and output (its error too when asked), for tests that talk to it line by line;
// killed, if still running, when the object goes.
class PipedProgram {
public:
    PipedProgram() = default;
    PipedProgram(const PipedProgram&) = delete;
    PipedProgram& operator=(const PipedProgram&) = delete;
    ~PipedProgram();

    // Starts the program built next to the test (BuiltProgram(name)) with args.
    bool Start(const std::string& name, std::vector<std::string> args, bool errorsToo = false);
    // One line of its output; empty on time-out or end of output.
    std::string ReadLine(int timeoutMs = 20000);
    // Writes one line to its standard input.
    bool Command(const std::string& line);
    void CloseInput();
    // Its exit status once it has ended (it closes its output when it does).
    int WaitExit();
    int Pid() const { return pid_; }

private:
    int pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
    std::string pending_;
};

}  // namespace plat::testing
