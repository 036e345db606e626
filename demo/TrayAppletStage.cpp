#include "TrayAppletStage.h"

#include <windows.h>

#include <cstdio>

namespace demo {
namespace {

constexpr DWORD kAppletWaitMs = 30000;

}  // namespace

bool RunTrayAppletStage() {
    std::printf("\n== The tray applet ==\n");
    std::printf("  (the applet runs as its own program, suite-demo-applet)\n");
    std::fflush(stdout);
    // Found in this program's own folder, as Windows looks for a bare name.
    WCHAR commandLine[] = u"suite-demo-applet.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, commandLine, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("cannot start the applet: error %u\n", static_cast<unsigned>(GetLastError()));
        return false;
    }
    // The applet answers its own menu from its script, so it ends by itself; one
    // that does not is stopped rather than waited for.
    DWORD exitCode = 1;
    if (WaitForSingleObject(process.hProcess, kAppletWaitMs) != WAIT_OBJECT_0) {
        std::printf("  the applet did not end; it is stopped\n");
        TerminateProcess(process.hProcess, 1);
        WaitForSingleObject(process.hProcess, kAppletWaitMs);
    }
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("  the applet's program exited with %u\n", static_cast<unsigned>(exitCode));
    return exitCode == 0;
}

}  // namespace demo
