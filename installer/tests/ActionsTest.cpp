// The installer actions that patch a file, signal, restart and report languages,
// and fill the set-up dialog's rich edit, through the outside set-up.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "OstridFixtures.h"
#include "installer/SetupSession.h"
#include "machine/Root.h"
#include "machine/Shutdown.h"

namespace {

using ostrid_test::ReadFile;
using plat::installer::SetupSession;

// The empty fixtures share one base and exist to group the tests under separate suite names.
class OstridPatch : public ostrid_test::OstridTest {};
class OstridSignal : public ostrid_test::OstridTest {};
class OstridReboot : public ostrid_test::OstridTest {};
class OstridLanguages : public ostrid_test::OstridTest {};
class OstridRichText : public ostrid_test::OstridTest {};

// Checks result and file content together, so that a refused patch is also shown to leave the
// bytes alone. The "absent" case differs from the text in letter case only: the search is
// case-sensitive.
TEST_F(OstridPatch, ReplacesEveryOccurrenceOrLeavesTheFileAlone) {
    const std::string path = "C:\\Setup\\Informations.xml";
    CreateDirectoryA("C:\\Setup", nullptr);
    struct Case {
        const char* what;
        std::string before;
        const char* oldText;
        int result;
        std::string after;
    };
    // The length is given because a string built from the bare literal would end at the embedded
    // zero: 10 characters, the zero and 10 more make 21.
    const std::string zeroed = std::string("<a>OLD</a>\0<b>OLD</b>", 21);
    for (const Case& c : {
             Case{"twice", "<v>OLD</v><w>OLD</w>", "OLD", 1, "<v>New text</v><w>New text</w>"},
             Case{"absent", "<v>OLD</v>", "old", 0, "<v>OLD</v>"},
             Case{"empty old text", "<v>OLD</v>", "", 0, "<v>OLD</v>"},
             // The text ends at a zero byte: the bytes after it are kept, unpatched.
             Case{"zero byte", zeroed, "OLD", 0, zeroed},
         }) {
        SCOPED_TRACE(c.what);
        ostrid_test::WriteFile(path, c.before);
        SetupSession session;
        ASSERT_TRUE(session.Loaded());
        EXPECT_EQ(session
                      .Call("UpdateInformationsXMLFile",
                            {"text:" + path, std::string("text:") + c.oldText, "text:New text"})
                      .result,
                  c.result);
        EXPECT_EQ(ReadFile(path), c.after);
    }
}

// Covers two ways to get 0: a file that is found and matched but cannot be recreated, and one that
// does not exist.
TEST_F(OstridPatch, AFileThatCannotBeWrittenBackIsReported) {
    const std::string path = "C:\\Informations.xml";
    ostrid_test::WriteFile(path, "<v>OLD</v>");
    // Recreating a read-only file for writing is refused with access denied, the error 5 expected
    // in the log.
    ASSERT_TRUE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY));
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    ASSERT_EQ(session.Call("Load").result, 1);
    EXPECT_EQ(
        session.Call("UpdateInformationsXMLFile", {"text:" + path, "text:OLD", "text:NEW"}).result,
        0);
    EXPECT_EQ(ReadFile(path), "<v>OLD</v>");
    EXPECT_EQ(
        session.Call("UpdateInformationsXMLFile", {"text:C:\\missing.xml", "text:a", "text:b"})
            .result,
        0);
    const auto log = ostrid_test::LogLines();
    // The failed write comes before the missing file, yet its line is the last of the four: the
    // missing file logs nothing.
    ASSERT_EQ(log.size(), 4u) << ::testing::PrintToString(log);
    EXPECT_EQ(log[3], "UpdateInformationsXMLFile : " + path + " not written : 5");
}

TEST_F(OstridSignal, SetsTheNamedEventThatVanishesWhenNobodyHoldsIt) {
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    EXPECT_EQ(session.Call("Send_Message", {"text:SetupStep"}).result, 1);
    // Cleared so that the code checked below can only come from the failed open.
    SetLastError(0);
    // The action closed its own handle, the only one, so the event no longer exists after the call
    // returns.
    EXPECT_EQ(OpenEventA(SYNCHRONIZE, FALSE, "SetupStep"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // Held by the set-up, the signal waits for it.
    ASSERT_TRUE(session.WatchEvent("SetupStep"));
    // A wait of 0 ms only polls: the event is there but not yet set, which makes the later success
    // attributable to the action.
    EXPECT_FALSE(session.WaitForEvent("SetupStep", 0));
    EXPECT_EQ(session.Call("Send_Message", {"text:SetupStep"}).result, 1);
    EXPECT_TRUE(session.WaitForEvent("SetupStep", 0));
}

// The recorded request shows what ExitWindowsEx was asked for: the restart flag alone, without a
// forced close, and reason 0.
TEST_F(OstridReboot, AsksForARestartWithTheShutdownPrivilege) {
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    EXPECT_EQ(session.Call("RebootSystem").result, 1);
    const auto requests = plat::ShutdownRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].flags, static_cast<DWORD>(EWX_REBOOT));
    EXPECT_EQ(requests[0].reason, 0u);
}

