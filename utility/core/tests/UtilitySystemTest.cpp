// CUtility's answers about the running system (version, languages) over every
// emulated Windows version and language of the machine root.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <vector>

#include "Debug.h"
#include "Utility.h"
#include "machine/Root.h"
#include "machine/Trace.h"

namespace {

// Reads the log character by character through stream-buffer iterators, which keep blanks and line
// ends. A log that cannot be opened gives an empty text, and the searches below then fail.
std::string TraceLog() {
    std::ifstream in(plat::TraceLogPath());
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Keeps what the library prints on its debug interface while it is installed.
class Recorder : public CDebug {
public:
    // The previous interface is read before this object installs itself; in the other order the
    // recorder would remember itself.
    Recorder() : m_previous(CDebug::GetDebugItf()) { CDebug::SetDebugItf(this); }
    // Puts the earlier interface back, so the library keeps no pointer to a destroyed recorder.
    ~Recorder() override { CDebug::ResetStatics(m_previous); }
    std::vector<CString> lines;

protected:
    // The level is ignored: a line is recorded whatever its importance.
    bool PrintFormatted(DEBUG_LEVEL, CString text) override {
        lines.push_back(text);
        return true;
    }

private:
    // Borrowed for the time of the recording and not deleted here.
    CDebug* m_previous;
};

}  // namespace

TEST(UtilitySystem, VersionOfEveryEmulatedWindows) {
    struct Row {
        const char* setting;
        TOSVersion version;
    };
    // "xp" and "xpsp2" share one answer, so GetVersion does not show the service pack. The empty
    // setting stands for the default machine, and as the last row it also leaves the setting that
    // way for later tests.
    for (Row row : {Row{"95", Win95}, Row{"98", Win98}, Row{"me", WinMe}, Row{"nt4", WinNT},
                    Row{"2000", Win2000}, Row{"xp", WinXP}, Row{"xpsp2", WinXP},
                    Row{"vista", WinVista}, Row{"", WinXP}}) {
        plat::SetSetting("version", row.setting);
        EXPECT_EQ(CUtility::GetVersion(), row.version) << row.setting;
    }
}

TEST(UtilitySystem, SystemLanguageOverEveryEmulatedWindows) {
    // The language of the system's user-interface module, on every version.
    plat::SetSetting("syslangid", "0x040C");
    // The language stays fixed while the version changes, so a version whose language is found in
    // another way must still give 0x040C, French.
    for (const char* version : {"95", "98", "me", "nt4", "2000", "xp", "xpsp2", "vista"}) {
        plat::SetSetting("version", version);
        EXPECT_EQ(CUtility::GetOsLanguageId(), 0x040Cu) << version;
        EXPECT_EQ(CUtility::GetSystemSettings(), llFrench) << version;
    }
    // Back to the default version, so the language table below varies one thing only.
    plat::SetSetting("version", "");

    struct Row {
        const char* langid;
        TLocalizeLanguage language;
    };
    // The system's language is matched against a shorter list than the user's locale in
    // RegionalSettingsFollowTheUsersLocale: 0x0404 and 0x0419 give llDefault here but Traditional
    // Chinese and Russian there. For Chinese the sublanguage decides, while 0x0409 and 0x0809 are
    // both English.
    const Row rows[] = {
        {"0x0804", llChineseS}, {"0x0404", llDefault}, {"0x0C04", llDefault},
        {"0x0409", llEnglish},  {"0x0809", llEnglish}, {"0x0419", llDefault},
        {"0x0418", llDefault},  {"0x041B", llDefault}, {"0x041A", llCroatian},
        {"0x0424", llSlovene},  {"0x0412", llKorean},  {"0x0816", llPortuguese},
        {"0x0C0A", llSpanish},  {"0x0436", llDefault}, {"0x0000", llDefault},
    };
    for (const Row& row : rows) {
        plat::SetSetting("syslangid", row.langid);
        EXPECT_EQ(CUtility::GetSystemSettings(), row.language) << row.langid;
    }
    EXPECT_NE(TraceLog().find("Croatian language detected"), std::string::npos);

    // What the detection tells on the library's debug interface.
    plat::SetSetting("syslangid", "0x0419");
    // Installed only now, so the lines of the table above are not recorded and the count below
    // belongs to a single call.
    Recorder recorder;
    EXPECT_EQ(CUtility::GetSystemSettings(), llDefault);
    // A language identifier holds the primary language in its low 10 bits and the sublanguage
    // above them. 0x0419 is 1049, or 1 * 1024 + 25, which gives the 25 and the 1 in these lines.
    // The last two literals join into one text.
    const LPCTSTR expected[] = {
        _T("OS LANGUAGE NAME = Russian  OS LANGUAGE IDENTIFIER = 1049"),
        _T("CUtility::GetSystemSettings() => Language Identifier LANGID = 1049"),
        _T("CUtility::GetSystemSettings() => Primary Language = 25"),
        _T("CUtility::GetSystemSettings() => Sub Language = 1"),
        _T("CUtility::GetSystemSettings() => Language detected OS = Russian "),
        _T("CUtility::GetSystemSettings() => Language detected OS was = Russian "),
        _T("CUtility::GetSystemSettings() => Language has been changed in Default language = ")
        _T("Default "),
    };
    // An ASSERT, because the loop after it indexes the recorded lines by the expected count.
    ASSERT_EQ(recorder.lines.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(recorder.lines[i], expected[i]);
    recorder.lines.clear();
    // "langid" sets the user's locale and is separate from "syslangid". The locale 0x0436 cannot
    // be read, and the result is llEnglish where the system's side gives llDefault for the same
    // number.
    plat::SetSetting("langid", "0x0436");
    EXPECT_EQ(CUtility::GetRegionalSettings(), llEnglish);
    ASSERT_EQ(recorder.lines.size(), 1u);
    EXPECT_EQ(recorder.lines[0], _T(" GetRegionalSettings() : Failed to get local language"));
}

TEST(UtilitySystem, RegionalSettingsFollowTheUsersLocale) {
    struct Row {
        const char* langid;
        TLocalizeLanguage language;
    };
    // Sublanguages are merged except for Chinese: 0x0C0A and 0x040A are both Spanish, 0x0816 and
    // 0x0416 both Portuguese, but 0x0804 and 0x0404 stay apart.
    const Row rows[] = {
        {"0x0804", llChineseS},
        {"0x0404", llChineseT},
        {"0x0409", llEnglish},
        {"0x0809", llEnglish},
        {"0x0419", llRussian},
        {"0x040C", llFrench},
        {"0x0407", llGerman},
        {"0x0C0A", llSpanish},
        {"0x040A", llSpanish},
        {"0x0816", llPortuguese},
        {"0x0416", llPortuguese},
        {"0x0412", llKorean},
        {"0x041F", llTurkish},
        {"0x0408", llGreek},
        {"0x0405", llCzech},
        {"0x040E", llHungarian},
        {"0x0415", llPolish},
        {"0x041D", llSwedish},
        {"0x0414", llNorwegian},
        {"0x040B", llFinnish},
        {"0x0406", llDanish},
        {"0x0413", llDutch},
        {"0x0410", llItalian},
        // Japanese is no language of the library; a locale the system does not
        // know cannot be read at all and gives English.
        {"0x0411", llDefault},
        {"0x0436", llEnglish},
    };
    for (const Row& row : rows) {
        plat::SetSetting("langid", row.langid);
        EXPECT_EQ(CUtility::GetRegionalSettings(), row.language) << row.langid;
    }
    EXPECT_NE(TraceLog().find("Basewerk"), std::string::npos);
    // Left by the 0x0410 row. The trace log receives the detection without a Recorder being
    // installed.
    EXPECT_NE(TraceLog().find("Italian language detected"), std::string::npos);
}

TEST(UtilitySystem, LanguageNamesAndLocales) {
    // Filled twice on purpose: a second call must not add the names again or shift them, which the
    // name looked up next would show.
    CUtility::FillLocalizeNames();
    CUtility::FillLocalizeNames();
    EXPECT_EQ(CUtility::GetLocalizeName(llSlovene), _T("Slovene"));
    struct Row {
        LPCTSTR name;
        DWORD lcid;
    };
    // The locale numbers are decimal: 1036 is 0x040C and 3082 is 0x0C0A. Names are compared with
    // their case, so "french" is unknown and gets the fallback 2057, which is 0x0809, British
    // English.
    for (Row row : {Row{_T("French"), 1036}, Row{_T("french"), 2057}, Row{_T("ChineseS"), 2052},
                    Row{_T("Spanish"), 3082}, Row{_T("Korean"), 1042}, Row{_T("Default"), 2057},
                    Row{_T(""), 2057}})
        EXPECT_EQ(CUtility::GetLCIDFromLanguage(row.name), row.lcid);
}
