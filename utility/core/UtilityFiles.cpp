// CUtility: modules and their folders, path parts, files and folders, and
// whole-file texts.
#include "Utility.h"

#include <algorithm>
#include <string>

namespace {

bool IsSeparator(TCHAR ch) { return ch == _T('\\') || ch == _T('/'); }

// The parts of a path as the C library's splitter gives them: the drive ("C:"),
// the directory up to its last separator, the file name and the extension from the
// name's last dot.
struct PathParts {
    CString drive, dir, name, ext;
};

PathParts Split(LPCTSTR path) {
    PathParts parts;
    CString text(path ? path : _T(""));
    int start = 0;
    if (text.GetLength() >= 2 && text[1] == _T(':')) {
        parts.drive = text.Left(2);
        start = 2;
    }
    int lastSeparator = start - 1;
    for (int i = start; i < text.GetLength(); ++i)
        if (IsSeparator(text[i])) lastSeparator = i;
    parts.dir = text.Mid(start, lastSeparator + 1 - start);
    CString file = text.Mid(lastSeparator + 1);
    int dot = file.ReverseFind(_T('.'));
    if (dot < 0) dot = file.GetLength();
    parts.name = file.Left(dot);
    parts.ext = file.Mid(dot);
    return parts;
}

CString WithFile(const CString& folder, LPCTSTR file) { return file ? folder + file : folder; }

// The module folder's subfolder, ending in "\" and made when missing if asked.
CString ModuleFolder(HMODULE module, LPCTSTR sub, bool create) {
    CString folder = CUtility::GetModulePath(nullptr, module) + sub + _T("\\");
    if (create && !CUtility::DirectoryExists(folder)) CUtility::CreateDir(folder);
    return folder;
}

bool IsDots(LPCTSTR name) { return _tcscmp(name, _T(".")) == 0 || _tcscmp(name, _T("..")) == 0; }

// A search handle closed on every way out.
class FindHandle {
public:
    FindHandle(const CString& pattern, WIN32_FIND_DATA& data)
        : m_handle(::FindFirstFile(pattern, &data)) {}
    ~FindHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) ::FindClose(m_handle);
    }
    FindHandle(const FindHandle&) = delete;
    FindHandle& operator=(const FindHandle&) = delete;
    bool Found() const { return m_handle != INVALID_HANDLE_VALUE; }
    bool Next(WIN32_FIND_DATA& data) { return ::FindNextFile(m_handle, &data) != FALSE; }

private:
    HANDLE m_handle;
};

CString WithoutTrailingSeparators(CString path) {
    while (!path.IsEmpty() && path[path.GetLength() - 1] == _T('\\'))
        path.Truncate(path.GetLength() - 1);
    return path;
}

void FindInto(CStringArray& found, const CString& directory, const CString& mask) {
    WIN32_FIND_DATA data;
    {
        FindHandle search(directory + _T("\\") + mask, data);
        for (bool more = search.Found(); more; more = search.Next(data))
            found.Add(directory + _T("\\") + data.cFileName);
    }
    FindHandle folders(directory + _T("\\*.*"), data);
    for (bool more = folders.Found(); more; more = folders.Next(data))
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDots(data.cFileName))
            FindInto(found, directory + _T("\\") + data.cFileName, mask);
}

}  // namespace

// ---- modules and their folders -------------------------------------------------

CString CUtility::GetModuleFileNameW(HMODULE module) {
    if (!module) {
        CWinApp* app = AfxGetApp();
        if (!app) return _T("_UNKNOWN_APP_");
        module = app->m_hInstance;
    }
    TCHAR name[257] = {};
    DWORD length = ::GetModuleFileName(module, name, 256);
    return CString(name, static_cast<int>(std::min<DWORD>(length, 256)));
}

CString CUtility::GetModulePath(LPCTSTR file, HMODULE module) {
    return WithFile(FilePath(GetModuleFileNameW(module)), file);
}

CString CUtility::GetModuleName(HMODULE module) { return FileName(GetModuleFileNameW(module)); }

CString CUtility::GetWindowsDirectoryW() {
    TCHAR folder[257] = {};
    UINT length = ::GetWindowsDirectory(folder, 256);
    if (length == 0 || length > 256) return CString();
    return CString(folder, static_cast<int>(length));
}

CString CUtility::GetCfgPath(LPCTSTR file, HMODULE module, bool create) {
    return WithFile(ModuleFolder(module, _T("Cfg"), create), file);
}

