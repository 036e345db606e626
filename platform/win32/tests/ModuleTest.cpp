/*
 * Loads small probe libraries through the Win32 module calls and checks when their entry code
 * runs. The probes write to the debugger output, so a DebugCapture made before the load records
 * attach, detach and static lifetimes in order. Handles are reference counted across the whole
 * process, so a test gives back every reference it takes; otherwise a later test of the same
 * library would see no new attach. The library linked at build time needs a child process, because
 * its attach comes before main.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "machine/DebugSink.h"
#include "machine/Root.h"

namespace {

TEST(Modules, LoadsByWindowsNameAndRunsTheAttachEntryOnce) {
    plat::DebugCapture capture;
    // A full path in capitals, a bare name without extension and a lower-case file name must all
    // give one handle. The two loads take two references and GetModuleHandleA takes none, so two
    // FreeLibrary calls unload the library.
    HMODULE first = LoadLibraryA("C:\\WINDOWS\\system32\\MODULEPROBE.DLL");
    ASSERT_NE(first, nullptr) << GetLastError();
    HMODULE second = LoadLibraryW(u"ModuleProbe");
    EXPECT_EQ(second, first);
    EXPECT_EQ(GetModuleHandleA("moduleprobe.dll"), first);

    auto answer = reinterpret_cast<int (*)()>(GetProcAddress(first, "ProbeAnswer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "NoSuchFunction"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));

    // The count drops from 2 to 1 here, so no detach is printed until the second call. A third
    // call finds no module behind the handle and fails.
    EXPECT_TRUE(FreeLibrary(second));
    EXPECT_EQ(capture.Text(), "ModuleProbe attach");
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(capture.Text(), "ModuleProbe attachModuleProbe detach");
    EXPECT_FALSE(FreeLibrary(first));
}

TEST(Modules, RefusedAttachAndMissingLibraryFail) {
    plat::DebugCapture capture;
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("FailingProbe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    // The entry prints before it returns its refusal, and is then called once more with the detach
    // reason. The texts run together because they carry no newline.
    EXPECT_EQ(capture.Text(), "FailingProbe attachFailingProbe detach");

    EXPECT_EQ(LoadLibraryA("NoSuchLibrary.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

// Libraries with the platform's entry object attach once their static objects are
// made, and detach before they are destroyed.
TEST(Modules, EntryObjectAttachesWhileLoadingAndDetachesWhileUnloading) {
    using Lines = std::vector<std::string>;
    plat::DebugCapture capture;
    HMODULE first = LoadLibraryA("AttachProbe.dll");
    ASSERT_NE(first, nullptr) << GetLastError();
    auto instance = reinterpret_cast<HINSTANCE (*)()>(
        reinterpret_cast<void*>(GetProcAddress(first, "ProbeInstance")));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance(), first) << "the attach entry is given the module";
    // Loading it again, and giving back all but the last reference, runs nothing.
    EXPECT_EQ(LoadLibraryA("attachprobe"), first);
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(capture.Lines(),
              (Lines{"AttachProbe static made\n", "AttachProbe attach, static alive\n"}));
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(capture.Lines(),
              (Lines{"AttachProbe static made\n", "AttachProbe attach, static alive\n",
                     "AttachProbe detach, static alive\n", "AttachProbe static destroyed\n"}));
    EXPECT_FALSE(FreeLibrary(first));

    // A refused attach fails the load, after the detach.
    capture.Clear();
    SetLastError(0);
    // The static objects are made before the attach can refuse, so the failed load must still
    // destroy them.
    EXPECT_EQ(LoadLibraryA("RefusingProbe.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
    EXPECT_EQ(capture.Lines(),
              (Lines{"RefusingProbe static made\n", "RefusingProbe attach, static alive\n",
                     "RefusingProbe detach, static alive\n", "RefusingProbe static destroyed\n"}));
}

TEST(Modules, LibraryLinkedAtBuildTimeAttachesBeforeMainAndDetachesAfter) {
    // The child inherits this variable, so it has to be set before the launch; it is removed
    // afterwards to keep it from later tests.
    setenv("PLATFORM_DEBUG_STDERR", "1", 1);
    std::string output;
    int code =
        plat::testing::RunProgram({plat::testing::BuiltProgram("win32_linked_child")}, &output);
    unsetenv("PLATFORM_DEBUG_STDERR");
    EXPECT_EQ(code, 0);
    // The detach comes after "main ends", not at "FreeLibrary done": the program's own link to the
    // library still holds it.
    EXPECT_EQ(output,
              "LinkedProbe static made\n"
              "LinkedProbe attach, static alive\n"
              "main begins\n"
              "attach was given the module\n"
              "LoadLibrary gives the linked library\n"
              "FreeLibrary done\n"
              "main ends\n"
              "LinkedProbe detach, static alive\n"
              "LinkedProbe static destroyed\n");
}

TEST(Modules, FileNamesAreWindowsPathsInTheProgramFolder) {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n), "C:\\Program Files\\Photo Suite\\win32_system_tests.exe");

    HMODULE probe = LoadLibraryA("ModuleProbe.dll");
    ASSERT_NE(probe, nullptr);
    WCHAR wide[MAX_PATH];
    n = GetModuleFileNameW(probe, wide, MAX_PATH);
    EXPECT_EQ(std::u16string(wide, n), u"C:\\Program Files\\Photo Suite\\ModuleProbe.dll");

    SetLastError(0);
    // A short buffer is filled and terminated: 7 characters and the null make 8, and the return
    // value is the buffer size, not the full length.
    EXPECT_EQ(GetModuleFileNameA(probe, buf, 8), 8u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_STREQ(buf, "C:\\Prog");
    FreeLibrary(probe);
}

}  // namespace