TEST_F(OstridLanguages, PrimaryAndRegionalLanguages) {
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    // 0x0C0C has sublanguage 3 in its upper six bits; masking to the low ten leaves 0x0C.
    session.SetNumber("Language", 0x0C0C);
    // The result is not checked, as this action returns 0 on success too.
    session.Call("GetPrimaryLangID", {"word*:Language", "word*:Primary"});
    EXPECT_EQ(session.Number("Primary"), 0x0C);

    struct Case {
        const char* langid;
        int result;
        long long primary;
        long long sub;
    };
    ASSERT_EQ(session.Call("Load").result, 1);
    // The sublanguage is the identifier shifted right by ten bits: 0x0C0A gives 3, 0x0409 gives 1
    // and 0x0816 gives 2.
    for (const Case& c :
         {Case{"0x0C0A", 1, 0x0A, 3}, Case{"0x0409", 1, 0x09, 1}, Case{"0x0816", 1, 0x16, 2}}) {
        SCOPED_TRACE(c.langid);
        ASSERT_TRUE(plat::SetSetting("langid", c.langid));
        EXPECT_EQ(session.Call("GetRegionalSettings", {"word*:Primary", "word*:Sub"}).result,
                  c.result);
        EXPECT_EQ(session.Number("Primary"), c.primary);
        EXPECT_EQ(session.Number("Sub"), c.sub);
    }
    // The successful calls write nothing, so the log has not grown with the loop.
    EXPECT_EQ(ostrid_test::LogLines().size(), 3u);
    // A language the system has no locale data for.
    ASSERT_TRUE(plat::SetSetting("langid", "0x0C0C"));
    EXPECT_EQ(session.Call("GetRegionalSettings", {"word*:Primary", "word*:Sub"}).result, 0);
    EXPECT_EQ(ostrid_test::LogLines().back(), "Failed to get local language !!!!");
}

// Runs the same lookup on an NT and a 9x system, each set to a system language of its own before
// the session starts.
TEST_F(OstridLanguages, TheSystemsLanguageFromItsUserModule) {
    struct Case {
        const char* version;
        const char* syslangid;
        int id;
        const char* name;
    };
    for (const Case& c : {Case{"xpsp2", "0x0407", 0x0407, "German (Germany)"},
                          Case{"98", "0x040C", 0x040C, "French (France)"}}) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        ASSERT_TRUE(plat::SetSetting("syslangid", c.syslangid));
        SetupSession session;
        ASSERT_TRUE(session.Loaded());
        ASSERT_EQ(session.Call("Load").result, 1);
        EXPECT_EQ(session.Call("GetOsLanguageId", {"int*:Id", "out:Name:64"}).result, c.id);
        EXPECT_EQ(session.Number("Id"), c.id);
        EXPECT_EQ(session.Text("Name"), c.name);
        // The log prints the identifier in decimal, as to_string does: 0x0407 appears as 1031 and
        // 0x040C as 1036.
        EXPECT_EQ(ostrid_test::LogLines().back(),
                  std::string("OS LANGUAGE NAME = ") + c.name +
                      "  OS LANGUAGE IDENTIFIER = " + std::to_string(c.id));
    }
}

// Streams RTF into the control and reads back plain text: the font table and the bold switches
// leave no characters, and the paragraph mark becomes a carriage return and line feed.
TEST_F(OstridRichText, FillsTheSetupDialogsRichEditKeepingItsStyle) {
    const std::string rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 License \\b terms\\b0\\par "
        "Second line}";
    // A read-only control must be filled as well and be read-only again afterwards; an editable
    // one must not turn read-only.
    for (bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly);
        SetupSession session;
        ASSERT_TRUE(session.Loaded());
        ASSERT_NE(session.RichEdit(readOnly), nullptr);
        // The action returns 0 whether or not text arrived, so the control's content is the real
        // check.
        EXPECT_EQ(session.Call("_ISCtrlSetMLERichText", {"richedit", "text:" + rtf}).result, 0);
        EXPECT_EQ(session.RichEditText(), "License terms\r\nSecond line");
        EXPECT_EQ(session.RichEditReadOnly(), readOnly);
    }
}

}  // namespace
