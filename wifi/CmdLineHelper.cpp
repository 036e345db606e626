#include "CmdLineHelper.h"

#include <memory>

#include "WifiLog.h"

namespace {

// Closes a kernel handle when it goes out of scope.
struct HandleCloser {
    void operator()(void* handle) const {
        if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
    }
};
using OwnedHandle = std::unique_ptr<void, HandleCloser>;

// The command's program and the rest of the line: a leading quoted text is the
// program, else everything up to the first blank.
void SplitProgram(const CString& command, CString& program, CString& rest) {
    CString line = command;
    line.TrimLeft();
    int end;
    if (!line.IsEmpty() && line[0] == '"') {
        end = line.Find('"', 1);
        if (end < 0) end = line.GetLength();
        program = line.Mid(1, end - 1);
        rest = end < line.GetLength() ? line.Mid(end + 1) : CString();
    } else {
        end = line.Find(' ');
        if (end < 0) end = line.GetLength();
        program = line.Left(end);
        rest = line.Mid(end);
    }
}

// The program's full path: a bare name in the system folder, a full path as it
// is; anything else (a relative path, a missing file, a folder) gives an empty
// text, so a program planted in the current folder is never run.
CString ResolveProgram(const CString& program) {
    if (program.IsEmpty()) return CString();
    bool bare = program.FindOneOf("\\/:") < 0;
    CString full;
    if (bare) {
        char folder[MAX_PATH] = {};
        UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
        if (length == 0 || length >= MAX_PATH) return CString();
        full = folder;
        full += '\\';
        full += program;
        if (program.Find('.') < 0) full += ".exe";
    } else {
        bool absolute = (program.GetLength() > 2 && program[1] == ':' &&
                         (program[2] == '\\' || program[2] == '/')) ||
                        program[0] == '\\' || program[0] == '/';
        if (!absolute) return CString();
        full = program;
    }
    DWORD attributes = ::GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return CString();
    }
    return full;
}

}  // namespace

bool CCmdLineHelper::ExecuteSystemCommand(const CString& command, CString& output) {
    output.Empty();

    SECURITY_ATTRIBUTES attributes{};
    attributes.nLength = sizeof attributes;
    attributes.lpSecurityDescriptor = nullptr;
    attributes.bInheritHandle = TRUE;
    HANDLE read = nullptr, write = nullptr;
    if (!::CreatePipe(&read, &write, &attributes, 0)) return false;
    OwnedHandle readEnd(read), writeEnd(write);

    CString program, rest;
    SplitProgram(command, program, rest);
    CString full = ResolveProgram(program);
    if (full.IsEmpty()) {
        WifiLog("ERROR : ExecuteSystemCommand() : program not found (%s)",
                static_cast<LPCSTR>(program));
        return false;
    }
    CString line = "\"" + full + "\"" + rest;

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW | STARTF_USESTDHANDLES;
    startup.wShowWindow = SW_HIDE;
    startup.hStdOutput = write;
    startup.hStdError = write;
    PROCESS_INFORMATION process{};
    LPSTR writable = line.GetBuffer();
    BOOL started = ::CreateProcessA(full, writable, nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                    &startup, &process);
    line.ReleaseBuffer();
    if (!started) return false;
    OwnedHandle processHandle(process.hProcess), threadHandle(process.hThread);

    // Our copy of the write end goes first: the read then ends when the command
    // has ended and the pipe is empty, however much it wrote.
    writeEnd.reset();
    char block[8192];
    DWORD got = 0;
    while (::ReadFile(read, block, sizeof block, &got, nullptr) && got > 0) {
        output.Append(block, static_cast<int>(got));
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    return true;
}
