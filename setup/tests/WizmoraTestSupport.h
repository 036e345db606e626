// What the wizard's tests share: the shipped string table put where the wizard
// looks for it and taken away again, and the wizard log read back.
#pragma once

#include <afx.h>

#include <fstream>
#include <iterator>
#include <string>

#include "Utility.h"
#include "WizmoraLog.h"

namespace wizmora_test {

// The wizard's folders as the running application sees them (without an
// application object the utility library answers other ones).
inline CString ProgramDataPath(LPCTSTR file) {
    return CUtility::GetDataProductPath(file, ::GetModuleHandle(nullptr));
}
inline CString ProgramCfgPath(LPCTSTR file) {
    return CUtility::GetCfgProductPath(file, ::GetModuleHandle(nullptr));
}

// `module`: whose folders; null, those the library answers without an application.
inline bool InstallStringTable(const char* name, HMODULE module = nullptr) {
    std::ifstream in(std::string(WIZMORA_DATA_DIR) + "/" + name, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.empty()) return false;
    ::CreateDirectoryA(CUtility::GetDataProductPath("Wizmora", module), nullptr);
    CFile file;
    if (!file.Open(CUtility::GetDataProductPath(CString("Wizmora\\") + name, module),
                   CFile::modeCreate | CFile::modeWrite))
        return false;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    return true;
}

// Takes back what InstallStringTable put there; true when it is gone.
inline bool RemoveStringTable(const char* name, HMODULE module = nullptr) {
    const CString path = CUtility::GetDataProductPath(CString("Wizmora\\") + name, module);
    return ::DeleteFileA(path) || ::GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES;
}

inline std::string ReadLog() {
    CFile file;
    if (!file.Open(GetWizmoraLogPath(), CFile::modeRead)) return "";
    std::string text(static_cast<size_t>(file.GetLength()), '\0');
    if (!text.empty()) file.Read(text.data(), static_cast<UINT>(text.size()));
    file.Close();
    return text;
}

}  // namespace wizmora_test
