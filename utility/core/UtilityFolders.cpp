// CUtility: the suite's folders below the running module, the system's folders
// and the per-user documents folder.
#include <shlobj.h>

#include "Registry.h"
#include "Utility.h"

namespace {

// The module folder's subfolder, ending in "\", made when missing, followed by the
// file name when one is given.
CString LayoutFolder(HMODULE module, LPCTSTR sub, LPCTSTR file) {
    // The subfolder may name several levels: "Documents\Fax\ToSend" has CreateDir make each one
    // that is missing.
    CString folder = CUtility::GetModulePath(nullptr, module) + sub + _T("\\");
    if (!CUtility::DirectoryExists(folder)) CUtility::CreateDir(folder);
    // The file itself is neither made nor checked; just the folder is.
    return file ? folder + file : folder;
}

}  // namespace

// This getter and those below differ only in the subfolder they name, down to GetTempScanToPath.
// Asking for a path has the side effect of making its folder, so the module's folder must be
// writable if the subfolder is missing.
CString CUtility::GetCoverPagesPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("CoverPages"), file);
}

CString CUtility::GetDocsPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Docs"), file);
}

CString CUtility::GetDocumentsPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Documents"), file);
}

CString CUtility::GetDocumentsFaxPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Documents\\Fax"), file);
}

CString CUtility::GetDocumentsMailPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Documents\\Mail"), file);
}

CString CUtility::GetDocumentsFaxToSendPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Documents\\Fax\\ToSend"), file);
}

CString CUtility::GetHalPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Hal"), file);
}

CString CUtility::GetHtmlPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Html"), file);
}

CString CUtility::GetIconsPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Icons"), file);
}

CString CUtility::GetPrintPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Print"), file);
}

// The folder on disk is called "Infos", unlike the method.
CString CUtility::GetTracePath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Infos"), file);
}

// This is a folder beside the module, not the temporary folder that Windows keeps for the user.
CString CUtility::GetTempPathW(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Temp"), file);
}

CString CUtility::GetTempTXPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Temp\\TX"), file);
}

CString CUtility::GetTempScanToPath(LPCTSTR file, HMODULE module) {
    return LayoutFolder(module, _T("Temp\\ScanTo"), file);
}

// A fixed folder that does not depend on the module, and unlike the getters above it is not made
// when missing.
CString CUtility::GetSysTracePath(LPCTSTR file, HMODULE) {
    CString folder(_T("c:\\SysTraces\\"));
    return file ? folder + file : folder;
}

CString CUtility::GetDesktopFolder() {
    // The FALSE asks the system not to create the folder.
    TCHAR folder[MAX_PATH + 1] = {};
    if (!::SHGetSpecialFolderPath(nullptr, folder, CSIDL_DESKTOPDIRECTORY, FALSE)) return CString();
    CString path(folder);
    // The result has no trailing backslash, unlike the module folders above, so callers must add
    // one before a file name.
    while (!path.IsEmpty() && path[path.GetLength() - 1] == _T('\\'))
        path.Truncate(path.GetLength() - 1);
    return path;
}

// Only puts the text together, with a trailing backslash; the folder is not made here.
CString CUtility::GetDocumentPathVista() {
    return GetAppDataPath() + _T("\\") + GetProductName() + _T("\\Documents\\");
}

// Reads the current user's local application data folder from the registry. The text is empty if
// the key cannot be opened, and opening asks for full access although the value is only read.
CString CUtility::GetAppDataPath() {
    CRegistry registry;
    if (!registry.Connect(HKEY_CURRENT_USER) ||
        !registry.Open(_T("Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders"),
                       CRegistry::permissionAllAccess))
        return CString();
    CString folder;
    registry.GetStringValue(_T("Local AppData"), folder);
    return folder;
}