CString CUtility::GetCfgComPath(LPCTSTR file, HMODULE module) {
    return WithFile(ModuleFolder(module, _T("Cfg\\Com"), true), file);
}

CString CUtility::GetDataPath(LPCTSTR file, HMODULE module) {
    return WithFile(ModuleFolder(module, _T("Data"), true), file);
}

CString CUtility::GetDataComPath(LPCTSTR file, HMODULE module) {
    return WithFile(ModuleFolder(module, _T("Data\\Com"), true), file);
}

// ---- path parts ----------------------------------------------------------------

CString CUtility::FileDrive(LPCTSTR path) { return Split(path).drive; }

CString CUtility::FileDir(LPCTSTR path) { return Split(path).dir; }

CString CUtility::FilePath(LPCTSTR path) {
    PathParts parts = Split(path);
    return parts.drive + parts.dir;
}

CString CUtility::FileName(LPCTSTR path) { return Split(path).name; }

CString CUtility::FileExt(LPCTSTR path) { return Split(path).ext; }

CString CUtility::FileFullName(LPCTSTR path) {
    PathParts parts = Split(path);
    return parts.name + parts.ext;
}

// ---- files and folders ---------------------------------------------------------

bool CUtility::FileExists(LPCTSTR path) {
    return path && ::GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool CUtility::DirectoryExists(LPCTSTR path) {
    if (!path) return false;
    // A folder lists "." or ".." first; a drive's root lists neither.
    WIN32_FIND_DATA data;
    FindHandle search(WithoutTrailingSeparators(path) + _T("\\*.*"), data);
    return search.Found() && IsDots(data.cFileName);
}

bool CUtility::CreateDir(LPCTSTR path) {
    if (!path) return false;
    CString text(path);
    int position = 0;
    if (text.Left(2) == _T("\\\\")) {
        // A network path: the server and its share are there or not; never made.
        int server = text.Find(_T('\\'), 2);
        int share = server < 0 ? -1 : text.Find(_T('\\'), server + 1);
        if (share < 0) return true;
        position = share + 1;
    }
    for (;;) {
        int separator = position;
        while (separator < text.GetLength() && !IsSeparator(text[separator])) ++separator;
        CString step = text.Left(separator);
        bool driveOnly = step.GetLength() == 2 && step[1] == _T(':');
        if (!step.IsEmpty() && !driveOnly && !FileExists(step) &&
            !::CreateDirectory(step, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (separator >= text.GetLength()) return true;
        position = separator + 1;
    }
}

CStringArray* CUtility::FindFile(CString directory, CString mask) {
    if (!DirectoryExists(directory)) return nullptr;
    CStringArray* found = new CStringArray;
    FindInto(*found, WithoutTrailingSeparators(directory), mask);
    return found;
}

// ---- whole-file texts ----------------------------------------------------------

CString CUtility::LoadStringFromFile(CFile* file) {
    if (!file) return CString();
    // The file's length in bytes from where it stands, so a member of an array
    // file gives its own bytes and not those of the members after it. Each byte
    // becomes the character of the same value, up to the first zero byte.
    CString text;
    BYTE chunk[16 * 1024];
    ULONGLONG left = file->GetLength();
    while (left) {
        UINT want = static_cast<UINT>(left < sizeof chunk ? left : sizeof chunk);
        UINT got = file->Read(chunk, want);
        for (UINT i = 0; i < got; ++i) {
            if (!chunk[i]) return text;
            text.AppendChar(static_cast<TCHAR>(chunk[i]));
        }
        if (got < want) break;
        left -= got;
    }
    return text;
}

CString CUtility::LoadStringFromFile(LPCTSTR path) {
    if (!path) return CString();
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return CString();
    try {
        return LoadStringFromFile(&file);
    } catch (CFileException* e) {
        e->Delete();
        return CString();
    }
}

bool CUtility::SaveStringToFile(LPCTSTR path, LPCTSTR text) {
    if (!path || !text) return false;
    CStringA bytes(text);
    return SaveBufferToFile(path, reinterpret_cast<const BYTE*>(bytes.GetString()),
                            bytes.GetLength() + 1);
}

bool CUtility::SaveBufferToFile(LPCTSTR path, const BYTE* bytes, int size) {
    if (!path || !bytes || size <= 0) return false;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    try {
        file.Write(bytes, static_cast<UINT>(size));
        file.Close();
    } catch (CFileException* e) {
        e->Delete();
        return false;
    }
    return true;
}
