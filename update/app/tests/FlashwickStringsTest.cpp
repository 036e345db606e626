// The string table Flashwick ships: every key the program shows has its English
// and French texts, and a text shown with values has exactly their "%s" places.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "AppStringTable.h"
#include "FlashwickAppProbe.h"
#include "Utility.h"

CFlashwickAppProbe theApp;
// Code that asks for the host gets the same object the test configures, so the language set
// through theApp is the one it sees.
CFlashwickHost* FlashwickHost() { return &theApp; }

namespace {

// The shipped file, copied where the program looks for its table.
void InstallTable() {
    // Binary mode keeps the bytes as shipped, with no line-end translation that could alter the
    // table's encoding or line breaks.
    std::ifstream in(FLASHWICK_STRINGS, std::ios::binary);
    ASSERT_TRUE(in) << FLASHWICK_STRINGS;
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TCHAR path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    // The running module's own name picks both the folder and the file: a name N gives
    // N.StringTable in the data folder for N.
    CString name = CSplitPath(path).GetFilename();
    // The result of creating the folder is not checked, since an existing folder also makes the
    // call fail; a folder that is really missing shows when the file cannot be opened.
    CString folder = CUtility::GetDataComPath(name, nullptr);
    ::CreateDirectory(folder, nullptr);
    CFile file;
    ASSERT_TRUE(file.Open(folder + _T("\\") + name + _T(".StringTable"),
                          CFile::modeCreate | CFile::modeWrite));
    // The file is closed when it goes out of scope at the end of this function, before the test
    // asks for the table.
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
}

// Counts the percent signs and expects each to start a "%s". In "%s: %s" they are found at 0 and
// 4, giving 2. A "%d" or a lone "%" at the end is still counted but fails the expectation.
int Places(const CString& text) {
    int count = 0;
    for (int at = text.Find(_T('%')); at >= 0; at = text.Find(_T('%'), at + 1)) {
        EXPECT_EQ(text.Mid(at, 2), CString(_T("%s"))) << CStringA(text).GetString();
        ++count;
    }
    return count;
}

TEST(FlashwickStringsTest, EveryKeyInBothLanguagesWithItsPlaces) {
    // Has to come before the first use of the string table, which is looked up at the place
    // written here.
    InstallTable();
    struct Key {
        const TCHAR* key;
        int places;
    };
    // The number is how many values the program puts into the text; a translation that drops or
    // adds a place fails for its language.
    const Key keys[] = {
        {_T("AppTitle"), 0},
        {_T("UpdateWindowTitle"), 0},
        {_T("StaticFileToUpload"), 0},
        {_T("BtnStartUpload"), 0},
        {_T("BtnCheckFW"), 0},
        {_T("BtnQuit"), 0},
        {_T("FileFilterName"), 0},
        {_T("NOFWFileSpecified"), 0},
        {_T("TitleError"), 0},
        {_T("CheckMatchDlgTitle"), 0},
        {_T("GroupFirmwareVersion"), 0},
        {_T("GroupDeviceType"), 0},
        {_T("GroupTechnicalData"), 0},
        {_T("LabelDeviceFwVersion"), 0},
        {_T("LabelFileFwVersion"), 0},
        {_T("LabelDeviceType"), 0},
        {_T("LabelCompDeviceType"), 0},
        {_T("LblDeviceBootldrVers"), 0},
        {_T("GetingReadyForUpdate"), 0},
        {_T("IDOK"), 0},
        {_T("IDCANCEL"), 0},
        {_T("LoadingFirmware"), 0},
        {_T("MultipleInstancesError"), 1},
        {_T("UploadError"), 0},
        {_T("UploadSuccess"), 0},
        {_T("CONNECT_ERR_SEVERAL_DEVICE_FOUND"), 1},
        {_T("CONNECT_ERR_NODEVICE_FOUND"), 0},
        {_T("CONNECT_ERR_DEVICE_NOT_REACHABLE"), 0},
        {_T("FWF_ERR_OTHER"), 0},
        {_T("FWF_FILE_OLDER_THAN_FIRMWARE"), 0},
        {_T("FWF_NOT_COMPATIBLE"), 0},
        {_T("FWF_NOT_VALID"), 0},
        {_T("FWF_VERS_MISMATCH"), 1},
        {_T("FileNotReadable"), 1},
        {_T("FileNotReadableBecause"), 2},
        {_T("VersionUnknown"), 0},
    };
    // French comes last on purpose: the check after the loop relies on it still being the
    // configured language.
    for (TLocalizeLanguage language : {llEnglish, llFrench}) {
        theApp.Configure(CCustomObject::GetLocalizeName(language));
        // Fetched anew after each Configure, so no pointer is kept across the change of language.
        CAppStringTable* strings = CAppStringTable::Instance();
        for (const Key& k : keys) {
            SCOPED_TRACE(CStringA(k.key).GetString());
            CString text = strings->GetString(k.key);
            EXPECT_FALSE(text.IsEmpty());
            // A placeholder text is not empty and would pass the check above, so it is ruled out
            // separately.
            EXPECT_EQ(text.Find(_T("NOT AVAILABLE")), -1);
            EXPECT_EQ(Places(text), k.places);
        }
    }
    // The French texts are French, accents and line breaks read right.
    EXPECT_EQ(CAppStringTable::Instance()->GetString(_T("UploadSuccess")),
              CString(_T("Le micrologiciel a \u00e9t\u00e9 mis \u00e0 jour.\nL'appareil "
                         "red\u00e9marre.")));
    CAppStringTable::Release();
}

}  // namespace
