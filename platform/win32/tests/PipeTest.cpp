// Anonymous pipes, and children that take pipe ends as their standard handles.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include <windows.h>

#include "SyncTestUtil.h"
#include "machine/Root.h"

namespace {

std::string Pattern(size_t count) {
    std::string s(count, 0);
    for (size_t i = 0; i < count; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// Reads the pipe to its end in blocks of 8192 bytes; the last error after the
// final read (ERROR_BROKEN_PIPE when every writer has gone).
std::string Drain(HANDLE read, DWORD* lastError) {
    std::string all;
    char block[8192];
    DWORD got = 0;
    while (ReadFile(read, block, sizeof block, &got, nullptr)) all.append(block, got);
    *lastError = GetLastError();
    return all;
}

struct Pipe {
    Owned read, write;
    explicit Pipe(bool inheritable) {
        SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, inheritable ? TRUE : FALSE};
        HANDLE r = nullptr, w = nullptr;
        EXPECT_TRUE(CreatePipe(&r, &w, &sa, 0));
        read = r;
        write = w;
    }
};

TEST(Pipe, CarriesBytesAndReportsBothEndsClosing) {
    Pipe pipe(false);
    EXPECT_EQ(GetFileType(pipe.read), static_cast<DWORD>(FILE_TYPE_PIPE));
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(pipe.write, "hello", 5, &done, nullptr));
    EXPECT_EQ(done, 5u);
    char buf[16] = {};
    // Wrong directions are refused.
    EXPECT_FALSE(WriteFile(pipe.read, "x", 1, &done, nullptr));
    EXPECT_FALSE(ReadFile(pipe.write, buf, 1, &done, nullptr));

    ASSERT_TRUE(ReadFile(pipe.read, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(std::string(buf, done), "hello");
    pipe.write.reset();
    EXPECT_FALSE(ReadFile(pipe.read, buf, sizeof buf, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BROKEN_PIPE));
    EXPECT_EQ(done, 0u);

    Pipe other(false);
    other.read.reset();
    EXPECT_FALSE(WriteFile(other.write, "x", 1, &done, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NO_DATA));
}

// A child started with its output and error on the pipe: everything it writes,
// whatever the amount, arrives in order, and the read ends when it has gone.
class ChildOutput : public testing::TestWithParam<size_t> {};

TEST_P(ChildOutput, ArrivesWholeThroughThePipe) {
    const size_t count = GetParam();
    Pipe pipe(true);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    si.wShowWindow = 0;
    si.hStdOutput = pipe.write;
    si.hStdError = pipe.write;
    std::string line =
        std::string("\"") + SYNC_CHILD_PATH + "\" emit " + std::to_string(count) + " END";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                               &si, &pi));
    Owned process(pi.hProcess), thread(pi.hThread);
    pipe.write.reset();  // the child holds the only writer now
    DWORD error = 0;
    std::string got = Drain(pipe.read, &error);
    EXPECT_EQ(error, static_cast<DWORD>(ERROR_BROKEN_PIPE));
    ASSERT_EQ(got.size(), count + 3);
    EXPECT_TRUE(got == Pattern(count) + "END");
    EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0);
    DWORD code = 1;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 0u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, ChildOutput,
                         testing::Values(size_t(0), size_t(1), size_t(8189), size_t(8192),
                                         size_t(65536 * 3 + 7), size_t(5u << 20)));

// The pipe reaches the child only when both the handle and the launch inherit.
struct InheritCase {
    bool inheritableEnd;
    BOOL inheritHandles;
    bool reaches;
};

class StdHandleInheritance : public testing::TestWithParam<InheritCase> {};

TEST_P(StdHandleInheritance, DecidesWhetherTheChildWritesIntoThePipe) {
    const InheritCase c = GetParam();
    Pipe pipe(c.inheritableEnd);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdOutput = pipe.write;
    si.hStdError = pipe.write;
    std::string line = std::string("\"") + SYNC_CHILD_PATH + "\" emit 10 !";
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, c.inheritHandles, 0, nullptr,
                               nullptr, &si, &pi));
    Owned process(pi.hProcess), thread(pi.hThread);
    EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0);
    pipe.write.reset();
    DWORD error = 0;
    EXPECT_EQ(Drain(pipe.read, &error), c.reaches ? Pattern(10) + "!" : "");
}

INSTANTIATE_TEST_SUITE_P(Cases, StdHandleInheritance,
                         testing::Values(InheritCase{true, TRUE, true},
                                         InheritCase{true, FALSE, false},
                                         InheritCase{false, TRUE, false}));

// A bare program name is found in the machine's system folder, wherever the
// current folder is.
TEST(Process, BareNameRunsFromTheSystemFolder) {
    char system[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(system, MAX_PATH), 0u);
    std::string host = plat::RootPath() + "/c/WINDOWS/system32/probe-child.exe";
    ASSERT_EQ(::symlink(SYNC_CHILD_PATH, host.c_str()), 0);
    ASSERT_TRUE(CreateDirectoryA("C:\\elsewhere", nullptr));
    char line[] = "probe-child.exe exit 7";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, "C:\\elsewhere",
                               &si, &pi));
    Owned process(pi.hProcess), thread(pi.hThread);
    EXPECT_EQ(WaitForSingleObject(process, kPatience), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    EXPECT_EQ(code, 7u);
    ::unlink(host.c_str());
}

}  // namespace
