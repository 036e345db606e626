// CFile: the framework's file over a Win32 file handle.
#include "framework/File.h"

// Wraps a Win32 file handle and turns failed calls on it into CFileException. The state is the
// handle, a flag that says whether the destructor closes it, and the name used in error reports.
// Open fills all three; Close and Abort both reset them, but Close throws if the system reports a
// failure and Abort ignores it. Reading, writing and seeking act directly on the handle at the
// system's own file position, so nothing is buffered here. The static functions work on paths and
// need no open file.
IMPLEMENT_DYNAMIC(CFile, CObject)

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

namespace {

// The part of a path after its last separator.
int NameStart(const CString& path) {
    int slash = path.ReverseFind(TEXT('\\'));
    int other = path.ReverseFind(TEXT('/'));
    int colon = path.ReverseFind(TEXT(':'));
    int last = slash > other ? slash : other;
    if (colon > last) last = colon;
    // A search that finds nothing gives -1, so a bare name starts at 0. In "C:\dir\a.txt" the last
    // separator is at 6 and the name starts at 7; in "C:a.txt" the colon at 1 makes it 2.
    return last + 1;
}

}  // namespace

CFile::CFile() : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {}

// Borrows the handle: the destructor leaves it open and the name stays empty. Close, Abort and a
// new Open do close it, since they don't look at the flag.
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : m_hFile(hFileNull), m_bCloseOnDelete(FALSE) {
    CFileException e;
    // Open reports through e instead of throwing, so the details are copied into a heap exception
    // that outlives this constructor.
    if (!Open(lpszFileName, nOpenFlags, &e))
        AfxThrowFileException(e.m_cause, e.m_lOsError, e.m_strFileName);
}

CFile::~CFile() {
    // Abort is used because a destructor must not throw, which Close may do.
    if (m_hFile != hFileNull && m_bCloseOnDelete) Abort();
}

// Reports failure by FALSE and, if pError is given, by filling it in. A file already open is
// closed first, so after a failed call the object holds no file, even if it held one before.
BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    if (m_hFile != hFileNull) Abort();
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();

    DWORD access = 0;
    switch (nOpenFlags & 3) {
        case modeRead:
            access = GENERIC_READ;
            break;
        case modeWrite:
            access = GENERIC_WRITE;
            break;
        case modeReadWrite:
            access = GENERIC_READ | GENERIC_WRITE;
            break;
        default:
            // Both mode bits: no such mode.
            if (pError) {
                pError->m_cause = CFileException::genericException;
                pError->m_lOsError = ERROR_INVALID_PARAMETER;
                pError->m_strFileName = lpszFileName;
            }
            return FALSE;
    }
    DWORD share = 0;
    switch (nOpenFlags & 0x70) {
        // Windows wants to be told what other openers may do, while the flags say what they may
        // not. Denying writes therefore means sharing reads.
        case shareDenyWrite:
            share = FILE_SHARE_READ;
            break;
        case shareDenyRead:
            share = FILE_SHARE_WRITE;
            break;
        case shareDenyNone:
            share = FILE_SHARE_READ | FILE_SHARE_WRITE;
            break;
        default:  // shareCompat, shareExclusive
            share = 0;
            break;
    }
    DWORD disposition = OPEN_EXISTING;
    // Without modeCreate the file must already exist, and modeNoTruncate alone changes nothing.
    // With both, an existing file keeps its contents; with modeCreate alone it is emptied.
    if (nOpenFlags & modeCreate)
        disposition = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    DWORD flags = FILE_ATTRIBUTE_NORMAL;
    if (nOpenFlags & osNoBuffer) flags |= FILE_FLAG_NO_BUFFERING;
    if (nOpenFlags & osWriteThrough) flags |= FILE_FLAG_WRITE_THROUGH;
    if (nOpenFlags & osRandomAccess) flags |= FILE_FLAG_RANDOM_ACCESS;
    if (nOpenFlags & osSequentialScan) flags |= FILE_FLAG_SEQUENTIAL_SCAN;
    SECURITY_ATTRIBUTES sa{};
    sa.nLength = sizeof(sa);
    sa.bInheritHandle = (nOpenFlags & modeNoInherit) ? FALSE : TRUE;

    HANDLE h = ::CreateFile(lpszFileName ? lpszFileName : TEXT(""), access, share, &sa, disposition,
                            flags, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        if (pError) {
            // Read the error before anything else, since a later system call could overwrite it.
            pError->m_lOsError = static_cast<LONG>(::GetLastError());
            pError->m_cause = CFileException::OsErrorToException(pError->m_lOsError);
            pError->m_strFileName = lpszFileName;
        }
        return FALSE;
    }
    m_hFile = h;
    m_bCloseOnDelete = TRUE;

    // The full path, as the framework keeps it.
    TCHAR full[MAX_PATH];
    DWORD n = ::GetFullPathName(lpszFileName, MAX_PATH, full, nullptr);
    // On success the result is the length without the terminator; if the buffer is too small it is
    // the size needed, hence the upper check. The name as given is then kept. A full path stays
    // right even if the current directory changes later.
    m_strFileName = (n > 0 && n < MAX_PATH) ? CString(full) : CString(lpszFileName);
    return TRUE;
}

