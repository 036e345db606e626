// CUtility's folder layout below the running program, the system folders and the
// per-user documents folder, on the test's machine root.
#include <gtest/gtest.h>
#include <shlobj.h>
#include <windows.h>

#include <functional>

#include "CollectionsTestSupport.h"
#include "FilesTestSupport.h"
#include "Utility.h"

namespace {

using FolderHelper = std::function<CString(LPCTSTR)>;

// One folder helper with the place it must answer. The folder is written with its closing
// backslash, because the test appends the file name directly.
struct LayoutRow {
    // Printed when a check fails, to tell which row it was.
    const char* what;
    FolderHelper helper;
    LPCTSTR folder;  // below the module folder
};

// The order of the rows matters. The test expects each folder to be missing before its helper
// runs, and making a nested folder makes its parents too, so Documents comes before Documents\Fax
// and that before ToSend, Temp before TX and ScanTo, and Data before Data\Com. Cfg has no row of
// its own, as GetCfgPath makes it only on request.
const LayoutRow kLayout[] = {
    {"cover pages", [](LPCTSTR f) { return CUtility::GetCoverPagesPath(f); }, _T("CoverPages\\")},
    {"docs", [](LPCTSTR f) { return CUtility::GetDocsPath(f); }, _T("Docs\\")},
    {"documents", [](LPCTSTR f) { return CUtility::GetDocumentsPath(f); }, _T("Documents\\")},
    {"fax", [](LPCTSTR f) { return CUtility::GetDocumentsFaxPath(f); }, _T("Documents\\Fax\\")},
    {"mail", [](LPCTSTR f) { return CUtility::GetDocumentsMailPath(f); }, _T("Documents\\Mail\\")},
    {"fax to send", [](LPCTSTR f) { return CUtility::GetDocumentsFaxToSendPath(f); },
     _T("Documents\\Fax\\ToSend\\")},
    {"hal", [](LPCTSTR f) { return CUtility::GetHalPath(f); }, _T("Hal\\")},
    {"html", [](LPCTSTR f) { return CUtility::GetHtmlPath(f); }, _T("Html\\")},
    {"icons", [](LPCTSTR f) { return CUtility::GetIconsPath(f); }, _T("Icons\\")},
    {"print", [](LPCTSTR f) { return CUtility::GetPrintPath(f); }, _T("Print\\")},
    {"traces", [](LPCTSTR f) { return CUtility::GetTracePath(f); }, _T("Infos\\")},
    {"temp", [](LPCTSTR f) { return CUtility::GetTempPathW(f); }, _T("Temp\\")},
    {"temp TX", [](LPCTSTR f) { return CUtility::GetTempTXPath(f); }, _T("Temp\\TX\\")},
    {"scan to", [](LPCTSTR f) { return CUtility::GetTempScanToPath(f); }, _T("Temp\\ScanTo\\")},
    {"data", [](LPCTSTR f) { return CUtility::GetDataPath(f); }, _T("Data\\")},
    {"data com", [](LPCTSTR f) { return CUtility::GetDataComPath(f); }, _T("Data\\Com\\")},
    {"cfg com", [](LPCTSTR f) { return CUtility::GetCfgComPath(f); }, _T("Cfg\\Com\\")},
};

// TEST_F takes its fixture class from its first argument, so the class and the tests below must
// wrap the name in the same macro.
class WIDTH_SUITE(UtilityFolders) : public EmptyProgramFolder {};

TEST_F(WIDTH_SUITE(UtilityFolders), EachFolderIsMadeOnFirstUse) {
    const CString module = CUtility::GetModulePath();
    for (const LayoutRow& row : kLayout) {
        const CString folder = module + row.folder;
        // Checked first, so that the folder found after the call can only come from the call.
        EXPECT_FALSE(CUtility::DirectoryExists(folder)) << row.what;
        EXPECT_EQ(row.helper(_T("f.txt")), folder + _T("f.txt")) << row.what;
        EXPECT_TRUE(CUtility::DirectoryExists(folder)) << row.what;
        // A null file name gives the bare folder, closing backslash included, and works equally on
        // a folder that already exists.
        EXPECT_EQ(row.helper(nullptr), folder) << row.what;
    }
}

TEST_F(WIDTH_SUITE(UtilityFolders), ConfigurationFolderOnlyWhenAsked) {
    const CString cfg = CUtility::GetModulePath() + _T("Cfg\\");
    // The call that must not make the folder comes first. After the true call Cfg exists, and its
    // absence could no longer be checked.
    EXPECT_EQ(CUtility::GetCfgPath(_T("a.xml"), nullptr, false), cfg + _T("a.xml"));
    EXPECT_FALSE(CUtility::DirectoryExists(cfg));
    EXPECT_EQ(CUtility::GetCfgPath(nullptr, nullptr, true), cfg);
    EXPECT_TRUE(CUtility::DirectoryExists(cfg));
}

TEST_F(WIDTH_SUITE(UtilityFolders), ProductFilesFallBackOnTheCommonFolders) {
    const CString module = CUtility::GetModulePath();
    // From here on the product ID is P7, which decides the product folder in the lookups and the
    // prefix at the end.
    WriteHostFile(module + _T("Cfg\\Product.id"), TextBytes("[PRODUCT]\r\nNAME=P7\r\n"));
    // Writing this file also makes Data\P7, so that folder proves nothing about the helpers and is
    // left out of the folder checks below.
    WriteHostFile(module + _T("Data\\P7\\own.dat"), TextBytes("p"));
    struct Row {
        CString path;
        LPCTSTR expected;
    };
    // own.dat exists for the product and is answered from P7; the two missing files are answered
    // from COM. Nothing is written below Cfg\P7, so when that folder is found afterwards, the
    // lookup of none.xml made it.
    for (const Row& row : {
             Row{CUtility::GetDataProductPathEx(_T("own.dat")), _T("Data\\P7\\own.dat")},
             Row{CUtility::GetDataProductPathEx(_T("none.dat")), _T("Data\\COM\\none.dat")},
             Row{CUtility::GetCfgProductPathEx(_T("none.xml")), _T("Cfg\\COM\\none.xml")},
         })
        EXPECT_EQ(row.path, module + row.expected);
    // Both folders are made on the way.
    for (LPCTSTR folder : {_T("Cfg\\P7"), _T("Cfg\\COM"), _T("Data\\COM")})
        EXPECT_TRUE(CUtility::DirectoryExists(module + folder)) << Show(folder);
    EXPECT_EQ(CUtility::AddPrefixToStr(_T("Mutex")), _T("P7_Mutex"));
}

TEST_F(WIDTH_SUITE(UtilityFolders), SystemTracesAreAFixedFolderNeverMade) {
    // The path is fixed and does not start at the module folder as the layout above does. The
    // drive letter is expected in lower case, as the comparison respects case.
    EXPECT_EQ(CUtility::GetSysTracePath(_T("t.log")), _T("c:\\SysTraces\\t.log"));
    EXPECT_EQ(CUtility::GetSysTracePath(), _T("c:\\SysTraces\\"));
    // Checked after both calls, since either of them could have made the folder.
    EXPECT_FALSE(CUtility::DirectoryExists(_T("c:\\SysTraces")));
}

TEST_F(WIDTH_SUITE(UtilityFolders), DesktopAndPerUserDocuments) {
    TCHAR expected[MAX_PATH + 1] = {};
    // The system's own answer is the reference, so the test does not fix a path. The last argument
    // lets the system make the folder if it is missing.
    ASSERT_TRUE(::SHGetSpecialFolderPath(nullptr, expected, CSIDL_DESKTOPDIRECTORY, TRUE));
    CString desktop = CUtility::GetDesktopFolder();
    EXPECT_FALSE(desktop.IsEmpty());
    // Unlike the helpers for folders below the module, this one gives no closing backslash, so a
    // caller has to add one before a file name.
    EXPECT_NE(desktop.Right(1), _T("\\")) << Show(desktop);
    // The system's text is trimmed in the same way, so that a closing backslash in it cannot cause
    // a difference.
    EXPECT_EQ(desktop, CString(expected).TrimRight(_T('\\')));

    // A new machine names its local application-data folder in the registry.
    TCHAR local[MAX_PATH + 1] = {};
    // This text is the reference for the checks below and later the value put back into the
    // registry, so it has to be fetched before the key is deleted.
    ASSERT_EQ(::SHGetFolderPath(nullptr, CSIDL_LOCAL_APPDATA | CSIDL_FLAG_CREATE, nullptr,
                                SHGFP_TYPE_CURRENT, local),
              S_OK);
    EXPECT_EQ(CUtility::GetAppDataPath(), CString(local));
    // Without "Product.id" the display name is "Com"; the folder is not made.
    EXPECT_EQ(CUtility::GetDocumentPathVista(), CString(local) + _T("\\Com\\Documents\\"));
    // Asking for the path twice has still not made the folder; a caller that wants to write there
    // must make it.
    EXPECT_FALSE(CUtility::DirectoryExists(CUtility::GetDocumentPathVista()));

    WriteHostFile(CUtility::GetModulePath() + _T("Cfg\\Product.id"),
                  TextBytes("[PRODUCT]\r\nNAME=P1\r\nFRENDLYNAME=Photo One\r\n"));
    // The folder carries the display name "Photo One" from FRENDLYNAME, not the ID "P1". The
    // changed answer also shows that the file is read again on each call.
    EXPECT_EQ(CUtility::GetDocumentPathVista(), CString(local) + _T("\\Photo One\\Documents\\"));

    // Without the key the folder is empty.
    ASSERT_EQ(
        ::RegDeleteKey(HKEY_CURRENT_USER,
                       _T("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders")),
        ERROR_SUCCESS);
    EXPECT_EQ(CUtility::GetAppDataPath(), _T(""));
    // Only the base is empty; the rest is still appended. The result is a path that starts with a
    // backslash and not an empty text, so a missing base shows in GetAppDataPath alone.
    EXPECT_EQ(CUtility::GetDocumentPathVista(), _T("\\Photo One\\Documents\\"));

    // The machine's key as a new machine has it, for the tests after this one.
    HKEY folders = nullptr;
    ASSERT_EQ(
        ::RegCreateKey(HKEY_CURRENT_USER,
                       _T("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                       &folders),
        ERROR_SUCCESS);
    // REG_SZ data is counted in bytes and includes the terminating zero: a path of 10 characters
    // takes 22 bytes in the wide build and 11 in the 8-bit one.
    EXPECT_EQ(::RegSetValueEx(folders, _T("Local AppData"), 0, REG_SZ,
                              reinterpret_cast<const BYTE*>(local),
                              static_cast<DWORD>((_tcslen(local) + 1) * sizeof(TCHAR))),
              ERROR_SUCCESS);
    ::RegCloseKey(folders);
    // The value is back without any restart, so GetAppDataPath reads the registry on every call.
    EXPECT_EQ(CUtility::GetAppDataPath(), CString(local));
}

}  // namespace
