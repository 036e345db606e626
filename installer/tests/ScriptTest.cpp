// A script of calls run by tools/ostrid-run as a process of the test's machine
// root, and the script's statements on the session itself.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "OstridFixtures.h"
#include "installer/SetupSession.h"

namespace {

// The class adds nothing to the UninstallEntries fixture; it only gives these tests a group name
// of their own.
class OstridScript : public ostrid_test::UninstallEntries {};

TEST_F(OstridScript, OstridRunReportsEachCallAndChecksResults) {
    const std::string script = ostrid_test::HostPath("C:\\setup.txt");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the child process opens it. Each piece ends in a newline because a statement takes
    // one line, and the rich text argument is quoted because it holds a space.
    std::ofstream(script) << "# a set-up's start, a patch, a signal and the end\n"
                             "load\n"
                             "call Load\n"
                             "expect 1\n"
                             "set Message \"Hello from the set-up\"\n"
                             "call WriteToFileIS prop:Message\n"
                             "watch SetupDone\n"
                             "call Send_Message text:SetupDone\n"
                             "wait SetupDone 10000\n"
                             "call GetOsLanguageId int*:Id out:Name:64\n"
                             "print Name\n"
                             "richedit readonly\n"
                             "call _ISCtrlSetMLERichText richedit \"text:{\\rtf1 Read me}\"\n"
                             "print richedit\n"
                             "call UnLoad\n"
                             "expect 1\n";
    std::string output;
    // Exit code 0 means that no statement failed, so both expect lines held as well. On a mismatch
    // the captured output is shown.
    EXPECT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram("ostrid-run"), script}, &output), 0)
        << output;
    // A call prints its arguments as the script wrote them and then its result, a print gives name
    // and value, and the wait names its event. The comment, load, set, watch, richedit and expect
    // lines print nothing when they succeed.
    EXPECT_EQ(output,
              "Load() = 1\n"
              "WriteToFileIS(prop:Message) = 1\n"
              "Send_Message(text:SetupDone) = 1\n"
              "event SetupDone signalled\n"
              "GetOsLanguageId(int*:Id, out:Name:64) = 1033\n"
              "Name = English (United States)\n"
              "_ISCtrlSetMLERichText(richedit, text:{\\rtf1 Read me}) = 0\n"
              "richedit = Read me\n"
              "UnLoad() = 1\n");
    const std::vector<std::string> log = ostrid_test::LogLines();
    // Load writes three lines, the system and two libraries, at indices 0 to 2, so the script's
    // message is entry 3. An ASSERT is needed: an EXPECT would go on and index past the end of a
    // short log.
    ASSERT_GT(log.size(), 3u);
    EXPECT_EQ(log[3], "Hello from the set-up");
}

// The script answers the programs the actions start: the uninstaller an uninstall
// entry names is reported, not run.
TEST_F(OstridScript, LaunchesAreAnsweredAndReported) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE,
                              "software\\microsoft\\windows\\currentversion\\uninstall\\{G1}", 0,
                              nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const char name[] = "Glimora";
    const char command[] = "C:\\Program Files\\Glimora\\unins000.exe /SILENT";
    // REG_SZ data includes its terminating zero, and sizeof on the array counts it: 8 bytes for
    // the seven letters here. With a pointer in place of the array, sizeof would give the
    // pointer's size.
    RegSetValueExA(key, "DisplayName", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), sizeof name);
    RegSetValueExA(key, "UninstallString", 0, REG_SZ, reinterpret_cast<const BYTE*>(command),
                   sizeof command);
    RegCloseKey(key);
    const std::string script = ostrid_test::HostPath("C:\\uninstall.txt");
    // The number after launches is the exit code with which started programs are answered, and it
    // is set before the call that starts one.
    std::ofstream(script) << "load\n"
                             "launches 0\n"
                             "call Load\n"
                             "call UninstallVESK\n"
                             "expect 1\n"
                             "call UnLoad\n";
    std::string output;
    EXPECT_EQ(
        plat::testing::RunProgram({plat::testing::BuiltProgram("ostrid-run"), script}, &output), 0)
        << output;
    // The launched line follows the result of the call that caused it and carries the whole
    // registry command, switch included.
    EXPECT_EQ(output,
              "Load() = 1\n"
              "UninstallVESK() = 1\n"
              "launched: C:\\Program Files\\Glimora\\unins000.exe /SILENT\n"
              "UnLoad() = 1\n");
}

// A script that cannot be read (missing, or a folder) runs nothing: ostrid-run
// says so and ends with 2.
TEST_F(OstridScript, OstridRunRefusesWhatIsNoScript) {
    const std::string folder = ostrid_test::HostPath("C:\\Scripts");
    std::filesystem::create_directories(folder);
    struct Case {
        std::string script;
        std::string reason;
    };
    // The reasons are the host system's own error texts, one for a missing file and one for a path
    // that exists but is a folder.
    for (const Case& c :
         {Case{ostrid_test::HostPath("C:\\missing.txt"), "No such file or directory"},
          Case{folder, "Is a directory"}}) {
        std::string output;
        // Code 2 keeps an unreadable script apart from a failed statement, for which RunScript
        // returns 1 in the next test.
        EXPECT_EQ(plat::testing::RunProgram({plat::testing::BuiltProgram("ostrid-run"), c.script},
                                            &output),
                  2);
        EXPECT_EQ(output, "ostrid-run: cannot read " + c.script + " (" + c.reason + ")\n");
    }
    std::filesystem::remove(folder);
}

// These scripts go straight to RunScript in the test's own process, with no file and no child.
TEST_F(OstridScript, AFailedStatementEndsTheRun) {
    struct Case {
        const char* script;
        const char* report;
    };
    for (const Case& c : {
             Case{"call Load\n", "line 1: no library loaded\n"},
             Case{"load\ncall Load\nexpect 0\n", "Load() = 1\nline 3: expected 0, got 1\n"},
             Case{"load\ncall NoSuchExport\n",
                  "NoSuchExport: not called\nline 2: no such export, or bad arguments\n"},
             Case{"load\ncall WriteToFileIS out:X:0\n",
                  "WriteToFileIS: not called\nline 2: no such export, or bad arguments\n"},
             Case{"load\ncall Load int:1 int:2 int:3 int:4 int:5 int:6 int:7 int:8 int:9\n",
                  "Load: not called\nline 2: no such export, or bad arguments\n"},
             Case{"load\nset A \"open\n", "line 2: unclosed quote\n"},
             Case{"load\nwatch E\nwait E 0\n", "line 3: event E not signalled\n"},
             Case{"load NoSuchLibrary.dll\n", "line 1: cannot load the library (126)\n"},
             Case{"load\nlaunches soon\n", "line 2: bad exit code: soon\n"},
         }) {
        // A fresh string for each case keeps one report out of the next comparison.
        std::string report;
        EXPECT_EQ(plat::installer::RunScript(c.script, report), 1) << c.script;
        EXPECT_EQ(report, c.report) << c.script;
    }
}

}  // namespace
