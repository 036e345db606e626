// CUtility: the decorated line of the debug traces, the trace file that every
// process writes in turn, and the folder of the product's scanner data source.
#include "Utility.h"

#include <memory>

CString CUtility::Trace(LPCTSTR text, bool date, bool time) {
    SYSTEMTIME now{};
    ::GetLocalTime(&now);
    CString line;
    // The day and month are padded with a blank, not a zero: the zero flag gives way
    // to the precision, and the trace files have always been written so.
    if (date) line.AppendFormat(_T("%02.0d/%02.0d/%02.0d - "), now.wDay, now.wMonth, now.wYear);
    if (time)
        line.AppendFormat(_T("%02d:%02d:%02d:-%3d"), now.wHour, now.wMinute, now.wSecond,
                          now.wMilliseconds);
    if (date || time) line += _T(" : ");
    line += text ? text : _T("");
    line += _T("\r\n");
    return line;
}

namespace {

// How long a writer waits for its turn at the trace file (on the layer's clock).
// A writer that died holding the semaphore must not hang every later one: past
// this, the line is dropped.
const DWORD kTraceTurnMs = 5000;

// At most this much of each product file is read.
const UINT kProductFileBytes = 64 * 1024;

struct Handle {
    explicit Handle(HANDLE h) : value(h) {}
    ~Handle() {
        if (value && value != INVALID_HANDLE_VALUE) ::CloseHandle(value);
    }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    HANDLE value;
};

// Holds the turn at the trace file: waited for when made, given back at the end.
struct TraceTurn {
    TraceTurn()
        : semaphore(::CreateSemaphore(nullptr, 1, 1, _T("BasewerkDebugTrace"))),
          held(semaphore.value &&
               ::WaitForSingleObject(semaphore.value, kTraceTurnMs) == WAIT_OBJECT_0) {}
    ~TraceTurn() {
        if (held) ::ReleaseSemaphore(semaphore.value, 1, nullptr);
    }
    Handle semaphore;
    bool held;
};

void WriteTraceLine(const CString& line, LPCTSTR file) {
    Handle out(::CreateFile(file && *file ? file : _T("c:\\Debug.txt"), GENERIC_WRITE,
                            FILE_SHARE_READ, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (out.value == INVALID_HANDLE_VALUE) {
        ::MessageBox(nullptr, _T("DebugTrace"), _T("Error"), MB_OK);
        return;
    }
    DWORD written = 0;
    if (::SetFilePointer(out.value, 0, nullptr, FILE_END) == 0) {
        const BYTE mark[] = {0xFF, 0xFE};
        ::WriteFile(out.value, mark, sizeof mark, &written, nullptr);
    }
    const CStringW wide(line);
    ::WriteFile(out.value, wide.GetString(), static_cast<DWORD>(wide.GetLength() * sizeof(WCHAR)),
                &written, nullptr);
}

// The file's first bytes as text, its line ends dropped; false when it cannot be
// opened.
bool ReadJoinedLines(const CString& path, CString& text) {
    Handle in(::CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (in.value == INVALID_HANDLE_VALUE) return false;
    CStringA bytes;
    DWORD read = 0;
    char* buffer = bytes.GetBuffer(kProductFileBytes);
    if (!::ReadFile(in.value, buffer, kProductFileBytes, &read, nullptr)) read = 0;
    bytes.ReleaseBuffer(static_cast<int>(read));
    text = CString(bytes);
    text.Remove(_T('\r'));
    text.Remove(_T('\n'));
    return true;
}

}  // namespace

void CUtility::DebugTrace(LPCTSTR text, LPCTSTR file, bool date, bool time) {
    TraceTurn turn;
    if (turn.semaphore.value && !turn.held) return;
    if (::GetFileAttributes(_T("C:\\Debug.1")) == INVALID_FILE_ATTRIBUTES) return;
    WriteTraceLine(Trace(text, date, time), file);
}

CString CUtility::GetTwainPath() {
    const TCHAR eAcute = static_cast<TCHAR>(0xE9);  // the same in UTF-16 and the ANSI page
    DebugTrace(CString(_T("entr")) + eAcute + _T("e GetTwainPath"), nullptr, true, true);
    const CString root = GetWindowsDirectoryW() + _T("\\twain_32");
    DebugTrace(_T("TracestrTwainRoot") + root, nullptr, true, true);

    CString result;
    std::unique_ptr<CStringArray> files(FindFile(root, _T("product.id")));
    const CString product = GetProductID(nullptr);
    for (INT_PTR i = 0; files && i < files->GetSize(); ++i) {
        const CString path = files->GetAt(i);
        CString content;
        if (!ReadJoinedLines(path, content)) {
            DebugTrace(_T("impossible d'ouvrir le fichier : ") + path, nullptr, true, true);
            continue;
        }
        const CString folder = FilePath(path);
        DebugTrace(_T("TracestrFilePath=") + folder, nullptr, true, true);
        if (content.Find(product) >= 0) {
            // The file lies in the data source's "Cfg\" folder.
            result = folder.Left(folder.GetLength() - 4);
        } else {
            CString line;
            line.Format(_T("%s%s%s%s"), _T("impossible de trouver "), product.GetString(),
                        _T(" dans "), content.GetString());
            DebugTrace(line, nullptr, true, true);
        }
    }
    DebugTrace(_T("l_strZeZadovSettingsFullName=") + result, nullptr, true, true);
    return result;
}
