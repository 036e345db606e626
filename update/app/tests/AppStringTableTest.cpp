// The program's string table from the files beside its common data: the language
// and its English fall-back, line breaks, the texts for a missing key or table,
// and the archive form taking precedence over the XML form.
#include <gtest/gtest.h>

#include "AppStringTable.h"
#include "FlashwickAppProbe.h"
#include "StringItem.h"
#include "Utility.h"

// Checks the program's string table against files that each test writes beside the test program's
// common data. The fixture starts by configuring French, which also drops the current table, so
// the next Instance() call builds a new one from the files present at that moment. A test
// therefore writes its files before it asks for a text. TearDown releases the table and deletes
// both forms, so that no test meets a table left by another.
CFlashwickAppProbe theApp;
CFlashwickHost* FlashwickHost() { return &theApp; }

namespace {

const char kXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Flashwick Class=\"StringTable\">\n"
    "  <StringItem Class=\"StringItem\" Id=\"AppTitle\">\n"
    "    <French>Mise a jour</French><English>Firmware update</English>\n"
    "  </StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"BtnQuit\"><English>Quit</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"TwoLines\">\n"
    "    <French>un\\ndeux</French>\n"
    "  </StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"Blank\"><English></English></StringItem>\n"
    "</Flashwick>\n";

class AppStringTableTest : public ::testing::Test {
protected:
    void SetUp() override { theApp.Configure(_T("French")); }
    void TearDown() override {
        CAppStringTable::Release();
        ::DeleteFile(Path(_T("bin")));
        ::DeleteFile(Path(_T("StringTable")));
    }
    static CString Name() {
        TCHAR path[MAX_PATH] = {};
        ::GetModuleFileName(nullptr, path, MAX_PATH);
        return CSplitPath(path).GetFilename();
    }
    // Also creates the folder, so a caller can open the returned path for writing at once.
    static CString Path(LPCTSTR extension) {
        CString folder = CUtility::GetDataComPath(Name(), nullptr);
        ::CreateDirectory(folder, nullptr);
        return folder + _T("\\") + Name() + _T(".") + extension;
    }
    static void WriteXml() {
        CStdioFile file;
        ASSERT_TRUE(file.Open(Path(_T("StringTable")), CFile::modeCreate | CFile::modeWrite));
        // The size less one leaves the literal's closing null out of the file.
        file.Write(kXml, sizeof kXml - 1);
    }
};

TEST_F(AppStringTableTest, WithoutAFileEveryTextSaysSo) {
    EXPECT_EQ(CAppStringTable::Instance()->GetString(_T("AppTitle")),
              CString(_T("STRING TABLE NOT AVAILABLE")));
}

TEST_F(AppStringTableTest, TextsInTheLanguageWithEnglishAndLineBreaks) {
    WriteXml();
    struct Case {
        TLocalizeLanguage language;
        LPCTSTR key;
        LPCTSTR text;
    };
    const Case cases[] = {
        {llFrench, _T("AppTitle"), _T("Mise a jour")},
        {llEnglish, _T("AppTitle"), _T("Firmware update")},
        {llFrench, _T("BtnQuit"), _T("Quit")},
        {llFrench, _T("TwoLines"), _T("un\ndeux")},
        {llFrench, _T("Unknown"), _T("STRING ENTRY NOT AVAILABLE")},
        // English asked again gives its empty text as it is.
        {llFrench, _T("Blank"), _T("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(CStringA(c.key).GetString());
        // Configure also drops the table, so each row reads the file anew in its own language.
        theApp.Configure(CCustomObject::GetLocalizeName(c.language));
        EXPECT_EQ(CAppStringTable::Instance()->GetString(c.key), CString(c.text));
    }
}

TEST_F(AppStringTableTest, TheArchiveFormComesFirst) {
    WriteXml();
    {
        CStringTable table;
        auto* item = new CStringItem(_T("AppTitle"));
        table.Add(item);
        // Differs from the XML's "Firmware update" and "Mise a jour", so the text returned tells
        // which file was read.
        table.SetData(_T("AppTitle"), _T("From the archive"));
        ASSERT_TRUE(table.SaveToFile(Path(_T("bin"))));
    }
    EXPECT_EQ(CAppStringTable::Instance()->GetString(_T("AppTitle")),
              CString(_T("From the archive")));
    // The one instance stays until released.
    EXPECT_EQ(CAppStringTable::Instance(), CAppStringTable::Instance());
}

}  // namespace
