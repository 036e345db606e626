// CUtility: the product identity kept in "Product.id" and the folders named after
// it.
#include "Utility.h"

namespace {

// One key of the section "PRODUCT" of Cfg\Product.id beside the module, read anew
// on every call; "Com" when the file, section or key is missing.
CString ReadProductKey(HMODULE module, LPCTSTR key) {
    CString file = CUtility::GetCfgPath(_T("Product.id"), module, false);
    TCHAR value[256] = {};
    ::GetPrivateProfileString(_T("PRODUCT"), key, _T("Com"), value, 256, file);
    return value;
}

CString ProductFolder(HMODULE module, LPCTSTR root, bool common, const CString& product,
                      LPCTSTR file) {
    CString folder = CUtility::GetModulePath(nullptr, module) + root + _T("\\") +
                     (common ? CString(_T("COM")) : product) + _T("\\");
    if (!CUtility::DirectoryExists(folder)) CUtility::CreateDir(folder);
    return file ? folder + file : folder;
}

}  // namespace

CString CUtility::GetProductID(HMODULE module) { return ReadProductKey(module, _T("NAME")); }

CString CUtility::GetProductName(HMODULE module) {
    return ReadProductKey(module, _T("FRENDLYNAME"));
}

CString CUtility::AddPrefixToStr(LPCTSTR name) {
    return GetProductID() + _T("_") + (name ? name : _T(""));
}

CString CUtility::AddPrefixToStr(const CString& name) { return AddPrefixToStr(name.GetString()); }

CString CUtility::GetCfgProductPath(LPCTSTR file, HMODULE module, bool common) {
    return ProductFolder(module, _T("Cfg"), common, common ? CString() : GetProductID(module),
                         file);
}

CString CUtility::GetCfgProductPathEx(LPCTSTR file, HMODULE module) {
    CString path = GetCfgProductPath(file, module, false);
    return FileExists(path) ? path : GetCfgProductPath(file, module, true);
}

CString CUtility::GetDataProductPath(LPCTSTR file, HMODULE module, bool common) {
    // The product is the running program's, whichever module gives the folder.
    return ProductFolder(module, _T("Data"), common, common ? CString() : GetProductID(), file);
}

CString CUtility::GetDataProductPathEx(LPCTSTR file, HMODULE module) {
    CString path = GetDataProductPath(file, module, false);
    return FileExists(path) ? path : GetDataProductPath(file, module, true);
}
