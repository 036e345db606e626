// The set-up language list and the set-up language decision over emulated system
// languages.
#include <gtest/gtest.h>

#include <string>

#include "LangageList.h"
#include "MachineSettings.h"
#include "StringsTestSupport.h"
#include "Utility.h"
#include "machine/Root.h"

// The program's application object: the library finds "Languages.xml" in its
// folder.
CWinApp theApp(_T("ConfigStringsTest"));

namespace {

// 300 characters in the fixture; the buffers keep 255.
CString LongCommand(int length) {
    CString text;
    // The letters repeat from A to Z, so a shorter command is the beginning of a longer one. That
    // lets LongCommand(255), which ends in "U", stand for the fixture's command after the cut.
    for (int i = 0; i < length; ++i) text.AppendChar(static_cast<TCHAR>(_T('A') + i % 26));
    return text;
}

// The module's folder is where GetSetupLanguage looks for the list, so tests of the decision must
// place their fixture here and not in C:\strings.
CString Languages() { return CUtility::GetModulePath() + _T("Languages.xml"); }

}  // namespace

TEST(WIDTH_SUITE(LangageList), ReadsEntriesAndDefaults) {
    CopyFixture("Languages.xml", _T("C:\\strings\\Languages.xml"));
    CLangageList list;
    ASSERT_TRUE(list.LoadFromXMLFile(_T("C:\\strings\\Languages.xml")));
    // The "Language" class is no entry.
    EXPECT_EQ(list.GetCount(), 7);
    // The defaults stay hexadecimal texts, as they stand in the file; they are not turned into
    // numbers.
    EXPECT_TEXT(list.GetDefaultPli(), _T("0x09"));
    EXPECT_TEXT(list.GetDefaultSli(), _T("0x02"));
    // The list hands out its entries as the base class, so the cast is needed to reach the
    // language's own getters.
    auto* french = static_cast<CLanguage*>(list.GetCustomObject(0));
    EXPECT_TEXT(french->_GetObjectName(), _T("French"));
    EXPECT_TEXT(french->GetPLI(), _T("0x0c"));
    EXPECT_TEXT(french->GetSLI(), _T(""));
    EXPECT_TEXT(french->GetDescription(), _T("French, every region"));
    EXPECT_TRUE(french->IsAuthorized());
    EXPECT_TEXT(french->GetSetupCommand(), _T("/L1036 /S"));
    EXPECT_TEXT(french->GetXmlLanguageTag(), _T("French"));
    EXPECT_TRUE(static_cast<CLanguage*>(list.GetCustomObject(1))->IsAuthorized());
    EXPECT_FALSE(static_cast<CLanguage*>(list.GetCustomObject(4))->IsAuthorized());
    // Read-only: no element, and an empty archive form.
    EXPECT_EQ(french->ToXMLString().Find(_T("French")), -1);
    EXPECT_TRUE(StoredBytes([&](CArchive& ar) { french->Serialize(ar); }).empty());

    // Loading again appends.
    ASSERT_TRUE(list.LoadFromXMLFile(_T("C:\\strings\\Languages.xml")));
    // Seven entries from each load. The lookups below therefore run over a doubled list, which
    // changes nothing because the first match decides.
    EXPECT_EQ(list.GetCount(), 14);

    // Identifiers match without regard to case, so "0X0C" finds "0x0c". A null command or tag in a
    // row means that the caller's buffer must not be written.
    const struct {
        LPCTSTR primary;
        LPCTSTR sub;
        bool authorized;
        LPCTSTR command;
        LPCTSTR tag;
    } cases[] = {
        {_T("0x0C"), _T("0x01"), true, _T("/L1036 /S"), _T("French")},
        {_T("0X0C"), _T("0x3F"), true, _T("/L1036 /S"), _T("French")},
        {_T("0x07"), _T("0x01"), true, _T("/L1031"), _T("German")},
        {_T("0x07"), _T("0x02"), false, nullptr, nullptr},
        // The first match decides: the later authorised Italian is never reached.
        {_T("0x10"), _T("0x01"), false, nullptr, nullptr},
        {_T("0x10"), _T("0x02"), true, _T("/L1040"), _T("Italian")},
        {_T("0x13"), _T("0x01"), false, nullptr, nullptr},
        {_T("0x1D"), _T("0x01"), false, nullptr, nullptr},
        {_T("0x09"), _T("0x02"), true, _T("/L2057"), _T("English")},
        {_T(""), _T(""), false, nullptr, nullptr},
        {nullptr, nullptr, false, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // Both buffers are filled anew for each row; text left from an authorised language would
        // otherwise hide a write made for a refused one.
        TCHAR command[CLangageList::kBufferSize] = _T("untouched");
        TCHAR tag[CLangageList::kBufferSize] = _T("untouched");
        EXPECT_EQ(list.IsInstallAuthorized(c.primary, c.sub, command, tag), c.authorized)
            << Show(c.primary) << " " << Show(c.sub);
        EXPECT_TEXT(command, c.command ? c.command : _T("untouched")) << Show(c.primary);
        EXPECT_TEXT(tag, c.tag ? c.tag : _T("untouched")) << Show(c.primary);
    }

    // A command longer than the buffer arrives cut to 255 characters, terminated.
    TCHAR command[CLangageList::kBufferSize + 8];
    // The eight extra characters are a guard. The cut command fills indexes 0 to 254 and its
    // terminator index 255, so index 256 must still hold "#".
    for (TCHAR& ch : command) ch = _T('#');
    TCHAR tag[CLangageList::kBufferSize] = {};
    ASSERT_TRUE(list.IsInstallAuthorized(_T("0x0a"), _T("0x03"), command, tag));
    EXPECT_TEXT(command, LongCommand(255));
    EXPECT_EQ(command[256], _T('#'));
    EXPECT_TEXT(tag, _T("Spanish"));
    // Both outputs are optional: the decision alone can be asked for.
    EXPECT_TRUE(list.IsInstallAuthorized(_T("0x0a"), _T("0x03"), nullptr, nullptr));
}

// Each test brings its own list, or none, and leaves the system's languages and
// version as it found them.
class WIDTH_SUITE(SetupLanguage) : public testing::Test {
protected:
    // A list left by an earlier test would make the missing-file case succeed, so each test starts
    // without one. A failed delete just means that there was none.
    void SetUp() override { ::DeleteFile(Languages()); }

    // As a member it is built before the test body changes a setting and destroyed after the body
    // ends, even when an ASSERT leaves the test early.
    const plat::testing::SavedSettings saved_{"syslangid", "version"};
};

TEST_F(WIDTH_SUITE(SetupLanguage), DecidesForEachEmulatedSystemLanguage) {
    CopyFixture("Languages.xml", Languages());
    // A language identifier holds the primary language in its low ten bits and the sub-language
    // above them: 0x0C0A is primary 0x0a with sub-language 0x03, and 0x0807 is primary 0x07 with
    // 0x02. The defaults 0x09 and 0x02 lead to English.
    const struct {
        const char* syslangid;
        LPCTSTR command;
        LPCTSTR language;
    } cases[] = {
        {"0x040C", _T("/L1036 /S"), _T("French")},  // PLI 0x0c in the file
        {"0x0C0C", _T("/L1036 /S"), _T("French")},  // an empty SLI takes every region
        {"0x0407", _T("/L1031"), _T("German")},
        {"0x0807", _T("/L2057"), _T("English")},  // unlisted region: the defaults
        {"0x0410", _T("/L2057"), _T("English")},  // listed, not authorised: the defaults
        {"0x0413", _T("/L2057"), _T("English")},  // no AUTHORIZED attribute
        {"0x041D", _T("/L2057"), _T("English")},  // not an entry of the list
        {"0x0C0A", nullptr, _T("Spanish")},       // the command cut to 255
    };
    for (const auto& c : cases) {
        plat::SetSetting("syslangid", c.syslangid);
        // A text that is not empty shows that the call really replaced it.
        CString command = _T("before");
        CString language = _T("before");
        // Falling back to the defaults is a success too, so the result does not tell whether the
        // system's own language was accepted.
        EXPECT_TRUE(CUtility::GetSetupLanguage(command, language)) << c.syslangid;
        // A null command in the table stands for the long one, which has to be built at run time.
        EXPECT_TEXT(command, c.command ? CString(c.command) : LongCommand(255)) << c.syslangid;
        EXPECT_TEXT(language, c.language) << c.syslangid;
        // The kernel is static and so shared by all documents; it is checked after each call, not
        // just once.
        EXPECT_EQ(CXMLDocumentAbstract::GetXMLKernel(), CXMLDocumentAbstract::XML_KERNEL_BASE);
    }
    // The system's language comes from USER32.dll on Vista, from USER.EXE before.
    plat::SetSetting("syslangid", "0x0407");
    // The language stays the same while the version changes, so each way of finding it must lead
    // to the German command.
    for (const char* version : {"vista", "98", "2000"}) {
        plat::SetSetting("version", version);
        CString command;
        CString language;
        EXPECT_TRUE(CUtility::GetSetupLanguage(command, language)) << version;
        EXPECT_TEXT(command, _T("/L1031")) << version;
    }
    plat::SetSetting("version", "");
}

TEST_F(WIDTH_SUITE(SetupLanguage), TellsEachStepOnTheDebugOutput) {
    CopyFixture("Languages.xml", Languages());
    // Italian is listed but refused, so this run passes through the default step as well. 0x0410
    // is 1040, which splits into primary 16 and sub-language 1.
    plat::SetSetting("syslangid", "0x0410");
    CString command;
    CString language;
    {
        // The inner block ends this capture before the second one begins, so that each holds the
        // lines of a single call.
        DebugLines debug;
        ASSERT_TRUE(CUtility::GetSetupLanguage(command, language));
        const std::string path = Shown(Languages());
        const std::vector<std::string> expected = {
            "OS LANGUAGE NAME = Italian  OS LANGUAGE IDENTIFIER = 1040",
            "CUtility::GetSystemSettings() => Language Identifier LANGID = 1040",
            "CUtility::GetSystemSettings() => Primary Language = 16",
            "CUtility::GetSystemSettings() => Sub Language = 1",
            "File " + path + " detected",
            "LoadFromXMLFile OK",
            "Number of avalaible language in XML file : 7 ",
            "Default Primary language in XML file : 0x09 ",
            "Default Secondary language in XML file : 0x02 ",
            "IsInstallAuthorized return FALSE",
            "Calling IsInstallAuthorized function with default parameters",
            "IsInstallAuthorized with default parameters return TRUE",
            "Parameters found in XML file => SETUPCOMMAND: /L2057 LOCALIZELANGUAGE: English",
        };
        // The whole list is compared, which fixes the order and the wording of the lines, trailing
        // blanks included.
        EXPECT_EQ(debug.lines, expected);
    }
    plat::SetSetting("syslangid", "0x0407");
    DebugLines debug;
    ASSERT_TRUE(CUtility::GetSetupLanguage(command, language));
    // Nine lines up to the defaults, then the accepted result and the parameters. The two lines
    // about trying the defaults are absent, and the count is asserted first because indexes 9 and
    // 10 are read next.
    ASSERT_EQ(debug.lines.size(), 11u);
    EXPECT_EQ(debug.lines[9], "IsInstallAuthorized return TRUE");
    EXPECT_EQ(debug.lines[10],
              "Parameters found in XML file => SETUPCOMMAND: /L1031 LOCALIZELANGUAGE: German");
}

TEST_F(WIDTH_SUITE(SetupLanguage), DefaultsThatMatchNothingGiveEmptyTexts) {
    CopyFixture("NoDefaults.xml", Languages());
    plat::SetSetting("syslangid", "0x0409");
    CString command = _T("before");
    CString language = _T("before");
    DebugLines debug;
    // A readable list in which nothing matches still counts as success, but both texts are
    // emptied. A failed call, in contrast, leaves them as they were.
    EXPECT_TRUE(CUtility::GetSetupLanguage(command, language));
    EXPECT_TEXT(command, _T(""));
    EXPECT_TEXT(language, _T(""));
    EXPECT_EQ(debug.lines.back(), "IsInstallAuthorized with default parameters return FALSE");
    // The empty default stands between two blanks of the message, hence the double blank at the
    // end.
    EXPECT_EQ(debug.lines[7], "Default Primary language in XML file :  ");
}

TEST_F(WIDTH_SUITE(SetupLanguage), AMissingOrUnreadableListIsAFailure) {
    plat::SetSetting("syslangid", "0x040C");
    const std::string path = Shown(Languages());
    CString command = _T("before");
    CString language = _T("before");
    {
        DebugLines debug;
        // SetUp has removed the list, so the call stops at the file check.
        EXPECT_FALSE(CUtility::GetSetupLanguage(command, language));
        // Taking the last element of an empty vector is undefined, so the test stops here if no
        // line was caught.
        ASSERT_FALSE(debug.lines.empty());
        EXPECT_EQ(debug.lines.back(), "File " + path + " could not be found !!!");
        EXPECT_EQ(debug.levels.back(), CDebug::DEBUG_ERROR);
    }
    // Now the file is present but cannot be loaded, which fails one step later and with another
    // message.
    CopyFixture("Broken.xml", Languages());
    DebugLines debug;
    EXPECT_FALSE(CUtility::GetSetupLanguage(command, language));
    EXPECT_EQ(debug.lines.back(), "LoadFromXMLFile KO !!!");
    // The texts were set once, before both calls, so this covers the missing and the unreadable
    // list together.
    EXPECT_TEXT(command, _T("before"));
    EXPECT_TEXT(language, _T("before"));
}
