// A text replaced in a file, as the set-up patches its configuration files.
#include <cstring>

#include "Ostrid.h"
#include "OstridLog.h"
#include "Utility.h"

namespace {

bool WriteTextFile(LPCSTR path, const CString& text) {
    HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const DWORD length = static_cast<DWORD>(text.GetLength());
    const bool ok =
        WriteFile(file, text.GetString(), length, &written, nullptr) && written == length;
    return CloseHandle(file) && ok;
}

// The file's size in bytes, or -1 when it cannot be asked.
LONGLONG FileSize(LPCSTR path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return -1;
    return (static_cast<LONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace

int WINAPI UpdateInformationsXMLFile(LPCSTR path, LPCSTR oldText, LPCSTR newText) {
    if (!path || !oldText || !*oldText || !newText) return 0;
    CString text = CUtility::LoadStringFromFile(path);
    if (text.Find(oldText) < 0) return 0;
    // The text ends at the file's first zero byte: writing it back would lose the
    // bytes after it.
    if (FileSize(path) != text.GetLength()) {
        WriteLog("UpdateInformationsXMLFile : %s holds a zero byte, left unchanged", path);
        return 0;
    }
    text.Replace(oldText, newText);
    if (!WriteTextFile(path, text)) {
        WriteLog("UpdateInformationsXMLFile : %s not written : %d", path,
                 static_cast<int>(GetLastError()));
        return 0;
    }
    return 1;
}
