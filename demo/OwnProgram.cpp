#include "OwnProgram.h"

#include <cstdio>
#include <vector>

#include "machine/Unicode.h"

namespace demo {
namespace {

constexpr DWORD kProgramWaitMs = 30000;

}  // namespace

std::u16string ProgramFolder() {
    WCHAR path[MAX_PATH] = {};
    DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return {};
    std::u16string folder(path, length);
    return folder.substr(0, folder.rfind(u'\\') + 1);
}

bool WriteProgramFile(const char16_t* name, const std::string& bytes) {
    const std::u16string path = ProgramFolder() + name;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("cannot write %s: error %u\n", plat::Utf16ToUtf8(path).c_str(),
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    if (!ok || written != bytes.size()) {
        std::printf("cannot write %s\n", plat::Utf16ToUtf8(path).c_str());
        return false;
    }
    std::printf("  written: %s\n", plat::Utf16ToUtf8(path).c_str());
    return true;
}

bool RunOwnProgram(const WCHAR* program, const char* what, const std::u16string& arguments) {
    // Both outputs go to one stream: the child's lines belong after this stage's
    // heading.
    std::fflush(stdout);
    // Found in this program's own folder, as Windows looks for a bare name; the
    // command line must be writable.
    std::u16string name(plat::WideView(program));
    if (!arguments.empty()) name += u" " + arguments;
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