// Must run directly after the failing call, while the thread's last error still belongs to it.
void CFile::ThrowLastError() const {
    LONG error = static_cast<LONG>(::GetLastError());
    AfxThrowFileException(CFileException::OsErrorToException(error), error, m_strFileName);
}

ULONGLONG CFile::GetPosition() const {
    LARGE_INTEGER zero{}, pos{};
    // Moving by zero from the current place changes nothing but reports the position.
    if (!::SetFilePointerEx(m_hFile, zero, &pos, FILE_CURRENT)) ThrowLastError();
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::Seek(LONGLONG lOff, UINT nFrom) {
    if (nFrom > end) AfxThrowFileException(CFileException::badSeek, -1, m_strFileName);
    LARGE_INTEGER off{}, pos{};
    off.QuadPart = lOff;
    // nFrom goes to Windows unchanged, so begin, current and end must keep the values of
    // FILE_BEGIN, FILE_CURRENT and FILE_END.
    if (!::SetFilePointerEx(m_hFile, off, &pos, nFrom)) ThrowLastError();
    return static_cast<ULONGLONG>(pos.QuadPart);
}

ULONGLONG CFile::GetLength() const {
    LARGE_INTEGER size{};
    if (!::GetFileSizeEx(m_hFile, &size)) ThrowLastError();
    return static_cast<ULONGLONG>(size.QuadPart);
}

void CFile::SetLength(ULONGLONG dwNewLen) {
    // Windows cuts or extends a file at its current position, so the position has to move first.
    // It stays at the new end afterwards.
    Seek(static_cast<LONGLONG>(dwNewLen), begin);
    if (!::SetEndOfFile(m_hFile)) ThrowLastError();
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    if (nCount == 0) return 0;
    DWORD read = 0;
    if (!::ReadFile(m_hFile, lpBuf, nCount, &read, nullptr)) ThrowLastError();
    // A count below nCount is no error; at the end of a disk file it is 0.
    return read;
}

void CFile::Write(const void* lpBuf, UINT nCount) {
    if (nCount == 0) return;
    DWORD written = 0;
    if (!::WriteFile(m_hFile, lpBuf, nCount, &written, nullptr)) ThrowLastError();
    // A write that succeeds but falls short is reported as a full disk, with -1 because there is
    // no system error to pass on.
    if (written < nCount) AfxThrowFileException(CFileException::diskFull, -1, m_strFileName);
}

void CFile::Flush() {
    if (m_hFile == hFileNull) return;
    if (!::FlushFileBuffers(m_hFile)) ThrowLastError();
}

void CFile::Close() {
    BOOL ok = TRUE;
    if (m_hFile != hFileNull) ok = ::CloseHandle(m_hFile);
    // The handle is forgotten before any throw, so a failed close is not tried again by the
    // destructor. The name is cleared last because the exception needs it.
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    if (!ok) ThrowLastError();
    m_strFileName.Empty();
}

void CFile::Abort() {
    if (m_hFile != hFileNull) ::CloseHandle(m_hFile);
    m_hFile = hFileNull;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

// The caller owns the returned object. Both handles refer to the same open file, so they share one
// position: reading through one moves the other.
CFile* CFile::Duplicate() const {
    if (m_hFile == hFileNull) return nullptr;
    HANDLE h = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), m_hFile, ::GetCurrentProcess(), &h, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        ThrowLastError();
    CFile* copy = new CFile(h);
    // The constructor taking a handle only borrows it, but this handle was made here and the copy
    // has to close it.
    copy->m_bCloseOnDelete = TRUE;
    copy->m_strFileName = m_strFileName;
    return copy;
}

CString CFile::GetFileName() const { return m_strFileName.Mid(NameStart(m_strFileName)); }

CString CFile::GetFilePath() const { return m_strFileName; }

CString CFile::GetFileTitle() const {
    CString name = GetFileName();
    int dot = name.ReverseFind(TEXT('.'));
    // Only the last extension goes: "a.tar.gz" gives "a.tar", and a name without a dot is returned
    // whole.
    return dot >= 0 ? name.Left(dot) : name;
}

// Changes the recorded name alone; the file on disk is not renamed.
void CFile::SetFilePath(LPCTSTR lpszNewName) { m_strFileName = lpszNewName; }

void PASCAL CFile::Remove(LPCTSTR lpszFileName) {
    if (!::DeleteFile(lpszFileName)) {
        LONG error = static_cast<LONG>(::GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(error), error, lpszFileName);
    }
}

void PASCAL CFile::Rename(LPCTSTR lpszOldName, LPCTSTR lpszNewName) {
    if (!::MoveFile(lpszOldName, lpszNewName)) {
        LONG error = static_cast<LONG>(::GetLastError());
        AfxThrowFileException(CFileException::OsErrorToException(error), error, lpszOldName);
    }
}

namespace {

// A time the file system keeps, or 0.
CTime TimeOf(const FILETIME& ft) {
    if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0) return CTime();
    try {
        return CTime(ft);
    } catch (CException* e) {
        // Exceptions are thrown by pointer, so the handler has to release this one. A time that
        // CTime rejects is then treated as missing.
        e->Delete();
        return CTime();
    }
}

void CopyName(const CString& name, CFileStatus& rStatus) {
    // A longer name is cut to leave room for the terminating zero.
    int n = name.GetLength() < MAX_PATH ? name.GetLength() : MAX_PATH - 1;
    for (int i = 0; i < n; ++i) rStatus.m_szFullName[i] = name.GetString()[i];
    rStatus.m_szFullName[n] = 0;
}

}  // namespace

