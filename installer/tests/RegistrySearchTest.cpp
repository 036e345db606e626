// The registry search below the local machine and the uninstaller it finds.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "ChildProcess.h"
#include "OstridFixtures.h"
#include "installer/SetupSession.h"

namespace {

using plat::installer::SetupSession;

// Tests two exports on seeded uninstall entries: FindKeyValue, which returns the path of the n-th
// key whose value has a given name and text, and UninstallVESK, which starts the command stored in
// the product's entry. SetValue and Entry build the entries below HKEY_LOCAL_MACHINE. Both
// fixtures clear the uninstall tree before each test, which the expected skip counts and the "no
// entry" case rely on.
const std::string kUninstall = ostrid_test::kUninstallKey;

// Creates the key and any missing parents, or opens what exists, and replaces a value of that
// name. The type can be changed to store the same text as something other than plain text.
void SetValue(const std::string& key, const char* name, const std::string& text,
              DWORD type = REG_SZ) {
    HKEY h = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                              nullptr, &h, nullptr),
              ERROR_SUCCESS);
    // The size counts the closing zero, as the registry expects for text.
    ASSERT_EQ(RegSetValueExA(h, name, 0, type, reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>(text.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(h);
}

void DeleteValue(const std::string& key, const char* name) {
    HKEY h = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &h), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueA(h, name), ERROR_SUCCESS);
    RegCloseKey(h);
}

// The path is relative to HKEY_LOCAL_MACHINE, the form in which FindKeyValue also returns what it
// finds, so it serves both for seeding and for comparing.
std::string Entry(const char* id) { return kUninstall + "\\" + id; }

// Three uninstall entries: two of them for the product (its name in any case),
// found depth-first, a key's values before its subkeys.
void SeedEntries() {
    SetValue(Entry("{A1}"), "DisplayName", "Other");
    SetValue(Entry("{A1}") + "\\Nested", "DisplayName", "Glimora");
    SetValue(Entry("{B2}"), "displayname", "GLIMORA");
    // Not a match: the text has to be equal as a whole, not merely begin with the product's name.
    SetValue(Entry("{C3}"), "DisplayName", "Glimora Tools");
}

class OstridFindKeyValue : public ostrid_test::UninstallEntries {};
class OstridUninstall : public ostrid_test::UninstallEntries {};

TEST_F(OstridFindKeyValue, SkipsMatchesInEnumerationOrder) {
    SeedEntries();
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    struct Case {
        int skip;
        int result;
        std::string found;
    };
    // Of the two matches, skip 0 gives the nested key below {A1}, skip 1 gives {B2}, and skip 2
    // runs out and finds nothing.
    for (const Case& c :
         {Case{0, 1, Entry("{A1}") + "\\Nested"}, Case{1, 1, Entry("{B2}")}, Case{2, 0, ""}}) {
        SCOPED_TRACE(c.skip);
        // Emptied before each call, so a path from the previous round cannot pass for a result.
        session.SetText("Found", "");
        EXPECT_EQ(
            session
                .Call("FindKeyValue", {"text:" + kUninstall, "text:DisplayName", "text:Glimora",
                                       "out:Found:260", "int:" + std::to_string(c.skip)})
                .result,
            c.result);
        EXPECT_EQ(session.Text("Found"), c.found);
    }
    // Without an out-buffer nothing is found; a missing key finds nothing.
    EXPECT_EQ(session
                  .Call("FindKeyValue",
                        {"text:" + kUninstall, "text:DisplayName", "text:Glimora", "null", "int:0"})
                  .result,
              0);
    EXPECT_EQ(session
                  .Call("FindKeyValue", {"text:software\\nowhere", "text:DisplayName",
                                         "text:Glimora", "out:Found:260", "int:0"})
                  .result,
              0);
}

TEST_F(OstridFindKeyValue, PathsBeyondTheBufferAreLeftOutAndLogged) {
    // The path has 268 characters: 56 up to {A1}, then 151 and 61 with their backslashes. That
    // exceeds the buffer of 260, while its parent, at 207, still fits.
    const std::string deep =
        Entry("{A1}") + "\\" + std::string(150, 'd') + "\\" + std::string(60, 'e');
    SetValue(deep, "DisplayName", "Glimora");
    SetValue(Entry("{B2}"), "DisplayName", "Glimora");
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    // The log is checked below, so a run is started here, unlike in the test above.
    ASSERT_EQ(session.Call("Load").result, 1);
    EXPECT_EQ(session
                  .Call("FindKeyValue", {"text:" + kUninstall, "text:DisplayName", "text:Glimora",
                                         "out:Found:260", "int:0"})
                  .result,
              1);
    // The search goes on past the key it left out and returns the next match.
    EXPECT_EQ(session.Text("Found"), Entry("{B2}"));
    const std::string longPath(300, 'k');
    EXPECT_EQ(session
                  .Call("FindKeyValue", {"text:" + longPath, "text:DisplayName", "text:Glimora",
                                         "out:Found:260", "int:0"})
                  .result,
              0);
    const auto log = ostrid_test::LogLines();
    // The exact count shows that the second call adds its one line and nothing else.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log[3], "FindKeyValue : key path too long, left out : " + Entry("{A1}") + "\\" +
                          std::string(150, 'd') + "\\" + std::string(60, 'e'));
    EXPECT_EQ(log[4], "FindKeyValue : key path too long, left out : " + longPath);
}

TEST_F(OstridUninstall, StartsTheProductsUninstallerOnly) {
    SetupSession session;
    ASSERT_TRUE(session.Loaded());
    // Watched before anything can start the program, so that its signal is not missed.
    ASSERT_TRUE(session.WatchEvent("UninstallerRan"));
    // No entry, an entry without a plain-text "UninstallString": nothing starts.
    EXPECT_EQ(session.Call("UninstallVESK").result, 0);
    const std::string command =
        ostrid_test::BuiltProgramCommand("ostrid_uninstaller_probe", "UninstallerRan");
    SetValue(Entry("{B2}"), "DisplayName", "Glimora");
    // The value's name is matched exactly, and only plain text is taken.
    SetValue(Entry("{B2}"), "uninstallstring", command);
    EXPECT_EQ(session.Call("UninstallVESK").result, 0);
    // Registry value names ignore case, so writing "UninstallString" now would only update the
    // lower-case value. It is deleted first to get one with the exact spelling.
    DeleteValue(Entry("{B2}"), "uninstallstring");
    SetValue(Entry("{B2}"), "UninstallString", command, REG_EXPAND_SZ);
    EXPECT_EQ(session.Call("UninstallVESK").result, 0);
    // Covers all three calls above at once: none of them started the program.
    EXPECT_FALSE(session.WaitForEvent("UninstallerRan", 0));

    SetValue(Entry("{B2}"), "UninstallString", command);
    EXPECT_EQ(session.Call("UninstallVESK").result, 1);
    // The uninstaller is a process of its own and may signal after the call has returned, hence
    // the wait of up to 20 s.
    EXPECT_TRUE(session.WaitForEvent("UninstallerRan", 20000));
    // A command that cannot start still counts as found.
    SetValue(Entry("{B2}"), "UninstallString", "C:\\nothing\\here.exe");
    EXPECT_EQ(session.Call("UninstallVESK").result, 1);
}

}  // namespace
