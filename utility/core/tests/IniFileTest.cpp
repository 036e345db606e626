// INI files through the private-profile calls, command lines collected into
// dictionaries, and the configuration's connection text.
#include <gtest/gtest.h>

#include <afxwin.h>

#include "CommandLineInfoEx.h"
#include "Configuration.h"
#include "IniFile.h"

namespace {

// Checks values written to and read from INI files, the sorting of command-line arguments into two
// dictionaries, and the texts a configuration keeps when it connects. The round trip writes
// through one CIniFile and reads through another, so the values have to pass through the file. The
// command-line test points the application object at a line of its own and lets MFC split it. That
// object stands at namespace scope and so exists before the tests run.
CWinApp theApp(_T("IniFileTest"));

}  // namespace

TEST(IniFile, ValuesRoundTrip) {
    TCHAR windows[MAX_PATH] = {};
    ASSERT_GT(GetWindowsDirectory(windows, MAX_PATH), 0u);
    // This full path and the bare name used below must lead to the same file, or the reads would
    // give their defaults. The constructor takes narrow text in both widths, hence the conversion.
    CIniFile ini(CStringA(CString(windows) + _T("\\basewerk.ini")).GetString());
    ini.WriteString(_T("Print"), _T("Paper"), _T("Glossy A4"));
    ini.WriteInt(_T("Print"), _T("Copies"), -42);
    ini.WriteBool(_T("Print"), _T("Border"), true);
    ini.WriteBool(_T("Print"), _T("Mirror"), false);
    ini.WriteString(_T("Print"), _T("Two"), _T("2"));

    CIniFile again("basewerk.ini");  // a bare name lives in the Windows folder
    EXPECT_EQ(again.ReadString(_T("Print"), _T("Paper"), _T("x")), _T("Glossy A4"));
    // The text is stored as written, but the system reads a negative number as 0.
    EXPECT_EQ(again.ReadString(_T("Print"), _T("Copies"), _T("")), _T("-42"));
    EXPECT_EQ(again.ReadInt(_T("Print"), _T("Copies"), 7), 0);
    // Reading 42 from the same key shows that the 0 came from the minus sign and not from a failed
    // lookup.
    ini.WriteInt(_T("Print"), _T("Copies"), 42);
    EXPECT_EQ(again.ReadInt(_T("Print"), _T("Copies"), 7), 42);
    EXPECT_EQ(again.ReadString(_T("Print"), _T("Border"), _T("")), _T("1"));
    // The default is the opposite of the stored value, so a read that fell back to it would fail.
    EXPECT_TRUE(again.ReadBool(_T("Print"), _T("Border"), false));
    EXPECT_FALSE(again.ReadBool(_T("Print"), _T("Mirror"), true));
    EXPECT_FALSE(again.ReadBool(_T("Print"), _T("Two"), true));  // only 1 is true

    // Missing keys and files give the default.
    EXPECT_TRUE(again.ReadBool(_T("Print"), _T("Missing"), true));
    // The section Other was not written, and Copies from the section Print does not stand in for
    // it.
    EXPECT_EQ(again.ReadInt(_T("Other"), _T("Copies"), 7), 7);
    EXPECT_EQ(again.ReadString(_T("Print"), _T("Missing"), _T("dflt")), _T("dflt"));
    EXPECT_EQ(again.ReadString(_T("Print"), _T("Missing"), nullptr), _T(""));
    CIniFile missing("absent.ini");
    EXPECT_EQ(missing.ReadString(_T("Print"), _T("Paper"), _T("none")), _T("none"));

    // Deleting a key brings its default back.
    ini.WriteString(_T("Print"), _T("Paper"), nullptr);
    EXPECT_EQ(again.ReadString(_T("Print"), _T("Paper"), _T("gone")), _T("gone"));
}

// A read returns at most 255 characters and gives no sign that the other 45 were dropped.
TEST(IniFile, LongValuesAreCutTo255) {
    CIniFile ini("long.ini");
    const CString value(_T('v'), 300);
    ini.WriteString(_T("S"), _T("K"), value);
    EXPECT_EQ(ini.ReadString(_T("S"), _T("K"), nullptr), value.Left(255));
}

TEST(CommandLineInfoEx, ArgumentsLandInFlagsOrParams) {
    struct Row {
        LPCTSTR line;
        LPCTSTR flags;  // key=value pairs as the dictionary lists them
        LPCTSTR params;
    };
    // Arguments with a leading slash or dash become flags without that character, the others
    // become params. The value tells whether the argument was the last on the line: of a, b c, x
    // and y only y has TRUE.
    const Row rows[] = {
        {_T("/debug file.txt"), _T("debug=FALSE"), _T("file.txt=TRUE")},
        {_T("file.txt -debug"), _T("debug=TRUE"), _T("file.txt=FALSE")},
        {_T("a \"b c\" /x -y"), _T("x=FALSE;y=TRUE"), _T("a=FALSE;b c=FALSE")},
        {_T(""), _T(""), _T("")},
    };
    auto listed = [](CDictionary* dictionary) {
        CString text;
        for (int i = 0; i < dictionary->GetCount(); ++i) {
            if (i > 0) text += _T(";");
            text += dictionary->GetItem(i)->GetKey() + _T("=") + dictionary->GetItem(i)->GetValue();
        }
        return text;
    };
    for (const Row& row : rows) {
        CString line(row.line);
        // The application only borrows this buffer, so the line must stay alive and unreleased
        // until ParseCommandLine returns.
        theApp.m_lpCmdLine = line.GetBuffer();
        CCommandLineInfoEx info;
        theApp.ParseCommandLine(info);
        line.ReleaseBuffer();
        EXPECT_EQ(listed(info.GetFlags()), row.flags) << CStringA(row.line).GetString();
        EXPECT_EQ(listed(info.GetParams()), row.params) << CStringA(row.line).GetString();
        // The framework's own reading of the line is left out.
        EXPECT_EQ(info.m_nShellCommand, CCommandLineInfo::FileNew);
        // Left to MFC, a plain argument such as file.txt would become the file name and turn the
        // command into FileOpen.
        EXPECT_TRUE(info.m_strFileName.IsEmpty());
    }
}

namespace {

// Shows the two texts of a configuration.
class CVisibleConfiguration : public CConfiguration {
public:
    CString Target() const { return m_target; }
    CString Detail() const { return m_detail; }
    void SetDetail(LPCTSTR text) { m_detail = text; }
};

}  // namespace

// The result is 1 for a path and 0 for null. Both calls overwrite the target and empty the detail,
// which is filled before each call so that the clearing shows.
TEST(Configuration, ConnectToKeepsTheTargetAndClearsTheRest) {
    CVisibleConfiguration configuration;
    configuration.SetDetail(_T("old"));
    EXPECT_EQ(configuration.ConnectTo(_T("C:\\Settings\\printer.cfg")), 1);
    EXPECT_EQ(configuration.Target(), _T("C:\\Settings\\printer.cfg"));
    EXPECT_TRUE(configuration.Detail().IsEmpty());
    configuration.SetDetail(_T("old"));
    EXPECT_EQ(configuration.ConnectTo(nullptr), 0);
    EXPECT_TRUE(configuration.Target().IsEmpty());
    EXPECT_TRUE(configuration.Detail().IsEmpty());
}
