#include "OwnProgram.h"

#include <cstdio>
#include <vector>

#include "machine/Unicode.h"

namespace demo {
namespace {

constexpr DWORD kProgramWaitMs = 30000;

}  // namespace

bool RunOwnProgram(const WCHAR* program, const char* what) {
    // Both outputs go to one stream: the child's lines belong after this stage's
    // heading.
    std::fflush(stdout);
    // Found in this program's own folder, as Windows looks for a bare name; the
    // command line must be writable.
    std::u16string name(plat::WideView(program));
    std::vector<WCHAR> commandLine(name.begin(), name.end());
    commandLine.push_back(0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot start the %s: error %u\n", what, static_cast<unsigned>(GetLastError()));
        return false;
    }
    // A stage's program answers any prompt from its script, so it ends by itself;
    // one that does not is stopped rather than waited for.
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, kProgramWaitMs) != WAIT_OBJECT_0) {
        std::printf("  the %s did not end; it is stopped\n", what);
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kProgramWaitMs);
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("  the %s's program exited with %u\n", what, static_cast<unsigned>(exitCode));
    return exitCode == 0;
}

}  // namespace demo
