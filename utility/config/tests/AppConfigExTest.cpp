// One application's configuration: its release characters, both resource path
// searches in development and release mode, and the tables, texts and dialogs
// BuildResources fills from the fixtures' data folder (plain files, and array
// files made from the same files for release mode).
#include <afxwin.h>
#include <gtest/gtest.h>
#include <tchar.h>

#include <string>
#include <vector>

#include "AppConfigEx.h"
#include "AppConfigExManager.h"
#include "AppConfigTestSupport.h"
#include "ArrayFile.h"
#include "ColorTable.h"
#include "DatUtility.h"
#include "Dictionary.h"
#include "FontTable.h"
#include "LocalizeApp.h"
#include "LocalizeDialog.h"
#include "MenuTable.h"
#include "ResourceTable.h"
#include "StringTable.h"
#include "WindowTable.h"
#include "XMLDocumentAbstract.h"

// The program's application object: the data folder lies below its module.
CWinApp theApp(_T("ConfigAppTests"));

namespace {

// Ends with a backslash, so the tests append relative names directly.
CString DataFolder() { return CUtility::GetModulePath() + _T("Data\\"); }

// An array file below the data folder holding the given files of the data
// folder, each as a member named by its file name.
void PackArchive(LPCTSTR archive, std::initializer_list<LPCTSTR> files) {
    CArrayFile builder;
    // The files must already exist below the data folder, so tests create them or install the
    // fixtures before packing.
    for (LPCTSTR file : files) builder.Add(DataFolder() + file);
    // Archives such as "P7\\Blue\\Main.dat" lie in folders that no plain file may have created
    // yet, so the folder is made before compiling.
    CUtility::CreateDir(CUtility::FilePath(DataFolder() + archive));
    builder.Compile(DataFolder() + archive, nullptr);
}

// The path searches are judged by the path they return, so one byte of content is enough.
void Touch(LPCTSTR relative) { WriteHostFile(DataFolder() + relative, TextBytes("x")); }

// Each test starts with a manager whose skin is "Blue" and one application with the resource
// folders "Main" and "Extra", in development mode until the test sets the mode.
class WIDTH_SUITE(AppConfig) : public testing::Test {
protected:
    void SetUp() override {
        CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
        InstallDataFolder();
        // The skin becomes part of the searched paths: "P7\\Main\\Blue\\Dlg\\" for plain files and
        // "P7\\Blue\\Main.dat" for array files. Another skin here would break the expected paths
        // in the tests below.
        m_Manager.SetSkin(_T("Blue"));
        m_App = new CAppConfigEx(&m_Manager);
        m_Manager.Add(m_App);
        // The order of these two calls is the search order and decides which folder wins among
        // equal keys, so "Main" has to come first.
        m_App->GetResources()->Add(_T("Main"));
        m_App->GetResources()->Add(_T("Extra"));
    }

    // Turns the inventory into pairs of file path and resource folder in the dictionary's own
    // order. Comparing the result with a list therefore checks the order in which files were taken
    // up as well as which files they were.
    std::vector<std::pair<std::string, std::string>> Inventory(CDictionary& inventory) {
        std::vector<std::pair<std::string, std::string>> shown;
        for (int i = 0; i < inventory.GetCount(); ++i) {
            // A copy is edited, so the dictionary keeps its full paths. A key for StringTable.xml
            // in "Main" is shown as "<data>P7\\Main\\StringTable.xml", which makes the expected
            // lists independent of where the module lies.
            CString key = inventory.GetItem(i)->GetKey();
            // Paths below the data folder are shown relative to it.
            if (key.Find(DataFolder()) >= 0) key.Replace(DataFolder(), _T("<data>"));
            shown.emplace_back(Shown(key), Shown(inventory.GetItem(i)->GetValue()));
        }
        return shown;
    }

