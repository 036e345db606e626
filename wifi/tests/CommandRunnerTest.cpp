// The hidden command runner: real programs in the machine's system folder, their
// output collected through a pipe whatever its size.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "CmdLineHelper.h"
#include "machine/Adapters.h"
#include "machine/Root.h"

namespace {

// Byte i is the letter at i modulo 26, the same sequence the emitting program writes. As 8192
// leaves a remainder of 2, a lost block of that size shifts the letters by two and shows up in a
// comparison.
std::string Pattern(size_t count) {
    std::string s(count, 0);
    for (size_t i = 0; i < count; ++i) s[i] = static_cast<char>('a' + i % 26);
    return s;
}

// The emitting program, placed in the system folder as "emit.exe".
class CommandRunner : public testing::Test {
protected:
    // Runs once for each suite built on this fixture. The old link is removed first, because
    // symlink fails when the name exists.
    static void SetUpTestSuite() {
        char folder[MAX_PATH] = {};
        GetSystemDirectoryA(folder, MAX_PATH);
        std::string link = plat::RootPath() + "/c/WINDOWS/system32/emit.exe";
        ::unlink(link.c_str());
        ASSERT_EQ(::symlink(AIRBRACK_EMIT_PATH, link.c_str()), 0);
    }
};

class CommandOutput : public CommandRunner, public testing::WithParamInterface<size_t> {};

// The program writes the pattern to standard output and then "<end>" to standard error. The length
// of count + 5 shows that both streams are collected, and the old content "stale" that it is
// replaced.
TEST_P(CommandOutput, ArrivesWholeAndInOrder) {
    const size_t count = GetParam();
    CString output = "stale";
    ASSERT_TRUE(CCmdLineHelper::ExecuteSystemCommand(
        CString("emit ") + std::to_string(count).c_str() + " <end>", output));
    ASSERT_EQ(static_cast<size_t>(output.GetLength()), count + 5);
    EXPECT_TRUE(std::string(output, count) == Pattern(count));
    EXPECT_STREQ(static_cast<LPCSTR>(output) + count, "<end>");
}

// Size 0 leaves only the 5 end bytes, 8187 + 5 fills exactly 8192, and 8192 + 5 runs over it. The
// last size, 3145745 bytes, is more than a pipe usually buffers, so the runner has to read while
// the program is still writing.
INSTANTIATE_TEST_SUITE_P(Sizes, CommandOutput,
                         testing::Values(size_t(0), size_t(8192 - 5), size_t(8192),
                                         size_t(3u << 20) + 17));

TEST_F(CommandRunner, NothingWrittenIsAnEmptyOutput) {
    CString output = "stale";
    ASSERT_TRUE(CCmdLineHelper::ExecuteSystemCommand("emit.exe 0", output));
    EXPECT_TRUE(output.IsEmpty());
}

// Without the end text the data stops right at a block boundary, so nothing may be lost or added
// after a full block.
TEST_F(CommandRunner, ExactlyOneReadBlockIsAllOfIt) {
    CString output;
    ASSERT_TRUE(CCmdLineHelper::ExecuteSystemCommand("emit 8192", output));
    EXPECT_EQ(output.GetLength(), 8192);
    EXPECT_TRUE(std::string(output) == Pattern(8192));
}

// Only the system folder's programs and full paths run: a missing program, a
// relative path and a program of the current folder all give false and nothing.
TEST_F(CommandRunner, ProgramsOutsideTheSystemFolderAreNotRun) {
    // The folder may be left from an earlier run, which is accepted.
    ASSERT_TRUE(CreateDirectoryA("C:\\work", nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    std::string planted = plat::RootPath() + "/c/work/planted.exe";
    ::unlink(planted.c_str());
    ASSERT_EQ(::symlink(AIRBRACK_EMIT_PATH, planted.c_str()), 0);
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\work"));
    // The last two commands name no program at all: an empty line, and an empty pair of quotes
    // followed by an argument.
    for (const char* command :
         {"nosuchprogram /all", "planted 10", "work\\planted.exe 10", "", "\"\" 10"}) {
        CString output = "stale";
        EXPECT_FALSE(CCmdLineHelper::ExecuteSystemCommand(command, output)) << command;
        EXPECT_TRUE(output.IsEmpty()) << command;
    }
    CString output;
    // The same planted program runs by its full quoted path, so the refusals above come from how
    // it was named and not from the program.
    EXPECT_TRUE(CCmdLineHelper::ExecuteSystemCommand("\"C:\\work\\planted.exe\" 3", output));
    EXPECT_STREQ(output, "abc");
    // The current folder belongs to the whole process, so later tests would inherit it.
    SetCurrentDirectoryA("C:\\");
}

TEST_F(CommandRunner, IpconfigReleasesAndRenewsTheMachinesLeases) {
    plat::net::Adapter wired;
    wired.name = "{7A1E0F00-1111-4222-8333-444455556666}";
    wired.description = "Onboard Ethernet";
    wired.dhcp = true;
    wired.addresses = {{"192.168.1.20", "255.255.255.0"}};
    wired.gateways = {"192.168.1.1"};
    ASSERT_TRUE(plat::net::SetAdapters({wired}));

    CString output;
    ASSERT_TRUE(CCmdLineHelper::ExecuteSystemCommand("ipconfig /release_all", output));
    std::string released(output);
    EXPECT_NE(released.find("Windows IP Configuration"), std::string::npos);
    EXPECT_NE(released.find("Ethernet adapter Onboard Ethernet:"), std::string::npos);
    EXPECT_NE(released.find("IP Address. . . . . . . . . . . . : 0.0.0.0"), std::string::npos);
    EXPECT_TRUE(plat::net::Adapters().at(0).released);

    // The same output variable is used again. The address is back, and the adapter's released flag
    // is cleared.
    ASSERT_TRUE(CCmdLineHelper::ExecuteSystemCommand("ipconfig /renew_all", output));
    EXPECT_NE(std::string(output).find(": 192.168.1.20\r\n"), std::string::npos);
    EXPECT_FALSE(plat::net::Adapters().at(0).released);
    // This fixture has no TearDown, so the test empties the adapter table itself.
    plat::net::SetAdapters({});
}

}  // namespace
