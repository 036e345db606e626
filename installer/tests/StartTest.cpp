// The start and end of a run through the outside set-up: the log, the system
// detection and the entry points bound per emulated system.
#include <gtest/gtest.h>
#include <windows.h>

#include <regex>
#include <string>
#include <vector>

#include "OstridFixtures.h"
#include "installer/SetupSession.h"
#include "machine/Root.h"

namespace {

using ostrid_test::LogLines;
using plat::installer::SetupSession;
using Lines = std::vector<std::string>;

// One emulated system and what its start must give: the first three fields become machine
// settings, with module and entry point names separated by commas, and the last two are Load's
// result and the log it leaves.
struct StartCase {
    const char* version;
    const char* absentModules;
    const char* absentEntryPoints;
    int result;
    // Compared with LogLines, so the lines stand here without the date and time stamp that the raw
    // log carries.
    Lines log;
};

// Runs one case from settings to UnLoad. A failed ASSERT leaves only this function, so the
// caller's loop goes on with its next case, and the trace tells which case failed.
void ExpectStart(const StartCase& c) {
    SCOPED_TRACE(std::string(c.version) + " absent: " + c.absentModules + " / " +
                 c.absentEntryPoints);
    // All three settings are written every time, also when empty, so that nothing an earlier case
    // made absent carries over. They come before the session, whose construction loads the
    // library.
    ASSERT_TRUE(plat::SetSetting("version", c.version));
    ASSERT_TRUE(plat::SetSetting("absentmodules", c.absentModules));
    ASSERT_TRUE(plat::SetSetting("absententrypoints", c.absentEntryPoints));
    SetupSession session;
    ASSERT_TRUE(session.Loaded()) << session.LoadError();
    EXPECT_EQ(session.Call("Load").result, c.result);
    EXPECT_EQ(LogLines(), c.log);
    // UnLoad answers 1 even after a Load that returned 0, because the log is open by then; it adds
    // its own line after whatever the start wrote.
    EXPECT_EQ(session.Call("UnLoad").result, 1);
    Lines closed = c.log;
    closed.push_back("UnLoad()");
    EXPECT_EQ(LogLines(), closed);
}

class OstridStart : public ostrid_test::OstridTest {};
class OstridLog : public ostrid_test::OstridTest {};

TEST_F(OstridStart, DetectsEachSystemAndBindsWhatItNeeds) {
    // The order matters, as the log is compared line by line: newdev.dll is bound before
    // setupapi.dll.
    const Lines nt = {"using newdev.dll", "using setupapi.dll"};
    // The cases with absent modules that still expect 1 prove that the start does not ask for
    // them: 98 does without newdev.dll, and 95 and nt4 without both libraries. For 2003 the log is
    // empty but open, since ExpectStart still sees the UnLoad line in it.
    for (const StartCase& c : {
             StartCase{"xpsp2", "", "", 1, {"Windows XP", nt[0], nt[1]}},
             StartCase{"2000", "", "", 1, {"Windows 2000", nt[0], nt[1]}},
             StartCase{"vista", "", "", 1, {"Windows VISTA", nt[0], nt[1]}},
             StartCase{"98", "", "", 1, {"Windows 98", "using setupapi.dll"}},
             StartCase{"me", "", "", 1, {"Windows Me", "using setupapi.dll"}},
             StartCase{"95", "", "", 1, {"Windows 95"}},
             StartCase{"nt4", "", "", 1, {"Windows NT4"}},
             // The 9x family binds no OEM copy and no driver update; the oldest
             // systems bind nothing.
             StartCase{"98",
                       "newdev.dll,difxapi.dll",
                       "SetupCopyOEMInfA",
                       1,
                       {"Windows 98", "using setupapi.dll"}},
             StartCase{"95", "setupapi.dll,newdev.dll", "", 1, {"Windows 95"}},
             StartCase{"nt4", "setupapi.dll,newdev.dll", "", 1, {"Windows NT4"}},
             // A system without a code binds nothing; an unknown platform fails.
             StartCase{"2003", "", "", 1, {}},
             StartCase{"win32s", "", "", 0, {"OS inconnu"}},
         })
        ExpectStart(c);
}

TEST_F(OstridStart, AMissingModuleOrEntryPointFailsTheStart) {
    // The codes are hexadecimal Win32 errors: 7e is 126, module not found, and 7f is 127,
    // procedure not found. A failure in newdev.dll ends the start before setupapi.dll is tried, so
    // the first two logs have no line for it. In the vista case the absent names are listed in the
    // reverse of the logged order, which shows that the order comes from the lookup and not from
    // the setting.
    for (const StartCase& c : {
             StartCase{"xpsp2",
                       "newdev.dll",
                       "",
                       0,
                       {"Windows XP", "using newdev.dll", "LoadLibrary( newdev.dll ) ko : 7e"}},
             StartCase{"xpsp2",
                       "",
                       "UpdateDriverForPlugAndPlayDevicesA",
                       0,
                       {"Windows XP", "using newdev.dll", "GetProcAddress ko : 7f"}},
             StartCase{"2000",
                       "setupapi.dll",
                       "",
                       0,
                       {"Windows 2000", "using newdev.dll", "using setupapi.dll",
                        "LoadLibrary( setupapi.dll ) ko : 7e"}},
             // Every entry point is looked up in order, also after a missing one.
             StartCase{"vista",
                       "",
                       "SetupCopyOEMInfA,SetupDiCreateDeviceInfoList",
                       0,
                       {"Windows VISTA", "using newdev.dll", "using setupapi.dll",
                        "GetProcAddress SetupDiCreateDeviceInfoList ko : 7f",
                        "GetProcAddress SetupCopyOEMInfA ko : 7f"}},
             StartCase{"me",
                       "",
                       "SetupDiGetClassDevsA",
                       0,
                       {"Windows Me", "using setupapi.dll",
                        "GetProcAddress SetupDiGetClassDevsA ko : 7f"}},
         })
        ExpectStart(c);
}

TEST_F(OstridStart, LoadStartsAFreshLogEachTime) {
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    EXPECT_EQ(session.Call("Load").result, 1);
    EXPECT_EQ(session.Call("WriteToFileIS", {"text:first run"}).result, 1);
    // There is no UnLoad in between: the second Load alone discards the first run's lines, so only
    // its own three remain.
    EXPECT_EQ(session.Call("Load").result, 1);
    EXPECT_EQ(LogLines(), (Lines{"Windows XP", "using newdev.dll", "using setupapi.dll"}));
}

TEST_F(OstridStart, TheAppendFormKeepsTheLogAndWritesTheBanner) {
    const std::string log = ostrid_test::WindowsFolder() + "\\Setup.log";
    ostrid_test::WriteFile(log, "earlier line\r\n");
    // The last check looks for Ostrid.log, so one left by an earlier run must not be there when
    // the call starts.
    ostrid_test::RemoveLog();
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    EXPECT_EQ(session.Call("LoadInstDLLAppendLogFile", {"text:Setup.log"}).result, 1);
    const Lines lines = LogLines("Setup.log");
    // The earlier line survives at the top, then comes the banner with a blank line on each side,
    // then the same three lines that Load writes.
    const Lines expected = {"earlier line",
                            "",
                            "=============================================================",
                            "========================== New LOG ==========================",
                            "=============================================================",
                            "",
                            "Windows XP",
                            "using newdev.dll",
                            "using setupapi.dll"};
    EXPECT_EQ(lines, expected);
    EXPECT_FALSE(ostrid_test::Exists(ostrid_test::WindowsFolder() + "\\Ostrid.log"));
}

TEST_F(OstridStart, ALogNameTooLongForItsPathLeavesTheRunWithoutALog) {
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    // MAX_PATH is 260 with the terminating zero, so this name is too long even before the folder
    // is put in front of it. The start still answers 1; the lack of a log shows only in the 0 from
    // WriteToFileIS and the -1 from UnLoad.
    const std::string name(260, 'n');
    EXPECT_EQ(session.Call("LoadInstDLLAppendLogFile", {"text:" + name}).result, 1);
    EXPECT_EQ(session.Call("WriteToFileIS", {"text:nowhere"}).result, 0);
    EXPECT_EQ(session.Call("UnLoad").result, -1);
}

TEST_F(OstridLog, LinesAreStampedWrittenAsTheyAreAndCut) {
    ostrid_test::RemoveLog();
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    // Before a start call nothing is written; UnLoad finds no log.
    EXPECT_EQ(session.Call("WriteToFileIS", {"text:too early"}).result, 0);
    EXPECT_EQ(session.Call("UnLoad").result, -1);
    EXPECT_FALSE(ostrid_test::Exists(ostrid_test::WindowsFolder() + "\\Ostrid.log"));

    ASSERT_EQ(session.Call("Load").result, 1);
    // The percent signs must come back unchanged, which fails if the text is ever used as a format
    // string.
    EXPECT_EQ(session.Call("WriteToFileIS", {"text:100%d %s %x done"}).result, 1);
    // Far longer than a line may be: of the 1024 characters kept, two are the line end, which
    // leaves the 1022 checked below. The stamp counts among them, so fewer than 1022 of the x
    // characters remain.
    EXPECT_EQ(session.Call("WriteToFileIS", {"text:" + std::string(2000, 'x')}).result, 1);
    EXPECT_EQ(session.Call("WriteToFileIS", {"text:after"}).result, 1);
    const Lines raw = ostrid_test::RawLogLines();
    ASSERT_EQ(raw.size(), 6u);
    const std::regex stamp(R"(\d{1,2}:\d{1,2}:\d{4} \d{1,2}:\d{1,2}:\d{1,2} : Windows XP)");
    EXPECT_TRUE(std::regex_match(raw[0], stamp)) << raw[0];
    EXPECT_EQ(LogLines()[3], "100%d %s %x done");
    // The long line is cut at 1024 characters, its line end included.
    EXPECT_EQ(raw[4].size(), 1022u);
    // The cut line kept its line end, so the next text starts a line of its own.
    EXPECT_EQ(LogLines()[5], "after");
    EXPECT_EQ(session.Call("UnLoad").result, 1);
    // UnLoad closed the log, so a later write is refused and UnLoad's own line stays the last.
    EXPECT_EQ(session.Call("WriteToFileIS", {"text:too late"}).result, 0);
    EXPECT_EQ(LogLines().back(), "UnLoad()");
}

}  // namespace
