/*
 * Checks the process snapshot calls: that they list the running programs by id and name, and that
 * they refuse wrong input. Walk takes a snapshot and copies it into a list, and FindPid searches
 * that list. The main test does this before a child process starts, while it runs and after it
 * ends, using an event and process waits so that each snapshot is taken in a known state.
 */
#include <windows.h>
#include <win32/toolhelp.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// These must match the signature and calling convention of the real functions, since the casts in
// Walk keep the compiler from checking them.
typedef HANDLE(WINAPI* SnapshotFn)(DWORD, DWORD);
typedef BOOL(WINAPI* WalkFn)(HANDLE, LPPROCESSENTRY32);

struct Listed {
    DWORD pid;
    std::string name;
};

// The processes of a snapshot, walked through the calls found in the kernel library
// as a program that cannot count on them finds them.
std::vector<Listed> Walk() {
    // This handle adds no reference to the module, so there is nothing to release.
    HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    EXPECT_NE(kernel, nullptr);
    auto snapshot = reinterpret_cast<SnapshotFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "CreateToolhelp32Snapshot")));
    auto first =
        reinterpret_cast<WalkFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "Process32First")));
    auto next =
        reinterpret_cast<WalkFn>(reinterpret_cast<void*>(GetProcAddress(kernel, "Process32Next")));
    std::vector<Listed> list;
    // Returns early because calling through a null pointer would crash the whole test program
    // instead of failing one test.
    if (!snapshot || !first || !next) {
        ADD_FAILURE() << "the snapshot calls are not found";
        return list;
    }
    HANDLE shot = snapshot(TH32CS_SNAPPROCESS, 0);
    EXPECT_NE(shot, INVALID_HANDLE_VALUE);
    PROCESSENTRY32 entry{};
    // The size has to be set before the first call, which refuses a shorter one.
    entry.dwSize = sizeof entry;
    for (BOOL more = first(shot, &entry); more; more = next(shot, &entry))
        list.push_back(Listed{entry.th32ProcessID, entry.szExeFile});
    // The loop stops on any failure, so this code is what separates the normal end of the list
    // from an error halfway.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    EXPECT_TRUE(CloseHandle(shot));
    return list;
}

// The result points into the caller's vector and is valid only while that vector lives unchanged.
// Null means that the process is not listed.
const Listed* FindPid(const std::vector<Listed>& list, DWORD pid) {
    for (const Listed& l : list)
        if (l.pid == pid) return &l;
    return nullptr;
}

TEST(Toolhelp, ListsTheRunningProgramsOfTheRootByIdAndName) {
    std::vector<Listed> before = Walk();
    const Listed* self = FindPid(before, GetCurrentProcessId());
    ASSERT_NE(self, nullptr);
    EXPECT_EQ(self->name, "win32_sync_tests.exe");

    HANDLE mutex = CreateMutexA(nullptr, FALSE, "toolhelp-hold");
    HANDLE ready = CreateEventA(nullptr, TRUE, FALSE, "toolhelp-ready");
    // The quotes keep a path with spaces together as one argument. The string is not const because
    // CreateProcess takes a writable command line.
    std::string line =
        std::string("\"") + SYNC_CHILD_PATH + "\" hold toolhelp-hold toolhelp-ready stay";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    // Waits until the child has signalled, so that it is certainly running when the second
    // snapshot is taken.
    ASSERT_EQ(WaitForSingleObject(ready, 10000), WAIT_OBJECT_0);

    std::vector<Listed> during = Walk();
    const Listed* child = FindPid(during, pi.dwProcessId);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->name, "win32_sync_child.exe");

    ASSERT_TRUE(TerminateProcess(pi.hProcess, 1));
    // Termination only begins with the call before; the process handle is signalled once the child
    // has really ended, and only then must it be missing from the list.
    ASSERT_EQ(WaitForSingleObject(pi.hProcess, 10000), WAIT_OBJECT_0);
    // The list is a temporary, so the result is only compared with null and never followed.
    EXPECT_EQ(FindPid(Walk(), pi.dwProcessId), nullptr);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
    CloseHandle(ready);
    CloseHandle(mutex);
}

TEST(Toolhelp, RefusesShortEntriesAndOtherHandles) {
    HANDLE shot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    entry.dwSize = sizeof entry - 1;
    EXPECT_FALSE(Process32First(shot, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_LENGTH));
    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    // Puts the size right again, so that the handle of the wrong kind is the only thing left to
    // refuse.
    entry.dwSize = sizeof entry;
    EXPECT_FALSE(Process32First(event, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    CloseHandle(event);
    CloseHandle(shot);

    // Without the process flag the snapshot is empty.
    HANDLE empty = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    EXPECT_FALSE(Process32First(empty, &entry));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_MORE_FILES));
    CloseHandle(empty);
}

}  // namespace