    CAppConfigExManager m_Manager;
    // Valid as long as m_Manager keeps its entries; a test must not delete it.
    CAppConfigEx* m_App = nullptr;  // owned by the manager
};

TEST_F(WIDTH_SUITE(AppConfig), ConstructsItsNamesAndTables) {
    // These two live on the stack and are not added to the manager, which would otherwise own them
    // as well.
    CAppConfigEx plain(&m_Manager);
    // The second argument names the object returned by GetApp(), not the entry's AppName: AppName
    // stays "unknown app" for both, while GetApp() is called "Flashwick" here.
    CAppConfigEx named(&m_Manager, _T("Flashwick"));
    struct Row {
        CAppConfigEx* app;
        LPCTSTR description;
    };
    for (const Row& row : {Row{&plain, _T("unknown app")}, Row{&named, _T("Flashwick")}}) {
        EXPECT_TEXT(row.app->_GetClassName(), _T("AppConfig"));
        EXPECT_TEXT(row.app->_GetObjectName(), _T("AppConfig"));
        EXPECT_TEXT(row.app->GetAppName(), _T("unknown app"));
        EXPECT_TEXT(row.app->GetRelease(), _T("1.00"));
        // The next line dereferences this object, so a null has to end the test.
        ASSERT_NE(row.app->GetApp(), nullptr);
        EXPECT_TEXT(row.app->GetApp()->_GetObjectName(), row.description);
        // Before BuildLanguage has run the string table has llDefault, although the manager's
        // language is already set to a default of its own.
        EXPECT_EQ(row.app->GetStringTable()->GetLocalizeLanguage(), llDefault);
        // Ordinary resources and GIF resources are kept in two separate tables, which a later test
        // relies on when it looks for "Busy" in both.
        EXPECT_NE(row.app->GetResourceTable(), row.app->GetResourceTableGif());
        // The casts to the common base let one loop check the count of four unrelated table types.
        for (CContainer* table : {static_cast<CContainer*>(row.app->GetColorTable()),
                                  static_cast<CContainer*>(row.app->GetWindowTable()),
                                  static_cast<CContainer*>(row.app->GetMenuTable()),
                                  static_cast<CContainer*>(row.app->GetFontTable())})
            EXPECT_EQ(table->GetCount(), 0);
    }
}

// The text "2.15" yields 2, 1 and 5. A shorter release gives empty text for the characters it
// lacks, as "3.4" does for the last one, and an empty release gives three empty texts.
TEST_F(WIDTH_SUITE(AppConfig), ReleaseCharactersOfShortReleases) {
    struct Row {
        LPCTSTR release, major, hi, lo;
    };
    for (const Row& row :
         {Row{_T("2.15"), _T("2"), _T("1"), _T("5")}, Row{_T("3.4"), _T("3"), _T("4"), _T("")},
          Row{_T("7"), _T("7"), _T(""), _T("")}, Row{_T(""), _T(""), _T(""), _T("")}}) {
        m_App->SetRelease(row.release);
        EXPECT_TEXT(m_App->GetMajorRelease(), row.major) << Show(row.release);
        EXPECT_TEXT(m_App->GetMinorReleaseHi(), row.hi) << Show(row.release);
        EXPECT_TEXT(m_App->GetMinorReleaseLo(), row.lo) << Show(row.release);
    }
}

TEST_F(WIDTH_SUITE(AppConfig), LanguageComesFromTheManager) {
    struct Row {
        LPCTSTR language;
        TLocalizeLanguage code;
    };
    // Names are matched without regard to case, as "german" shows. An unknown name falls back to
    // llDefault, and BuildLanguage still reports success for it.
    for (const Row& row : {Row{_T("French"), llFrench}, Row{_T("german"), llGerman},
                           Row{_T("Klingon"), llDefault}}) {
        m_Manager.SetLanguage(row.language);
        EXPECT_EQ(m_App->GetLanguageCode(), row.code) << Show(row.language);
        EXPECT_TRUE(m_App->BuildLanguage());
        // BuildLanguage hands the manager's current language to the string table, so it has to run
        // again after each change of language.
        EXPECT_EQ(m_App->GetStringTable()->GetLocalizeLanguage(), row.code);
    }
    // The application follows the manager's mode at once, without being rebuilt. The resource path
    // checked below is the data folder in release mode too.
    m_Manager.SetMode(true);
    EXPECT_TRUE(m_App->IsReleaseMode());
    EXPECT_FALSE(m_App->IsDebugMode());
    EXPECT_TEXT(m_App->GetResourcePath(nullptr), DataFolder());
}

// Both searches over one data folder holding every row's files: each row names
// its own file, so the rows do not see each other's files.
TEST_F(WIDTH_SUITE(AppConfig), SearchesResourceFilesInBothModes) {
    // Names that occur more than once test precedence: c1 lies in both P7 and COM, d1 in
    // Resources, the skin and Default, and d4 in P7's second folder and COM's first. A name that
    // occurs once tests that its place is reached at all, or, for d6, that another dialog's folder
    // is not.
    for (LPCTSTR file : {
             _T("P7\\Main\\c1.txt"),
             _T("COM\\Main\\c1.txt"),
             _T("COM\\Main\\c2.txt"),
             _T("P7\\Main\\Resources\\d1.txt"),
             _T("P7\\Main\\Blue\\Dlg\\d1.txt"),
             _T("P7\\Main\\Default\\Dlg\\d1.txt"),
             _T("P7\\Main\\Blue\\Dlg\\d2.txt"),
             _T("P7\\Main\\Default\\Dlg\\d2.txt"),
             _T("P7\\Main\\Default\\Dlg\\d3.txt"),
             _T("P7\\Extra\\Resources\\d4.txt"),
             _T("COM\\Main\\Resources\\d4.txt"),
             _T("COM\\Extra\\Default\\Dlg\\d5.txt"),
             _T("P7\\Main\\Blue\\Other\\d6.txt"),
             _T("Default\\Main\\r1.txt"),
             _T("P7\\Main\\Resources\\r2.txt"),
             _T("COM\\Extra\\Resources\\r3.txt"),
             _T("P7\\Main\\Default\\Dlg\\r4.txt"),
         })
        Touch(file);
    // Packing comes after the files exist. A member keeps just its file name, so r1.txt is later
    // asked for without the folder it came from.
    PackArchive(_T("Default\\Main.dat"), {_T("Default\\Main\\r1.txt")});
    PackArchive(_T("P7\\Blue\\Main.dat"), {_T("P7\\Main\\Resources\\r2.txt")});
    PackArchive(_T("COM\\Blue\\Extra.dat"), {_T("COM\\Extra\\Resources\\r3.txt")});
    // Stored under Default instead of the skin so that a row below can show that the release
    // search does not look there.
    PackArchive(_T("P7\\Default\\Main.dat"), {_T("P7\\Main\\Default\\Dlg\\r4.txt")});

    const CString data = DataFolder();
    // Builds the expected name of an array file's member through CDatUtility, so the rows do not
    // spell out how such names are written.
    auto archive = [&](LPCTSTR dat, LPCTSTR member) {
        return CDatUtility::CreateFileName(data + dat, member);
    };
    struct Row {
        const char* what;
        bool release;
        bool dialog;  // GetDialogResPath for the dialog "Dlg", else GetCommonResPath in "Main"
        LPCTSTR file;
        CString expected;  // empty: "!Not Found!"
        LPCTSTR folder;    // what the dialog search gives the folder
    };
    // Plain dialog files are searched in P7 and then COM; within each, in "Main" and then "Extra";
    // within a folder, in Resources, the skin's dialog folder and the Default one. That is why d4
    // comes from P7's "Extra" before COM's "Main". In release mode array files alone count: c1.txt
    // exists as a plain file and is not found. Member names ignore case, and the result keeps the
    // caller's spelling, as R3.TXT shows.
    const Row rows[] = {
        {"product before COM", false, false, _T("c1.txt"), data + _T("P7\\Main\\c1.txt"), nullptr},
        {"COM", false, false, _T("c2.txt"), data + _T("COM\\Main\\c2.txt"), nullptr},
        {"common missing", false, false, _T("d1.txt"), CString(), nullptr},
        {"Resources first", false, true, _T("d1.txt"), data + _T("P7\\Main\\Resources\\d1.txt"),
         _T("Main")},
        {"skin before Default", false, true, _T("d2.txt"), data + _T("P7\\Main\\Blue\\Dlg\\d2.txt"),
         _T("Main")},
        {"Default", false, true, _T("d3.txt"), data + _T("P7\\Main\\Default\\Dlg\\d3.txt"),
         _T("Main")},
        {"product before folder order", false, true, _T("d4.txt"),
         data + _T("P7\\Extra\\Resources\\d4.txt"), _T("Extra")},
        {"COM and second folder", false, true, _T("d5.txt"),
         data + _T("COM\\Extra\\Default\\Dlg\\d5.txt"), _T("Extra")},
        {"other dialog", false, true, _T("d6.txt"), CString(), _T("")},
        {"dialog missing", false, true, _T("c1.txt"), CString(), _T("")},
        {"common archive", true, false, _T("r1.txt"),
         archive(_T("Default\\Main.dat"), _T("r1.txt")), nullptr},
        {"common not in archive", true, false, _T("r2.txt"), CString(), nullptr},
        {"plain file in release", true, false, _T("c1.txt"), CString(), nullptr},
        {"dialog archive of the skin", true, true, _T("r2.txt"),
         archive(_T("P7\\Blue\\Main.dat"), _T("r2.txt")), _T("Main")},
        {"COM archive of the second folder", true, true, _T("R3.TXT"),
         archive(_T("COM\\Blue\\Extra.dat"), _T("R3.TXT")), _T("Extra")},
        {"no Default variant in release", true, true, _T("r4.txt"), CString(), _T("")},
    };
    for (const Row& row : rows) {
        // The same application serves rows of both modes, so the searches have to follow the mode
        // at the time of the call.
        m_Manager.SetMode(row.release);
        const CString expected = row.expected.IsEmpty() ? CString(_T("!Not Found!")) : row.expected;
        if (!row.dialog) {
            EXPECT_TEXT(m_App->GetCommonResPath(_T("Main"), row.file, nullptr), expected)
                << row.what;
            // The common search has no folder result, so these rows skip the dialog checks and
            // leave their folder null.
            continue;
        }
        // Starts with a wrong value to prove that the search writes the folder even when it finds
        // nothing; the rows without a match expect it to be emptied.
        CString folder = _T("stale");
        EXPECT_TEXT(m_App->GetDialogResPath(_T("Dlg"), row.file, &folder, nullptr), expected)
            << row.what;
        EXPECT_TEXT(folder, row.folder) << row.what;
        // The folder result is optional: passing null must give the same path.
        EXPECT_TEXT(m_App->GetDialogResPath(_T("Dlg"), row.file, nullptr, nullptr), expected)
            << row.what;
    }
}

TEST_F(WIDTH_SUITE(AppConfig), BuildsTablesFromPlainFiles) {
    CDictionary inventory;
    ASSERT_TRUE(m_App->BuildResources(&inventory, nullptr));
    const std::string main = "<data>P7\\Main\\";
    const std::string extra = "<data>COM\\Extra\\";
    // The application-wide files come first, those of "Main" before those of "Extra", and the
    // files of the dialog "Setup" follow. Each dialog file is searched on its own, so the colour
    // table comes from the skin's folder, the dialog from Default and the string table from
    // Resources.
    EXPECT_EQ(Inventory(inventory),
              (std::vector<std::pair<std::string, std::string>>{
                  {main + "WindowTable.xml", "Main"},
                  {main + "ResourceTable.xml", "Main"},
                  {main + "ResourceTableGif.xml", "Main"},
                  {main + "StringTable.xml", "Main"},
                  {main + "ColorTable.xml", "Main"},
                  {main + "MenuTable.xml", "Main"},
                  {main + "Main.menu", "Main"},
                  {main + "FontTable.xml", "Main"},
                  {extra + "StringTable.xml", "Extra"},
                  // A file that does not load is listed all the same.
                  {extra + "ColorTable.xml", "Extra"},
                  {extra + "FontTable.xml", "Extra"},
                  {main + "Blue\\Setup\\Setup.colortable", "Main"},
                  {main + "Default\\Setup\\Setup.dialog", "Main"},
                  {main + "Resources\\Setup.stringtable", "Main"},
                  // Every item of the menu table, below the menu file's folder.
                  {extra + "Resources\\Setup.menutable", "Extra"},
                  {extra + "Resources\\Main.menu", "Extra"},
                  {extra + "Resources\\Setup.menu", "Extra"},
              }));

    // The first folder wins among equal keys, application-wide entries over the
    // dialog's own.
    CStringTable* strings = m_App->GetStringTable();
    m_Manager.SetLanguage(_T("French"));
    // The tables are already built at this point; changing the language needs this call but no
    // second BuildResources.
    m_App->BuildLanguage();
    // The lower-case key finds "Setup.Title", so string keys ignore case.
    EXPECT_TEXT(strings->GetString(_T("setup.title")), _T("Titre principal"));
    EXPECT_TEXT(strings->GetString(_T("Only.Extra")), _T("Extra only"));
    // The application-wide tables do not supply this key, so the dialog's own text is used.
    EXPECT_TEXT(strings->GetString(_T("Setup.Hint")), _T("Dialog hint"));
    EXPECT_TEXT(m_App->GetColorTable()->GetColor(_T("Back"), _T("Default")), _T("#00112233"));
    EXPECT_TEXT(m_App->GetColorTable()->GetColor(_T("Frame"), _T("Default")), _T("#000000AA"));
    EXPECT_TEXT(m_App->GetResourceTable()->GetResource(_T("Logo"), _T("Default")), _T("logo.bmp"));
    EXPECT_TEXT(m_App->GetResourceTableGif()->GetResourceGif(_T("Busy"), _T("Default")),
                _T("busy.gif"));
    // "Busy" was found in the GIF table just above. The ordinary table does not have it and
    // answers with a fixed text instead of failing, so callers get no empty string to test for.
    EXPECT_TEXT(m_App->GetResourceTable()->GetResource(_T("Busy"), _T("Default")),
                _T("!No String Description!"));
    EXPECT_EQ(m_App->GetMenuTable()->GetCount(), 2);
    ASSERT_EQ(m_App->GetFontTable()->GetCount(), 2);
    EXPECT_TEXT(m_App->GetFontTable()->GetFontItem(0)->GetFontNameW(), _T("Tahoma"));

    CLocalizeDialogs* dialogs = m_App->GetApp()->GetDialogs();
    // Stops the test unless the dialog exists, since it is read by position next.
    ASSERT_EQ(dialogs->GetCount(), 1);
    CLocalizeDialog* dialog = dialogs->GetLocalizeDialog(0);
    EXPECT_TEXT(dialog->_GetObjectName(), _T("Setup"));
    EXPECT_EQ(dialog->GetWidth(), 320);
    // The dialog stores the key of its title, not the text; the words come from the string table,
    // where the same key gave "Titre principal" above.
    EXPECT_TEXT(dialog->GetTitle()->GetString(), _T("Setup.Title"));

    // A second build empties every table but the fonts, which it appends again.
    ASSERT_TRUE(m_App->BuildResources(nullptr, nullptr));
    EXPECT_EQ(m_App->GetColorTable()->GetCount(), 3);
    EXPECT_EQ(m_App->GetWindowTable()->GetCount(), 1);
    // Two fonts from the first build and two from the second make four, while the other tables
    // return to the counts of a single build.
    EXPECT_EQ(m_App->GetFontTable()->GetCount(), 4);
    // Index 2 is the first font of the second build, so it repeats the font at index 0.
    EXPECT_TEXT(m_App->GetFontTable()->GetFontItem(2)->GetFontNameW(), _T("Tahoma"));

    // The dialogs' own files.
    CDictionary files;
    // Unlike BuildResources, this call needs a dictionary, because listing the files is its
    // result; null makes it return false.
    EXPECT_FALSE(m_App->BuildDialogs(nullptr));
    EXPECT_TRUE(m_App->BuildDialogs(&files));
    EXPECT_TRUE(files.KeyExists(_T("setup.bmp")));
    // The key is the file a dialog uses and the value is the name of that dialog.
    EXPECT_TEXT(files.ValueOf(_T("setup.bmp")), _T("Setup"));
    EXPECT_TRUE(m_App->BuildPackages(_T("anything")));
}

TEST_F(WIDTH_SUITE(AppConfig), BuildsTablesFromArrayFilesInReleaseMode) {
    // Application-wide tables are read from Default\\<folder>.dat. The sources lie in the P7 and
    // COM folders, but that does not matter, since a member carries just its file name.
    PackArchive(_T("Default\\Main.dat"),
                {_T("P7\\Main\\WindowTable.xml"), _T("P7\\Main\\StringTable.xml")});
    PackArchive(_T("Default\\Extra.dat"), {_T("COM\\Extra\\StringTable.xml")});
    // Dialog files go into the skin's archive for their folder. Setup.dialog is taken from the
    // Default folder on disk, yet it is found because it is packed under "Blue".
    PackArchive(_T("P7\\Blue\\Main.dat"), {_T("P7\\Main\\Default\\Setup\\Setup.dialog"),
                                           _T("P7\\Main\\Resources\\Setup.stringtable")});
    // The mode is set before building because it decides whether plain files or array files are
    // searched.
    m_Manager.SetMode(true);
    CDictionary inventory;
    ASSERT_TRUE(m_App->BuildResources(&inventory, nullptr));
    // Forms the name in the same way as the search does, with "<data>" in place of the folder, to
    // match what Inventory shows.
    auto member = [](LPCTSTR dat, LPCTSTR file) {
        return Shown(CDatUtility::CreateFileName(CString(_T("<data>")) + dat, file));
    };
    // The list holds just the packed files. ColorTable.xml and the others that the plain-file test
    // finds are not taken from disk, and their absence does not make the build fail.
    EXPECT_EQ(Inventory(inventory),
              (std::vector<std::pair<std::string, std::string>>{
                  {member(_T("Default\\Main.dat"), _T("WindowTable.xml")), "Main"},
                  {member(_T("Default\\Main.dat"), _T("StringTable.xml")), "Main"},
                  {member(_T("Default\\Extra.dat"), _T("StringTable.xml")), "Extra"},
                  {member(_T("P7\\Blue\\Main.dat"), _T("Setup.dialog")), "Main"},
                  {member(_T("P7\\Blue\\Main.dat"), _T("Setup.stringtable")), "Main"},
              }));
    // The application-wide title wins over the dialog's own, as with plain files. The language was
    // not switched to French here, so the text is "Main title".
    EXPECT_TEXT(m_App->GetStringTable()->GetString(_T("Setup.Title")), _T("Main title"));
    EXPECT_TEXT(m_App->GetStringTable()->GetString(_T("Setup.Hint")), _T("Dialog hint"));
    ASSERT_EQ(m_App->GetApp()->GetDialogs()->GetCount(), 1);
    // Reading a size shows that the dialog's content was loaded from the array file and not just
    // its name.
    EXPECT_EQ(m_App->GetApp()->GetDialogs()->GetLocalizeDialog(0)->GetHeight(), 200);
}

}  // namespace
