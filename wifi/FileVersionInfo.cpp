/*
 * Copies a loaded module's version resource into memory and answers text queries from that copy.
 * Create resets the object, finds the file behind the module and checks the block in a local
 * buffer, so m_Block is filled only when every check has passed. GetString needs that block and
 * the language pair chosen with it, and gives an empty text until a Create has succeeded.
 */
#include "FileVersionInfo.h"

CFileVersionInfo::CFileVersionInfo() = default;
CFileVersionInfo::~CFileVersionInfo() = default;

BOOL CFileVersionInfo::Create(LPCSTR moduleName) {
    m_Block.clear();
    m_wLanguage = 0;
    m_wCodePage = 1252;
    if (!moduleName) return FALSE;
    HMODULE module = ::GetModuleHandleA(moduleName);
    if (!module) return FALSE;
    char path[MAX_PATH] = {};
    DWORD length = ::GetModuleFileNameA(module, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off.
    if (length == 0 || length >= MAX_PATH) return FALSE;
    DWORD handle = 0;
    DWORD size = ::GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return FALSE;
    std::vector<BYTE> block(size);
    if (!::GetFileVersionInfoA(path, handle, size, block.data())) return FALSE;
    LPVOID value = nullptr;
    UINT valueLength = 0;
    if (!::VerQueryValueA(block.data(), "\\", &value, &valueLength) || !value ||
        valueLength < sizeof(VS_FIXEDFILEINFO) ||
        static_cast<const VS_FIXEDFILEINFO*>(value)->dwSignature != VS_FFI_SIGNATURE) {
        return FALSE;
    }
    if (::VerQueryValueA(block.data(), "\\VarFileInfo\\Translation", &value, &valueLength) &&
        value && valueLength >= sizeof(DWORD)) {
        const auto* pair = static_cast<const WORD*>(value);
        m_wLanguage = pair[0];
        m_wCodePage = pair[1];
    }
    m_Block = std::move(block);
    return TRUE;
}

CString CFileVersionInfo::GetString(LPCSTR name) const {
    if (m_Block.empty() || !name) return CString();
    CString query;
    // Four digits each, zero-padded: language 0x0409 with code page 1252 (0x04e4) selects table
    // 040904e4.
    query.Format("\\StringFileInfo\\%04x%04x\\%s", m_wLanguage, m_wCodePage, name);
    LPVOID value = nullptr;
    UINT length = 0;
    if (!::VerQueryValueA(m_Block.data(), query, &value, &length) || !value || length == 0) {
        return CString();
    }
    return CString(static_cast<LPCSTR>(value));
}