BOOL CFile::GetStatus(CFileStatus& rStatus) const {
    // Filled in before the checks, so the name is set even when FALSE is returned.
    CopyName(m_strFileName, rStatus);
    BY_HANDLE_FILE_INFORMATION info{};
    if (m_hFile == hFileNull || !::GetFileInformationByHandle(m_hFile, &info)) return FALSE;
    rStatus.m_ctime = TimeOf(info.ftCreationTime);
    rStatus.m_atime = TimeOf(info.ftLastAccessTime);
    rStatus.m_mtime = TimeOf(info.ftLastWriteTime);
    // The high half is widened before the shift, which would otherwise lose it. High 1 and low 5
    // give 4294967301.
    rStatus.m_size = (static_cast<ULONGLONG>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
    // FILE_ATTRIBUTE_NORMAL only says that no other attribute is set, so a plain file reports 0.
    // The cast keeps the low eight bits and drops flags above them.
    rStatus.m_attribute = static_cast<BYTE>(info.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}

BOOL PASCAL CFile::GetStatus(LPCTSTR lpszFileName, CFileStatus& rStatus) {
    TCHAR full[MAX_PATH];
    DWORD n = ::GetFullPathName(lpszFileName, MAX_PATH, full, nullptr);
    // Here a path that is too long fails with an empty name; there is no fallback to the given
    // name as in Open.
    if (n == 0 || n >= MAX_PATH) {
        rStatus.m_szFullName[0] = 0;
        return FALSE;
    }
    CopyName(CString(full), rStatus);
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesEx(lpszFileName, GetFileExInfoStandard, &data)) return FALSE;
    rStatus.m_ctime = TimeOf(data.ftCreationTime);
    rStatus.m_atime = TimeOf(data.ftLastAccessTime);
    rStatus.m_mtime = TimeOf(data.ftLastWriteTime);
    rStatus.m_size = (static_cast<ULONGLONG>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    rStatus.m_attribute = static_cast<BYTE>(data.dwFileAttributes & ~FILE_ATTRIBUTE_NORMAL);
    return TRUE;
}
