// CUtility: modules and their folders, path parts, files and folders, and
// whole-file texts.
#include "Utility.h"
#include "Utf16Units.h"

#include <objidl.h>
#include <shellapi.h>
#include <shobjidl.h>
#include <stdarg.h>
#include <tchar.h>
#include <stdlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BasewerkLibrary.h"
#include "Debug.h"

namespace {

// A failure line on the library's output "Utility", at the warning level.
void TraceFailure(LPCTSTR format, ...) {
    CDebug* utility = CBasewerkLibrary::GetUtilityOutput();
    // Without the output nothing is formatted, so callers can report failures at any time.
    if (!utility) return;
    va_list args;
    va_start(args, format);
    CString text;
    text.FormatV(format, args);
    va_end(args);
    // The finished text goes in as an argument, not as the format, so a percent sign in a path is
    // not read as a placeholder.
    utility->Print(CDebug::DEBUG_WARNING, _T("%s"), text.GetString());
}

bool IsSeparator(TCHAR ch) { return ch == _T('\\') || ch == _T('/'); }

// The parts of a path as the C library's splitter gives them: the drive ("C:"),
// the directory up to its last separator, the file name and the extension from the
// name's last dot.
struct PathParts {
    CString drive, dir, name, ext;
};

// Cuts without dropping a character: drive, dir, name and ext joined again give the whole path.
// "C:\Data\a.b.txt" has its last separator at index 7 and gives "C:", "\Data\", "a.b" and ".txt".
// A null path gives four empty parts.
PathParts Split(LPCTSTR path) {
    PathParts parts;
    CString text(path ? path : _T(""));
    int start = 0;
    if (text.GetLength() >= 2 && text[1] == _T(':')) {
        parts.drive = text.Left(2);
        start = 2;
    }
    // One before the start stands for "no separator": "C:a.txt" keeps the value 1, so the
    // directory gets length 0 and the file part begins at index 2.
    int lastSeparator = start - 1;
    for (int i = start; i < text.GetLength(); ++i)
        if (IsSeparator(text[i])) lastSeparator = i;
    parts.dir = text.Mid(start, lastSeparator + 1 - start);
    CString file = text.Mid(lastSeparator + 1);
    // The dot is looked for in the file part alone, so "C:\v1.2\readme" has no extension. A name
    // such as ".cfg" is all extension, with an empty name.
    int dot = file.ReverseFind(_T('.'));
    if (dot < 0) dot = file.GetLength();
    parts.name = file.Left(dot);
    parts.ext = file.Mid(dot);
    return parts;
}

// Joins without adding a separator, so the folder must already end in one.
CString WithFile(const CString& folder, LPCTSTR file) { return file ? folder + file : folder; }

// The module folder's subfolder, ending in "\" and made when missing if asked.
CString ModuleFolder(HMODULE module, LPCTSTR sub, bool create) {
    // The module path already ends in its separator. The subfolder may have several levels, such
    // as "Data\Com", since CreateDir makes each missing one.
    CString folder = CUtility::GetModulePath(nullptr, module) + sub + _T("\\");
    if (create && !CUtility::DirectoryExists(folder)) CUtility::CreateDir(folder);
    return folder;
}

bool IsDots(LPCTSTR name) { return _tcscmp(name, _T(".")) == 0 || _tcscmp(name, _T("..")) == 0; }

// A search handle closed on every way out.
class FindHandle {
public:
    // The constructor already fills data with the first entry, so loops use data before they call
    // Next, and call Next only after Found was true.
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

// Takes off backslashes only, not forward slashes. "C:\" becomes "C:", so callers put a separator
// back before they add a name or pattern.
CString WithoutTrailingSeparators(CString path) {
    while (!path.IsEmpty() && path[path.GetLength() - 1] == _T('\\'))
        path.Truncate(path.GetLength() - 1);
    return path;
}

// Searches in two passes, as a mask like "*.txt" would hide the subfolders that must be entered.
// Whatever matches the mask is added, folders included. The directory must come without its
// trailing separator.
void FindInto(CStringArray& found, const CString& directory, const CString& mask) {
    WIN32_FIND_DATA data;
    {
        // The block closes this search before the descent begins, so just the folder search stays
        // open at each level of the recursion.
        FindHandle search(directory + _T("\\") + mask, data);
        for (bool more = search.Found(); more; more = search.Next(data))
            found.Add(directory + _T("\\") + data.cFileName);
    }
    FindHandle folders(directory + _T("\\*.*"), data);
    // Skipping "." and ".." keeps the recursion from entering the same folder or its parent again
    // without end. Each call has its own data, so a deeper level does not disturb this loop.
    for (bool more = folders.Found(); more; more = folders.Next(data))
        if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && !IsDots(data.cFileName))
            FindInto(found, directory + _T("\\") + data.cFileName, mask);
}

// Every entry of a search pattern, "." and ".." included, in the order the
// system lists them; taken whole before the caller changes the folder.
std::vector<WIN32_FIND_DATA> Entries(const CString& pattern) {
    std::vector<WIN32_FIND_DATA> entries;
    WIN32_FIND_DATA data;
    FindHandle search(pattern, data);
    for (bool more = search.Found(); more; more = search.Next(data)) entries.push_back(data);
    return entries;
}

bool IsFolder(const WIN32_FIND_DATA& data) {
    return (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

ULONGLONG SizeOf(const WIN32_FIND_DATA& data) {
    // The high half is widened before the shift, as a 32-bit value cannot be shifted by 32. High 1
    // and low 5 give 4294967301.
    return (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

CString WithSeparator(const CString& path) {
    return !path.IsEmpty() && path[path.GetLength() - 1] == _T('\\') ? path : path + _T("\\");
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
    // A failed call returns length 0 and gives an empty text; a longer path is cut at the buffer's
    // size.
    return CString(name, static_cast<int>(std::min<DWORD>(length, 256)));
}

CString CUtility::GetModulePath(LPCTSTR file, HMODULE module) {
    return WithFile(FilePath(GetModuleFileNameW(module)), file);
}

CString CUtility::GetModuleName(HMODULE module) { return FileName(GetModuleFileNameW(module)); }

CString CUtility::GetWindowsDirectoryW() {
    TCHAR folder[257] = {};
    UINT length = ::GetWindowsDirectory(folder, 256);
    // For a buffer that is too small the system returns the size it needs, not a length copied, so
    // a value above 256 means there is no usable text.
    if (length == 0 || length > 256) return CString();
    return CString(folder, static_cast<int>(length));
}

// With create false the path is built all the same, whether the folder exists or not.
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

// Keeps the last separator, so a file name can be appended directly: "C:\Data\a.txt" gives
// "C:\Data\".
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

bool CUtility::FileExists(LPCTSTR path) { return path && _taccess(path, 0) == 0; }

bool CUtility::DirectoryExists(LPCTSTR path) {
    if (!path) return false;
    // A folder lists "." or ".." first; a drive's root lists neither.
    WIN32_FIND_DATA data;
    // The search goes inside the path, so a plain file finds nothing and gives false. For a
    // drive's root the answer is false as well, because its first entry is not a dot name.
    FindHandle search(WithoutTrailingSeparators(path) + _T("\\*.*"), data);
    return search.Found() && IsDots(data.cFileName);
}

// Makes the path level by level, as the system creates only the last folder of a path. "C:\A\B"
// gives the steps "C:", which is passed over, then "C:\A" and "C:\A\B". Levels made before a
// failure stay.
bool CUtility::CreateDir(LPCTSTR path) {
    if (!path) return false;
    CString text(path);
    int position = 0;
    if (text.Left(2) == _T("\\\\")) {
        // A network path: the server and its share are there or not; never made.
        int server = text.Find(_T('\\'), 2);
        // In "\\srv\share\a" the server ends at index 5 and the share at 11, so the first folder
        // to make begins at 12. With nothing after the share there is nothing to do, which counts
        // as success.
        int share = server < 0 ? -1 : text.Find(_T('\\'), server + 1);
        if (share < 0 || share + 1 >= text.GetLength()) return true;
        position = share + 1;
    }
    for (;;) {
        int separator = position;
        while (separator < text.GetLength() && !IsSeparator(text[separator])) ++separator;
        CString step = text.Left(separator);
        bool driveOnly = step.GetLength() == 2 && step[1] == _T(':');
        // A leading or doubled separator can give an empty or repeated step, and both pass.
        // ERROR_ALREADY_EXISTS is accepted because another process may make the folder between the
        // check and the call.
        if (!step.IsEmpty() && !driveOnly && !FileExists(step) &&
            !::CreateDirectory(step, nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
        if (separator >= text.GetLength()) return true;
        position = separator + 1;
    }
}

// Returns null when the directory is not found, but an empty array when nothing matches. The array
// is made with new and not kept here, so the caller must delete it.
CStringArray* CUtility::FindFile(CString directory, CString mask) {
    if (!DirectoryExists(directory)) return nullptr;
    CStringArray* found = new CStringArray;
    FindInto(*found, WithoutTrailingSeparators(directory), mask);
    return found;
}

// ---- whole-file texts (loading: UtilityFileText.cpp) ----------------------------

bool CUtility::SaveStringToFile(LPCTSTR path, LPCTSTR text) {
    if (!path || !text) return false;
    CStringA bytes(text);
    // The closing zero is written too: "abc" makes a file of 4 bytes, and an empty text still
    // makes one of 1 byte. LoadStringFromFile stops at that zero.
    return SaveBufferToFile(path, reinterpret_cast<const BYTE*>(bytes.GetString()),
                            bytes.GetLength() + 1);
}

bool CUtility::SaveBufferToFile(LPCTSTR path, const BYTE* bytes, int size) {
    // Checked before opening, since modeCreate empties an existing file at once. A size of 0 is
    // refused, so this method cannot be used to make an empty file.
    if (!path || !bytes || size <= 0) return false;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    try {
        file.Write(bytes, static_cast<UINT>(size));
        // Closed inside the try block so that an error on closing also makes the result false; the
        // destructor could not report it.
        file.Close();
    } catch (CFileException* e) {
        // MFC throws its exceptions as pointers, and whoever catches one without passing it on
        // must delete it.
        e->Delete();
        return false;
    }
    return true;
}

// ---- file and folder operations ------------------------------------------------

bool CUtility::DeleteFileW(LPCTSTR path) { return FileExists(path) && ::DeleteFile(path) != FALSE; }

// Works depth first and stops at the first entry that cannot be deleted, leaving the rest in
// place. A folder that does not exist gives true, as there is nothing to list or remove.
bool CUtility::DeleteDirectory(LPCTSTR path, bool removeItself) {
    if (!path) return false;
    ::SetFileAttributes(path, FILE_ATTRIBUTE_NORMAL);
    const CString folder = WithSeparator(path);
    // Entries has closed its search before anything is deleted; an open search handle on a folder
    // would get in the way of removing it.
    for (const WIN32_FIND_DATA& entry : Entries(folder + _T("*.*"))) {
        if (IsDots(entry.cFileName)) continue;
        const CString child = folder + entry.cFileName;
        if (IsFolder(entry)) {
            // The flag goes down unchanged: with removeItself false the subfolders stay as well,
            // and only the files in the whole tree are deleted.
            if (!DeleteDirectory(child, removeItself)) return false;
        } else {
            ::SetFileAttributes(child, FILE_ATTRIBUTE_NORMAL);
            if (!::DeleteFile(child)) return false;
        }
    }
    if (removeItself && DirectoryExists(path))
        return ::RemoveDirectory(WithoutTrailingSeparators(path)) != FALSE;
    return true;
}

bool CUtility::DirectoryCopy(LPCTSTR source, LPCTSTR target) {
    if (!source || !target) return false;
    if (!DirectoryExists(target)) CreateDir(target);
    const CString from = WithoutTrailingSeparators(source) + _T("\\");
    const CString to = WithoutTrailingSeparators(target) + _T("\\");
    std::vector<WIN32_FIND_DATA> entries = Entries(from + _T("*.*"));
    // An existing folder lists at least its dot entries, so an empty list means the source could
    // not be read. The target folder may already have been made by then.
    if (entries.empty()) return false;
    // Single copies that fail are not reported: the copy goes on with the rest.
    for (const WIN32_FIND_DATA& entry : entries) {
        if (IsDots(entry.cFileName)) continue;
        if (IsFolder(entry)) {
            CreateDir(to + entry.cFileName);
            DirectoryCopy(from + entry.cFileName, to + entry.cFileName);
        } else {
            const CString copy = to + entry.cFileName;
            // CopyFile replaces an existing file but fails on one that is read-only or hidden, so
            // those attributes are cleared first.
            if (FileExists(copy)) ::SetFileAttributes(copy, FILE_ATTRIBUTE_NORMAL);
            ::CopyFile(from + entry.cFileName, copy, FALSE);
        }
    }
    return true;
}

// Adds up the file lengths from the folder listings, through all levels, without opening a file. A
// path that cannot be listed adds 0.
ULONGLONG CUtility::DirectorySize(LPCTSTR path, bool flag) {
    if (!path) return 0;
    const CString folder = WithoutTrailingSeparators(path) + _T("\\");
    ULONGLONG size = 0;
    for (const WIN32_FIND_DATA& entry : Entries(folder + _T("*.*"))) {
        if (IsDots(entry.cFileName)) continue;
        size += IsFolder(entry) ? DirectorySize(folder + entry.cFileName, flag) : SizeOf(entry);
    }
    return size;
}

// The result 0 stands for an empty file as well as for a missing or unreadable one; only the
// missing file is traced.
ULONGLONG CUtility::FileSize(LPCTSTR path) {
    if (!path) return 0;
    if (!FileExists(path)) {
        TraceFailure(_T("CUtility::FileSize() , File %s does not exist !"), path);
        return 0;
    }
    CFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return 0;
    try {
        return file.GetLength();
    } catch (CFileException* e) {
        e->Delete();
        return 0;
    }
}

bool CUtility::FileCopy(LPCTSTR source, LPCTSTR targetFolder) {
    if (!source || !targetFolder) return false;
    // FileName gives the name without its extension, which FileCopyAndRename adds again from the
    // source.
    return FileCopyAndRename(source, targetFolder, FileName(source));
}

// The new name must come without an extension: "a.txt" copied as "b" gives "b.txt", but as "b.txt"
// it gives "b.txt.txt". An existing target is overwritten.
bool CUtility::FileCopyAndRename(LPCTSTR source, LPCTSTR targetFolder, LPCTSTR newName) {
    if (!source || !targetFolder || !newName) return false;
    CString target;
    target.Format(_T("%s\\%s%s"), targetFolder, newName, FileExt(source).GetString());
    if (::CopyFile(source, target, FALSE)) return true;
    // The error code is read straight after the failed copy, before another system call can
    // replace it.
    TraceFailure(_T("CUtility::FileCopy() failed : GetLastError()=%d"),
                 static_cast<int>(::GetLastError()));
    return false;
}

bool CUtility::RenameFile(LPCTSTR oldName, LPCTSTR newName) {
    // The C library's rename does not replace an existing file on Windows: if the new name is
    // taken, the result is false.
    return oldName && newName && _trename(oldName, newName) == 0;
}

int CUtility::ViewFile(CString path, bool inModuleFolder) {
    // For the module folder only the file name and extension of the given path count; its own
    // folder part is dropped.
    const CString file = inModuleFolder ? GetModulePath(FileFullName(path)) : path;
    if (!FileExists(file)) {
        TraceFailure(_T("CUtility::ViewFile() File %s does not exist !"), file.GetString());
        return -1;
    }
    HINSTANCE answer = ::ShellExecute(nullptr, _T("open"), file, nullptr, nullptr, SW_SHOWNORMAL);
    // ShellExecute returns a status number in the form of a handle, hence the cast. A missing file
    // association is the one status passed on to the caller.
    if (reinterpret_cast<INT_PTR>(answer) == SE_ERR_NOASSOC) {
        TraceFailure(_T("CUtility::ViewFile() No viewer installed for file %s !"),
                     file.GetString());
        return SE_ERR_NOASSOC;
    }
    return 0;
}

// ---- images, resources, text extents -------------------------------------------

namespace {

HANDLE LoadImageFile(LPCTSTR path, UINT type) {
    if (!path || !*path || !CUtility::FileExists(path)) return nullptr;
    // With the sizes 0 and LR_DEFAULTSIZE, icons and cursors get the system's standard size, while
    // a bitmap keeps its own.
    return ::LoadImage(nullptr, path, type, 0, 0,
                       LR_LOADFROMFILE | LR_CREATEDIBSECTION | LR_DEFAULTSIZE);
}

// A font selected into a device context for as long as the object lives.
class SelectedFont {
public:
    SelectedFont(HDC dc, HFONT font)
        : m_dc(dc), m_old(dc && font ? ::SelectObject(dc, font) : nullptr) {}
    ~SelectedFont() {
        if (m_old) ::SelectObject(m_dc, m_old);
    }
    SelectedFont(const SelectedFont&) = delete;
    SelectedFont& operator=(const SelectedFont&) = delete;

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

}  // namespace

// The image is not loaded as a shared one, so the caller owns the handle and must free it; the
// same goes for cursors and icons.
HBITMAP CUtility::LoadBitmapW(LPCTSTR path) {
    return static_cast<HBITMAP>(LoadImageFile(path, IMAGE_BITMAP));
}

HCURSOR CUtility::LoadCursorW(LPCTSTR path) {
    return static_cast<HCURSOR>(LoadImageFile(path, IMAGE_CURSOR));
}

HICON CUtility::LoadIconW(LPCTSTR path) {
    return static_cast<HICON>(LoadImageFile(path, IMAGE_ICON));
}

CString CUtility::LoadStringW(UINT id) {
    CString text;
    if (!text.LoadString(id)) return CString();
    return text;
}

// The width is that of the text, the height that of one line in the font with its external
// leading, whatever characters the text has.
CSize CUtility::GetTextExtent(CWnd* window, CString text, CFont* font) {
    if (!window || !window->GetSafeHwnd() || text.IsEmpty()) return CSize(0, 0);
    // A window that was never given a font answers WM_GETFONT with null; the measuring then uses
    // the context's default font.
    HFONT chosen = font ? static_cast<HFONT>(font->GetSafeHandle())
                        : reinterpret_cast<HFONT>(window->SendMessage(WM_GETFONT));
    CSize extent(0, 0);
    if (CDC* dc = window->GetDC()) {
        {
            // The inner block puts the old font back before the context is released.
            SelectedFont selected(dc->GetSafeHdc(), chosen);
            extent = dc->GetTextExtent(text);
        }
        window->ReleaseDC(dc);
    }
    TEXTMETRIC metrics{};
    if (HDC screen = ::GetDC(nullptr)) {
        {
            SelectedFont selected(screen, chosen);
            ::GetTextMetrics(screen, &metrics);
        }
        ::ReleaseDC(nullptr, screen);
    }
    return CSize(extent.cx, metrics.tmHeight + metrics.tmExternalLeading);
}

int CUtility::Random(int low, int high) {
    // A range given upside down would divide by zero; it gives its low end.
    if (high < low) return low;
    // Counted in 64 bits, as the span of the full int range does not fit into an int. For 3 to 7
    // the span is 5, and a rand value of 12 gives 3 + 2 = 5.
    const long long span = static_cast<long long>(high) - low + 1;
    return static_cast<int>(low + ::rand() % span);
}

// ---- shell links ---------------------------------------------------------------

namespace {

// COM on the calling thread for as long as the object lives.
class ComThread {
public:
    // COM already started on the thread in the same mode also counts as success and needs its own
    // CoUninitialize. If the thread runs in another mode the call fails and must not be balanced.
    ComThread() : m_started(SUCCEEDED(::CoInitialize(nullptr))) {}
    ~ComThread() {
        if (m_started) ::CoUninitialize();
    }
    ComThread(const ComThread&) = delete;
    ComThread& operator=(const ComThread&) = delete;

private:
    bool m_started;
};

// One interface reference, released with the object.
template <typename Interface>
class ComRef {
public:
    ComRef() = default;
    ~ComRef() {
        if (m_p) m_p->Release();
    }
    ComRef(const ComRef&) = delete;
    ComRef& operator=(const ComRef&) = delete;
    Interface* operator->() const { return m_p; }
    // Meant for an empty reference: a pointer already held would be overwritten without its
    // Release.
    void** Out() { return reinterpret_cast<void**>(&m_p); }

private:
    Interface* m_p = nullptr;
};

}  // namespace

// The result is true on failure and false on success. The target buffer must hold MAX_PATH
// characters; after a failure it is an empty text.
bool CUtility::GetShortcutTarget(LPCTSTR link, LPTSTR target) {
    // Declared before the interface references so that it is destroyed after them: they must be
    // released while COM is still running.
    ComThread com;
    if (!target) return true;
    target[0] = 0;
    if (!link) return true;
    const std::u16string linkPath = Utf16Units(link);
    if (linkPath.size() >= MAX_PATH) return true;
    WCHAR linkBuffer[MAX_PATH] = {};
    std::copy(linkPath.begin(), linkPath.end(), linkBuffer);

    ComRef<IShellLinkW> shellLink;
    ComRef<IPersistFile> file;
    WCHAR path[MAX_PATH] = {};
    WCHAR description[MAX_PATH] = {};
    WIN32_FIND_DATAW found{};
    // Each call needs the one before it, and the chain stops at the first failure, so no interface
    // pointer is used before it is set. SLGP_RAWPATH may leave environment variables in the path
    // unexpanded.
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  shellLink.Out())) ||
        FAILED(shellLink->QueryInterface(IID_IPersistFile, file.Out())) ||
        FAILED(file->Load(linkBuffer, STGM_READ)) ||
        FAILED(shellLink->Resolve(nullptr, SLR_UPDATE)) ||
        FAILED(shellLink->GetPath(path, MAX_PATH, &found, SLGP_RAWPATH)) ||
        FAILED(shellLink->GetDescription(description, MAX_PATH)))
        return true;
    const CString text(path);
    // One place is kept for the closing zero.
    const int length = std::min(text.GetLength(), MAX_PATH - 1);
    std::copy_n(text.GetString(), length, target);
    target[length] = 0;
    return false;
}
