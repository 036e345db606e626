/*
 * Drives the layer's process calls along three routes: a launch answered by a hook, one answered
 * by an emulated program inside the caller's process, and one that starts a real program. Tests
 * that need a second process start the helper through Child and read its result mainly from its
 * exit code. Where parent and helper share a named mutex, event or mapping, the parent creates it
 * first and holds its handle, so the name exists when the helper looks for it. A hook stays in
 * force until it is replaced, so each test that sets one sets an empty one again after its launch.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "SyncTestUtil.h"
#include "plat/ProcessHook.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

// The helper program, started with a Windows command line.
struct Child {
    // Both handles belong to this struct once ok is TRUE. Tests may use them but must not close
    // them.
    PROCESS_INFORMATION pi{};
    BOOL ok = FALSE;
    // Says something only when ok is FALSE, since a call that succeeds need not reset the last
    // error.
    DWORD error = 0;

    // args goes into the command line as it is, so the caller does any quoting. A null environment
    // lets the child inherit the parent's; otherwise it is a block of NUL-ended strings closed by
    // one more NUL.
    explicit Child(const std::string& args, const char* environment = nullptr) {
        std::string line = std::string("\"") + SYNC_CHILD_PATH + "\" " + args;
        STARTUPINFOA si{};
        si.cb = sizeof si;
        // CreateProcess may write to the command line, hence data() on a local string. Handles are
        // not inherited, so the child can reach shared objects only by name.
        ok = CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0,
                            const_cast<char*>(environment), nullptr, &si, &pi);
        error = GetLastError();
    }
    // After a failed launch there are no handles to close or process to end.
    ~Child() {
        if (!ok) return;
        DWORD code = 0;
        // A failed ASSERT can leave a test while the child is still blocked on something. Ending
        // it here keeps it from outliving the test.
        if (GetExitCodeProcess(pi.hProcess, &code) && code == STILL_ACTIVE) {
            TerminateProcess(pi.hProcess, 1);
        }
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }
    // The wait comes first because the exit code of a running process reads as STILL_ACTIVE. If
    // the wait times out, the test fails but goes on, that code is returned, and the destructor
    // ends the child. The handles stay open, so this also works on a child that was already
    // terminated.
    DWORD Finish() {
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, kPatience), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        return code;
    }
};

// Backslashes count only in front of a quote. There each pair gives one backslash, and an odd one
// left over makes the quote literal: three and a quote give one backslash and a quote, while two
// and a quote give one backslash and open a group. The first argument follows simpler rules, in
// which quotes group but backslashes escape nothing. Blanks before it are dropped, and tabs
// separate as spaces do.
TEST(CommandLine, SplitsByTheWindowsRules) {
    struct {
        std::u16string line;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"prog a b", {u"prog", u"a", u"b"}},
        {u"  \"C:\\Program Files\\x.exe\"  one\ttwo ",
         {u"C:\\Program Files\\x.exe", u"one", u"two"}},
        {u"p \"a b\" c", {u"p", u"a b", u"c"}},
        {u"p a\\\\b", {u"p", u"a\\\\b"}},                  // backslashes alone are literal
        {u"p a\\\"b", {u"p", u"a\"b"}},                    // \" is a quote
        {u"p a\\\\\"b c\"", {u"p", u"a\\b c"}},            // \\" is a backslash, then grouping
        {u"p a\\\\\\\"b", {u"p", u"a\\\"b"}},              // \\\" is a backslash and a quote
        {u"p \"a\"\"b\"", {u"p", u"a\"b"}},                // "" inside quotes is a quote
        {u"p \"\"", {u"p", u""}},                          // an empty argument
        {u"C:\\dir\\\"odd\" x", {u"C:\\dir\\odd", u"x"}},  // the program knows no escapes
        {u"", {}},
    };
    for (auto& c : cases) {
        EXPECT_EQ(plat::SplitCommandLine(c.line), c.args) << plat::Utf16ToUtf8(c.line);
    }
}

// A hook that returns a value answers the launch itself, and the value becomes the exit code. An
// empty optional passes the launch on to the real program.
TEST(Process, HookAnswersLaunches) {
    std::u16string seenApp, seenLine;
    plat::SetCreateProcessHook([&](std::u16string_view app, std::u16string_view line) {
        // Copied into strings, because the views need not stay valid after the hook returns.
        seenApp = app;
        seenLine = line;
        // The code tells the two cases apart: 5 shows that the null application name reached the
        // hook as an empty view, and 6 would mean it held something.
        return std::optional<DWORD>(app.empty() ? 5 : 6);
    });
    WCHAR line[] = u"C:\\Tools\\Flash.exe /quiet";
    STARTUPINFOW si{};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(
        CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    // The hook refers to this test's locals, so it must not be left in place when they go.
    plat::SetCreateProcessHook({});
    EXPECT_EQ(seenApp, u"");
    EXPECT_EQ(seenLine, u"C:\\Tools\\Flash.exe /quiet");
    // A wait of zero is enough: no program runs, so process and thread are already signalled when
    // CreateProcessW returns.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
    EXPECT_EQ(WaitForSingleObject(pi.hThread, 0), WAIT_OBJECT_0);
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 5u);
    EXPECT_NE(pi.dwProcessId, 0u);
    EXPECT_EQ(GetProcessId(pi.hProcess), pi.dwProcessId);
    EXPECT_FALSE(TerminateProcess(pi.hProcess, 1));  // already ended
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    // A hook that lets the launch through.
    int calls = 0;
    plat::SetCreateProcessHook([&](std::u16string_view, std::u16string_view) {
        ++calls;
        return std::optional<DWORD>();
    });
    // The launch happens in the constructor, so the hook can be removed on the next line while the
    // child still runs.
    Child child("exit 4");
    plat::SetCreateProcessHook({});
    ASSERT_TRUE(child.ok);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(child.Finish(), 4u);
}

// The callback runs during CreateProcessW, so what it saw can be checked as soon as the call
// returns.
TEST(Process, EmulatedProgramsRunInsideCreateProcess) {
    std::vector<std::u16string> seenArgs;
    std::u16string seenDirectory;
    // The name is matched without directory, case or ".exe", so the second case's quoted
    // PROBE-TOOL.exe path finds it too. The first argument still arrives as it was written.
    plat::RegisterEmulatedProgram(
        u"probe-tool", [&](const std::vector<std::u16string>& args, std::u16string_view directory) {
            seenArgs = args;
            seenDirectory = directory;
            // Ties the exit code to the split arguments: three of them give 43 in the first case,
            // two give 42 in the second.
            return DWORD(args.size() + 40);
        });
    const struct {
        const char16_t* line;
        const char16_t* directory;
        std::vector<std::u16string> args;
    } cases[] = {
        {u"probe-tool a \"b c\"", nullptr, {u"probe-tool", u"a", u"b c"}},
        {u"\"C:\\Tools Dir\\PROBE-TOOL.exe\" /x",
         u"C:\\",
         {u"C:\\Tools Dir\\PROBE-TOOL.exe", u"/x"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.line));
        std::u16string line = c.line;
        STARTUPINFOW si{};
        PROCESS_INFORMATION pi{};
        ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   c.directory, &si, &pi));
        EXPECT_EQ(seenArgs, c.args);
        // A null directory reaches the callback as an empty view, not as the caller's current
        // directory.
        EXPECT_EQ(seenDirectory, c.directory ? c.directory : u"");
        EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);
        DWORD code = 0;
        EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
        EXPECT_EQ(code, c.args.size() + 40);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
    }

    // A test's hook still answers first.
    seenArgs.clear();
    plat::SetCreateProcessHook(
        [](std::u16string_view, std::u16string_view) { return std::optional<DWORD>(7); });
    std::u16string line = u"probe-tool";
    STARTUPINFOW si{};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                               &si, &pi));
    plat::SetCreateProcessHook({});
    // The emulated program did not run. Its one argument would have given 41, not the hook's 7.
    EXPECT_TRUE(seenArgs.empty());
    DWORD code = 0;
    EXPECT_TRUE(GetExitCodeProcess(pi.hProcess, &code));
    EXPECT_EQ(code, 7u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);
}

TEST(Process, RealProgramsAndTheirExitCodes) {
    // The quotes are resolved by the Windows rules before the program starts, so the shell gets
    // "exit 3" as a single argument after -c.
    char shell[] = "/bin/sh -c \"exit 3\"";
    STARTUPINFOA si{};
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(
        CreateProcessA(nullptr, shell, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 3u);
    // The handle of the first thread is signalled as well once the process has ended.
    EXPECT_EQ(WaitForSingleObject(pi.hThread, kPatience), WAIT_OBJECT_0);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    // A bare name found in PATH, with an ".exe" the host program lacks.
    char sh[] = "sh.exe -c \"exit 12\"";
    // Overwrites pi, which is why the first launch's handles had to be closed before this.
    ASSERT_TRUE(
        CreateProcessA(nullptr, sh, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    WaitForSingleObject(pi.hProcess, kPatience);
    GetExitCodeProcess(pi.hProcess, &code);
    EXPECT_EQ(code, 12u);
    CloseHandle(pi.hProcess);
    CloseHandle(pi.hThread);

    char missing[] = "C:\\nowhere\\nothing.exe";
    EXPECT_FALSE(
        CreateProcessA(nullptr, missing, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    char ok[] = "/bin/sh -c true";
    // The program exists here but its start directory does not, and the launch fails with a code
    // of its own, so a caller can tell the two failures apart.
    EXPECT_FALSE(CreateProcessA(nullptr, ok, nullptr, nullptr, FALSE, 0, nullptr, "C:\\no-such-dir",
                                &si, &pi));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DIRECTORY));
}

// The line reaches the root's debug log, the one sink that outlives the process;
// the program's own clean-up (here an exit handler) never runs.
TEST(Process, FatalExitEndsAtOnceWithItsCode) {
    // Zero is tried too, since a fatal exit must pass on even the code that means success.
    for (int code : {0, 7}) {
        // The block runs in a process of its own, so this test survives it and finds the evidence
        // in the log file.
        EXPECT_EXIT(
            {
                plat::SetSetting("debuglog", "1");
                std::atexit([] { OutputDebugStringA("clean-up ran\n"); });
                FatalExit(code);
            },
            testing::ExitedWithCode(code), "");
    }
    plat::SetSetting("debuglog", "0");
    std::ifstream in(plat::RootPath() + "/debug.log");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Both codes are looked for in one file, so the second run must add to the log and not start
    // it over.
    EXPECT_NE(log.find("FatalExit(0)"), std::string::npos) << log;
    EXPECT_NE(log.find("FatalExit(7)"), std::string::npos) << log;
    // The handler would have written to the same log, and the lines found above show that the log
    // was on.
    EXPECT_EQ(log.find("clean-up ran"), std::string::npos) << log;
}

TEST(Process, ArgumentsArriveSplitByTheWindowsRules) {
    // The parent's handle keeps the mapping alive, so the text can still be read after the child
    // has ended.
    Owned m = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "echo");
    Child child("echoargs echo \"a b\" c\\\"d \"\"");
    ASSERT_TRUE(child.ok);
    EXPECT_EQ(child.Finish(), 0u);
    auto* view = static_cast<const char*>(MapViewOfFile(m, FILE_MAP_READ, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    // Each argument is followed by a newline, so the empty last one shows as a bare newline. A new
    // mapping is filled with zeros, which ends the string.
    EXPECT_STREQ(view, "a b\nc\"d\n\n");
    UnmapViewOfFile(view);
}

TEST(Process, SharesAMappingAMutexAndAnEventWithAChild) {
    Owned mapping = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096,
                                       u"Global\\exchange");
    // Created already owned by this thread, so the child cannot pass it before the parent has
    // written and checked its text.
    Owned mutex = CreateMutexW(nullptr, TRUE, u"exchange-lock");
    Owned done = CreateEventW(nullptr, TRUE, FALSE, u"exchange-done");
    ASSERT_TRUE(mapping && mutex && done);
    auto* view = static_cast<char*>(MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0));
    ASSERT_NE(view, nullptr);
    std::strcpy(view, "parent");

    Child child("map Global\\exchange exchange-lock exchange-done from-the-child");
    ASSERT_TRUE(child.ok) << child.error;
    // The child is blocked on the mutex until the parent lets go.
    EXPECT_EQ(WaitForSingleObject(done, 0), WAIT_TIMEOUT);
    // This holds whether the child is waiting already or has yet to reach the mutex.
    EXPECT_STREQ(view, "parent");
    ASSERT_TRUE(ReleaseMutex(mutex));
    // The event marks the end of the child's write. Reading the view before it would race with the
    // child.
    EXPECT_EQ(WaitForSingleObject(done, kPatience), WAIT_OBJECT_0);
    EXPECT_STREQ(view, "from-the-child");
    EXPECT_EQ(child.Finish(), 0u);
    EXPECT_EQ(WaitForSingleObject(mutex, 0), WAIT_OBJECT_0);  // released, not abandoned
    // The successful wait took the mutex, so it has to be given back.
    ReleaseMutex(mutex);
    UnmapViewOfFile(view);
}

// The parameter is the way the child stops while it holds the mutex, and is passed on as the
// helper's last argument.
class ChildAbandons : public testing::TestWithParam<const char*> {};

TEST_P(ChildAbandons, MutexComesBackAbandoned) {
    std::string how = GetParam();
    // The way is part of both names, "held-exit" for example, so the cases cannot meet each
    // other's objects.
    std::string mutexName = "held-" + how, eventName = "holding-" + how;
    Owned mutex = CreateMutexA(nullptr, FALSE, mutexName.c_str());
    Owned holding = CreateEventA(nullptr, TRUE, FALSE, eventName.c_str());
    Child child("hold " + mutexName + " " + eventName + " " + how);
    ASSERT_TRUE(child.ok);
    // Without this wait the parent could take the free mutex before the child does and get
    // WAIT_OBJECT_0.
    ASSERT_EQ(WaitForSingleObject(holding, kPatience), WAIT_OBJECT_0);
    // In this case the child does not end by itself, so the parent ends it, and the expected code
    // is 77.
    if (how == "wait") {
        ASSERT_TRUE(TerminateProcess(child.pi.hProcess, 77));
    }
    EXPECT_EQ(WaitForSingleObject(mutex, kPatience), WAIT_ABANDONED);
    // An abandoned mutex still passes to the waiter, so this thread owns it and can release it.
    EXPECT_TRUE(ReleaseMutex(mutex));
    DWORD expected = how == "exit" ? 7 : how == "vanish" ? 8 : 77;
    EXPECT_EQ(child.Finish(), expected);
}

INSTANTIATE_TEST_SUITE_P(Ways, ChildAbandons, testing::Values("exit", "vanish", "wait"));

TEST(Process, ObjectsOfAVanishedChildAreReclaimed) {
    Child child("create left-behind");
    ASSERT_TRUE(child.ok);
    EXPECT_EQ(child.Finish(), 0u);
    Owned fresh = CreateEventA(nullptr, TRUE, FALSE, "left-behind");
    ASSERT_TRUE(fresh);
    // A name still in use would leave ERROR_ALREADY_EXISTS here although the handle is valid. Zero
    // shows that the event is new.
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(WaitForSingleObject(fresh, 0), WAIT_TIMEOUT);
}

struct SessionCase {
    const char* session;
    // The child's exit code as a set of bits. From session 2 only the global event is found,
    // giving 2; 7 means that all three names led to an event. In Windows the local names of
    // session 0 are the global ones, so one event can answer to all three there.
    DWORD found;
};

class Sessions : public testing::TestWithParam<SessionCase> {};

TEST_P(Sessions, LocalNamesStayInTheirSession) {
    // Two objects of one name: one in this session's namespace, one global.
    Owned local = CreateEventA(nullptr, TRUE, FALSE, "Local\\where");
    Owned global = CreateEventA(nullptr, TRUE, FALSE, "Global\\where");
    ASSERT_TRUE(local && global);
    std::string block = std::string("PLATFORM_SESSION=") + GetParam().session;
    // The first NUL ends the variable and the second ends the block.
    block.push_back('\0');
    block.push_back('\0');
    Child child("session where", block.c_str());
    ASSERT_TRUE(child.ok);
    EXPECT_EQ(child.Finish(), GetParam().found);
}

// Found by the child: bit 0 Local\where, bit 1 Global\where, bit 2 where.
INSTANTIATE_TEST_SUITE_P(Cases, Sessions,
                         testing::Values(SessionCase{"1", 7}, SessionCase{"2", 2},
                                         SessionCase{"0", 7}),
                         [](const testing::TestParamInfo<SessionCase>& info) {
                             // Test names may hold only letters, digits and underscores, so the
                             // session is joined on directly, as in "Session1".
                             return std::string("Session") + info.param.session;
                         });

TEST(Process, TerminateAndOpenProcess) {
    Owned never = CreateEventA(nullptr, TRUE, FALSE, "never-set");
    // Nothing sets this event, so the child runs until it is terminated.
    Child child("waitevent never-set");
    ASSERT_TRUE(child.ok);
    DWORD code = 0;
    ASSERT_TRUE(GetExitCodeProcess(child.pi.hProcess, &code));
    EXPECT_EQ(code, static_cast<DWORD>(STILL_ACTIVE));
    // A second handle to the same process. Ending the process through it must also show on the
    // handle in child.
    Owned opened = OpenProcess(PROCESS_ALL_ACCESS, FALSE, child.pi.dwProcessId);
    ASSERT_TRUE(opened);
    EXPECT_EQ(WaitForSingleObject(opened, 0), WAIT_TIMEOUT);
    ASSERT_TRUE(TerminateProcess(opened, 55));
    EXPECT_EQ(WaitForSingleObject(opened, kPatience), WAIT_OBJECT_0);
    EXPECT_EQ(child.Finish(), 55u);
    EXPECT_FALSE(TerminateProcess(child.pi.hProcess, 1));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));

    Owned self = OpenProcess(SYNCHRONIZE, FALSE, GetCurrentProcessId());
    ASSERT_TRUE(self);
    EXPECT_EQ(WaitForSingleObject(self, 0), WAIT_TIMEOUT);
    EXPECT_EQ(GetProcessId(self), GetCurrentProcessId());
    // An id that no process is expected to have. The failure value is null here, not
    // INVALID_HANDLE_VALUE.
    EXPECT_EQ(OpenProcess(SYNCHRONIZE, FALSE, 0x3FFFFFF0), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

}  // namespace
