// "Applications.xml" through CAppConfigExManager: the settings after
// construction and after loading files that give or leave them out, the file the
// manager writes, the numbered integers and the authorised devices, and the
// application entries it finds.
#include <gtest/gtest.h>
#include <tchar.h>

#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "AppConfigEx.h"
#include "AppConfigExManager.h"
#include "AppConfigTestSupport.h"
#include "XMLDocumentAbstract.h"

namespace {

// Every text setting with its getter, so that tables of expected values name
// them once.
struct TextSetting {
    // Streamed into the failure message, so a mismatch in the shared loop tells which setting
    // differs.
    const char* name;
    std::function<CString(const CAppConfigExManager&)> get;
};

// The position of a row is its index in Expected::texts. ExpectSettings loops to the size of this
// table, so a row added here needs a larger texts array and a value in each table of expected
// values, or the loop reads past the array.
const TextSetting kTexts[] = {
    {"Language", [](const CAppConfigExManager& m) { return m.GetLanguage(); }},
    {"Skin", [](const CAppConfigExManager& m) { return m.GetSkin(); }},
    {"Color", [](const CAppConfigExManager& m) { return m.GetColor(); }},
    {"Version", [](const CAppConfigExManager& m) { return m.GetVersion(); }},
    {"TwainDriverName", [](const CAppConfigExManager& m) { return m.GetTwainDriverName(); }},
    {"FaxPrinter_Registry_NT",
     [](const CAppConfigExManager& m) { return m.GetFaxPrinterRegistryNT(); }},
    {"FaxPrinter_Registry_9x",
     [](const CAppConfigExManager& m) { return m.GetFaxPrinterRegistry9x(); }},
};

struct Expected {
    LPCTSTR texts[7];  // in the order of kTexts
    // These are filled by position from brace lists, so reordering them would silently change the
    // meaning of each table. The fourth is the one that is true by default.
    bool mode, langUpdate, allowStandby, twainStdAlone;
};

// Uses the EXPECT forms throughout, so one call reports each differing setting instead of stopping
// at the first. The text in what tells apart the several calls that share these lines.
void ExpectSettings(const CAppConfigExManager& manager, const Expected& expected,
                    const char* what) {
    for (size_t i = 0; i < std::size(kTexts); ++i)
        EXPECT_TEXT(kTexts[i].get(manager), expected.texts[i]) << what << " " << kTexts[i].name;
    EXPECT_EQ(manager.GetMode(), expected.mode) << what;
    EXPECT_EQ(manager.GetLangUpdate(), expected.langUpdate) << what;
    EXPECT_EQ(manager.GetAllowStanby(), expected.allowStandby) << what;
    EXPECT_EQ(manager.GetTwainStdAlone(), expected.twainStdAlone) << what;
}

// Shared by the test of a new manager and the test of a sparse file, which copies it and changes
// one text. A changed default therefore has to hold for both construction and loading.
const Expected kDefaults = {
    {_T("English"), _T("Default"), _T("Default"), _T("Default"), _T(""), _T(""), _T("")},
    false,
    false,
    false,
    true};

// Returns the devices as plain strings for comparing. The array handed over already holds "stale",
// so a getter that appended instead of replacing would show up as an extra first entry; a new
// manager must give an empty list.
std::vector<std::string> Devices(const CAppConfigExManager& manager) {
    CStringArray devices;
    devices.Add(_T("stale"));
    manager.GetAuthorizedDevices(devices);
    std::vector<std::string> shown;
    for (INT_PTR i = 0; i < devices.GetSize(); ++i) shown.push_back(Shown(devices[i]));
    return shown;
}

// The fixture copied into the machine, loaded by the manager.
bool Load(CAppConfigExManager& manager, const char* fixture) {
    // The target name stays the same whichever fixture is given, so loading "Sparse.xml" also goes
    // through Applications.xml in the module's folder.
    const CString path = CUtility::GetModulePath() + _T("Applications.xml");
    // False stands for a failed copy as well as a failed load, so callers assert on the result
    // before looking at any setting.
    if (!CopyFixture(fixture, path)) return false;
    return manager.LoadFromXMLFile(path);
}

// Kernel 0 writes the files; reading is the same with every kernel.
class WIDTH_SUITE(AppConfigManager) : public testing::Test {
protected:
    // The kernel is chosen through a static call and is not tied to one manager, so it is set
    // again before each test; otherwise a kernel picked by the parameterised suite could carry
    // over.
    void SetUp() override {
        CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    }
};

class WIDTH_SUITE(AppConfigManagerRead)
    : public testing::TestWithParam<CXMLDocumentAbstract::XMLKernel> {
protected:
    // Runs before the test body, so the manager's load already uses the kernel of this parameter.
    void SetUp() override { CXMLDocumentAbstract::SetXMLKernel(GetParam()); }
};

TEST_F(WIDTH_SUITE(AppConfigManager), StartsWithTheFileDefaults) {
    CAppConfigExManager manager;
    ExpectSettings(manager, kDefaults, "constructed");
    EXPECT_TEXT(manager._GetClassName(), _T("AppConfigManager"));
    EXPECT_TEXT(manager._GetObjectName(), _T("AppConfigManager"));
    EXPECT_EQ(manager.GetCount(), 0);
    // Covers the whole range of indices, so an integer left uninitialised by the constructor would
    // be caught.
    for (int i = 0; i < CAppConfigExManager::kDataCount; ++i) EXPECT_EQ(manager.GetData(i), 0);
    EXPECT_TRUE(Devices(manager).empty());
}

TEST_P(WIDTH_SUITE(AppConfigManagerRead), LoadsSettingsAndApplications) {
    CAppConfigExManager manager;
    // Set before loading, because a value of 5 can be told from the initial 0 when the test checks
    // below that index 99 survived the load.
    manager.SetData(99, 5);
    ASSERT_TRUE(Load(manager, "Applications.xml"));
    // "Mode" is "true": booleans read true in any case; "yes" is no boolean.
    ExpectSettings(manager,
                   {{_T("French"), _T("Blue"), _T("Night"), _T("3.1"), _T("Scan Twain"),
                     _T("Fax NT"), _T("Fax 9x")},
                    true,
                    true,
                    false,
                    false},
                   "loaded");
    EXPECT_EQ(manager.GetData(0), 7);
    EXPECT_EQ(manager.GetData(5), -12);
    EXPECT_EQ(manager.GetData(98), 98);
    EXPECT_EQ(manager.GetData(1), 0);
    // The file never names the last integer: what the manager held stays.
    EXPECT_EQ(manager.GetData(99), 5);
    EXPECT_EQ(Devices(manager), (std::vector<std::string>{"Tessaro 100", "Glimora 2"}));

    // Only elements whose "Class" is exactly "AppConfig" are applications.
    ASSERT_EQ(manager.GetCount(), 2);
    CAppConfigEx* first = manager.GetAppConfigEx(0);
    CAppConfigEx* second = manager.GetAppConfigEx(1);
    // Both pointers are dereferenced below, so the test must stop here if either is null.
    ASSERT_TRUE(first && second);
    EXPECT_TEXT(first->_GetObjectName(), _T("AppConfig"));
    EXPECT_TEXT(first->GetAppName(), _T("Flashwick"));
    EXPECT_TEXT(first->GetRelease(), _T("2.15"));
    ASSERT_EQ(first->GetResources()->GetSize(), 2);
    EXPECT_TEXT(first->GetResources()->GetAt(0), _T("Main"));
    EXPECT_TEXT(first->GetResources()->GetAt(1), _T("Extra"));
    // This entry's object name is "Wizard" while its AppName is "Wizmora". The difference lets the
    // lookups below show which of the two names each one compares.
    EXPECT_TEXT(second->_GetObjectName(), _T("Wizard"));
    EXPECT_TEXT(second->GetAppName(), _T("Wizmora"));
    EXPECT_TEXT(second->GetRelease(), _T("1.00"));
    EXPECT_EQ(second->GetResources()->GetSize(), 0);
    // The entry answers from its manager's settings: "Mode" true gives release mode, and the
    // language "French" gives llFrench.
    EXPECT_TRUE(first->IsReleaseMode());
    EXPECT_EQ(first->GetLanguageCode(), llFrench);

    // Lookups: by AppName ignoring case, by position, by object name.
    EXPECT_EQ(manager.GetApp(_T("WIZMORA")), second);
    EXPECT_EQ(manager.GetApp(_T("flashwick")), first);
    EXPECT_EQ(manager.GetApp(_T("Ignored")), nullptr);
    EXPECT_EQ(manager.GetApp(nullptr), nullptr);
    EXPECT_EQ(manager.GetAppConfigEx(_T("Wizard")), second);
    // Unlike GetApp, the lookup by object name respects case, so "wizard" does not find "Wizard".
    EXPECT_EQ(manager.GetAppConfigEx(_T("wizard")), nullptr);
    // With two entries the valid positions are 0 and 1; the position just past the end and a
    // negative one both give null.
    EXPECT_EQ(manager.GetAppConfigEx(2), nullptr);
    EXPECT_EQ(manager.GetAppConfigEx(-1), nullptr);
}

TEST_P(WIDTH_SUITE(AppConfigManagerRead), MissingElementsGiveTheDefaults) {
    CAppConfigExManager manager;
    // Each value set here differs from its default, so the checks prove that loading resets what
    // the file omits: German returns to English, the mode to false, the stand-alone flag to true
    // and integer 3 from 30 to 0.
    manager.SetLanguage(_T("German"));
    manager.SetMode(true);
    manager.SetTwainStdAlone(false);
    manager.SetData(3, 30);
    ASSERT_TRUE(Load(manager, "Sparse.xml"));
    Expected sparse = kDefaults;
    // Index 1 is "Skin" in kTexts, the one setting checked here that the sparse file supplies.
    sparse.texts[1] = _T("Green");
    ExpectSettings(manager, sparse, "sparse");
    EXPECT_EQ(manager.GetData(3), 0);
    ASSERT_EQ(manager.GetCount(), 1);
    EXPECT_TEXT(manager.GetAppConfigEx(0)->GetRelease(), _T("1.00"));
    EXPECT_TRUE(manager.GetAppConfigEx(0)->IsDebugMode());
    EXPECT_EQ(manager.GetAppConfigEx(0)->GetLanguageCode(), llEnglish);
}

TEST_P(WIDTH_SUITE(AppConfigManagerRead), LoadingTwiceKeepsOneListButDoublesTheDevices) {
    CAppConfigExManager manager;
    ASSERT_TRUE(Load(manager, "Applications.xml"));
    ASSERT_TRUE(Load(manager, "Applications.xml"));
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(Devices(manager),
              (std::vector<std::string>{"Tessaro 100", "Glimora 2", "Tessaro 100", "Glimora 2"}));
}

TEST_F(WIDTH_SUITE(AppConfigManager), DataReachesIndicesZeroToNinetyNine) {
    CAppConfigExManager manager;
    struct Row {
        int index, value, read;
    };
    // The first three rows read back what was written. The last three lie outside 0 to 99: the
    // write is ignored and the read gives 0, so neither call needs a range check by the caller.
    for (const Row& row : {Row{0, 1, 1}, Row{42, -7, -7}, Row{99, 9, 9}, Row{100, 5, 0},
                           Row{-1, 5, 0}, Row{1000000, 5, 0}}) {
        manager.SetData(row.index, row.value);
        EXPECT_EQ(manager.GetData(row.index), row.read) << row.index;
    }
    // Index 98 was not written in the loop, so 0 shows that the writes at 99 and 100 did not spill
    // into a neighbour.
    EXPECT_EQ(manager.GetData(98), 0);
}

TEST_F(WIDTH_SUITE(AppConfigManager), SavesTheFileInItsOrder) {
    CAppConfigExManager manager;
    ASSERT_TRUE(Load(manager, "Applications.xml"));
    manager.SetAllowStandby(true);
    // The fixture gives -12 here, so the saved file must reflect the change to 0 and not the
    // loaded value.
    manager.SetData(5, 0);
    manager.SetData(42, 4200);
    manager.SetData(99, 9);
    CStringArray devices;
    devices.Add(_T("Tessaro 100"));
    // Replaces the two loaded devices instead of adding to them, which is why the file read back
    // gives just one.
    manager.SetAuthorizedDevices(devices);
    const CString path = CUtility::GetModulePath() + _T("Saved.xml");
    manager.SaveToXMLFile(path);
    // The whole text is compared, so a change in the order of the elements fails even when the
    // values are right.
    EXPECT_EQ(HostText(path), FixtureText("Saved.xml"));

    // Read back, the file gives what was saved.
    CAppConfigExManager again;
    // A new manager is used because loading appends devices; the first one would mix its own
    // device with those from the file.
    ASSERT_TRUE(again.LoadFromXMLFile(path));
    EXPECT_EQ(again.GetCount(), 2);
    EXPECT_TRUE(again.GetAllowStanby());
    EXPECT_EQ(again.GetData(42), 4200);
    // The value 9 set before saving does not travel through the file, so the new manager keeps its
    // initial 0.
    EXPECT_EQ(again.GetData(99), 0);
    EXPECT_EQ(Devices(again), std::vector<std::string>{"Tessaro 100"});
}

TEST_F(WIDTH_SUITE(AppConfigManager), SavesEmptyListsAndTheDefaults) {
    CAppConfigExManager manager;
    // The manager takes ownership of the entry, so the test does not delete it. The entry keeps
    // its initial values and has no resources, which exercises the empty lists.
    manager.Add(new CAppConfigEx(&manager));
    // No fixture is copied in this test, so the module's folder is created before the file is
    // saved into it.
    CUtility::CreateDir(CUtility::GetModulePath());
    const CString path = CUtility::GetModulePath() + _T("Saved.xml");
    manager.SaveToXMLFile(path);
    EXPECT_EQ(HostText(path), FixtureText("SavedEmpty.xml"));
}

TEST_F(WIDTH_SUITE(AppConfigManager), HasNoArchiveForm) {
    CAppConfigExManager manager;
    ASSERT_TRUE(Load(manager, "Applications.xml"));
    EXPECT_TRUE(StoredBytes([&](CArchive& ar) { manager.Serialize(ar); }).empty());
    EXPECT_TRUE(
        StoredBytes([&](CArchive& ar) { manager.GetAppConfigEx(0)->Serialize(ar); }).empty());
    // The four bytes stand for an archive with content; the entry count checked next must still be
    // 2, so reading from an archive leaves the list alone.
    EXPECT_EQ(LoadBytes(Bytes{1, 2, 3, 4}, [&](CArchive& ar) { manager.Serialize(ar); }), 0);
    EXPECT_EQ(manager.GetCount(), 2);
    EXPECT_FALSE(manager.GetAppConfigEx(0)->LoadFromIniFile(_T("c:\\app.ini")));
}

WIDTH_INSTANTIATE(Kernels, WIDTH_SUITE(AppConfigManagerRead),
                  testing::Values(CXMLDocumentAbstract::XML_KERNEL_OWN,
                                  CXMLDocumentAbstract::XML_KERNEL_MSXML,
                                  CXMLDocumentAbstract::XML_KERNEL_BASE));

}  // namespace
