// The framework's exceptions and the functions that throw them.
#include "framework/Exceptions.h"

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <utility>

// Turns failures into exception objects that are thrown by pointer, and turns those objects back
// into readable text. An error number enters through ThrowOsError or ThrowErrno, is looked up in a
// table to get a cause, and leaves as a CFileException that carries the cause, the number and the
// file name. Later GetErrorMessage uses the cause as an index into a message table, puts the name
// in and hands the text to CopyMessage, which fits it to the caller's buffer. The simple
// exceptions supply a fixed text through Message instead. Whoever catches one of these pointers
// ends its life with Delete rather than with a plain delete.
IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CMemoryException, CSimpleException)
IMPLEMENT_DYNAMIC(CNotSupportedException, CSimpleException)
IMPLEMENT_DYNAMIC(CInvalidArgException, CSimpleException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CFileException, CException)
IMPLEMENT_DYNAMIC(CArchiveException, CException)

// ---- CException
CException::CException(BOOL bAutoDelete) : m_bAutoDelete(bAutoDelete) {}
CException::~CException() = default;

// Lets a handler dispose of an exception without knowing how it was made. An object built with
// FALSE, such as the static one in AfxThrowMemoryException, stays alive; one with a positive flag
// is freed and must not be touched after the call.
void CException::Delete() {
    if (m_bAutoDelete > 0) delete this;
}

// Shared last step of the GetErrorMessage overrides. The result tells whether there is a message
// at all, not whether it fitted: a shortened text still gives TRUE, and so does a call without a
// buffer.
BOOL CException::CopyMessage(const CString& message, LPTSTR lpszError, UINT nMaxError,
                             PUINT pnHelpContext) {
    if (pnHelpContext) *pnHelpContext = 0;
    // A size of 0 has to leave here, because nMaxError - 1 below is unsigned and would wrap round
    // to a huge count.
    if (!lpszError || nMaxError == 0) return !message.IsEmpty();
    // One place is kept for the terminating zero. "Out of memory." has 14 characters, so a buffer
    // of 10 receives the 9 characters "Out of me" and then the zero.
    UINT n = std::min(static_cast<UINT>(message.GetLength()), nMaxError - 1);
    std::copy_n(message.GetString(), n, lpszError);
    lpszError[n] = 0;
    return !message.IsEmpty();
}

// The base class has no text of its own. Copying an empty string still terminates the caller's
// buffer and clears the help context, so neither is left unset when FALSE comes back.
BOOL CException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    CopyMessage(CString(), lpszError, nMaxError, pnHelpContext);
    return FALSE;
}

// Shows nothing and ignores both arguments; the caller gets the answer a confirmed message box
// would give.
int CException::ReportError(UINT, UINT) {
    return 1;  // IDOK
}

// ---- fixed-message exceptions
BOOL CSimpleException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    // Message is the one thing a fixed-text exception has to supply; the buffer rules stay in
    // CopyMessage.
    return CopyMessage(Message(), lpszError, nMaxError, pnHelpContext);
}

CString CMemoryException::Message() const { return CString("Out of memory."); }
CString CNotSupportedException::Message() const {
    return CString("An unsupported operation was attempted.");
}
CString CInvalidArgException::Message() const {
    return CString("An invalid argument was encountered.");
}
CString CUserException::Message() const { return CString(); }
// Reports that there is nothing to show, while still leaving the caller an empty, terminated
// string.
BOOL CUserException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    CopyMessage(CString(), lpszError, nMaxError, pnHelpContext);
    return FALSE;
}

// ---- CFileException
namespace {

// Win32 error codes that errors.h does not name.
constexpr LONG kBadUnit = 20, kNotDosDisk = 26, kSectorNotFound = 27, kWrongDisk = 34,
               kSharingBufferExceeded = 36, kDupName = 52, kAdapHdwErr = 57, kBadNetResp = 58,
               kBadRemAdap = 60, kNoSpoolSpace = 62, kNetnameDeleted = 64,
               kNetworkAccessDenied = 65, kBadNetName = 67, kNetWriteFault = 88, kDriveLocked = 108,
               kSeekOnDevice = 132, kNotLocked = 158, kLockFailed = 167;

// One row of the table that reduces a Win32 error code to a cause.
struct OsErrorCause {
    LONG error;
    int cause;
};

// Many codes share one cause, so the step cannot be undone: ERROR_SEEK and ERROR_READ_FAULT both
// end as badSeek. That is why the exception keeps the original number beside the cause. The search
// takes the first match, so a second row for the same code would have no effect.
const OsErrorCause kOsErrorCauses[] = {
    {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
    {ERROR_PATH_NOT_FOUND, CFileException::badPath},
    {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
    {ERROR_ACCESS_DENIED, CFileException::accessDenied},
    {ERROR_INVALID_HANDLE, CFileException::fileNotFound},
    {ERROR_BAD_FORMAT, CFileException::invalidFile},
    {ERROR_INVALID_ACCESS, CFileException::accessDenied},
    {ERROR_INVALID_DRIVE, CFileException::badPath},
    {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
    {ERROR_NOT_SAME_DEVICE, CFileException::badPath},
    {ERROR_NO_MORE_FILES, CFileException::fileNotFound},
    {ERROR_WRITE_PROTECT, CFileException::accessDenied},
    {kBadUnit, CFileException::hardIO},
    {ERROR_NOT_READY, CFileException::hardIO},
    {ERROR_BAD_COMMAND, CFileException::hardIO},
    {ERROR_CRC, CFileException::hardIO},
    {ERROR_BAD_LENGTH, CFileException::badSeek},
    {ERROR_SEEK, CFileException::badSeek},
    {kNotDosDisk, CFileException::invalidFile},
    {kSectorNotFound, CFileException::badSeek},
    {ERROR_WRITE_FAULT, CFileException::accessDenied},
    {ERROR_READ_FAULT, CFileException::badSeek},
    {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
    {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
    {kWrongDisk, CFileException::badPath},
    {kSharingBufferExceeded, CFileException::tooManyOpenFiles},
    {ERROR_HANDLE_EOF, CFileException::endOfFile},
    {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
    {kDupName, CFileException::badPath},
    {ERROR_BAD_NETPATH, CFileException::badPath},
    {ERROR_NETWORK_BUSY, CFileException::accessDenied},
    {ERROR_DEV_NOT_EXIST, CFileException::badPath},
    {kAdapHdwErr, CFileException::hardIO},
    {kBadNetResp, CFileException::accessDenied},
    {ERROR_UNEXP_NET_ERR, CFileException::hardIO},
    {kBadRemAdap, CFileException::invalidFile},
    {kNoSpoolSpace, CFileException::directoryFull},
    {kNetnameDeleted, CFileException::accessDenied},
    {kNetworkAccessDenied, CFileException::accessDenied},
    {kBadNetName, CFileException::badPath},
    {ERROR_FILE_EXISTS, CFileException::accessDenied},
    {ERROR_CANNOT_MAKE, CFileException::accessDenied},
    {ERROR_INVALID_PARAMETER, CFileException::badPath},
    {kNetWriteFault, CFileException::hardIO},
    {kDriveLocked, CFileException::lockViolation},
    {ERROR_BUFFER_OVERFLOW, CFileException::badPath},
    {ERROR_DISK_FULL, CFileException::diskFull},
    {ERROR_INVALID_NAME, CFileException::badPath},
    {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
    {kSeekOnDevice, CFileException::badSeek},
    {ERROR_DIR_NOT_EMPTY, CFileException::removeCurrentDir},
    {kNotLocked, CFileException::lockViolation},
    {kLockFailed, CFileException::lockViolation},
    {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
    {ERROR_FILENAME_EXCED_RANGE, CFileException::badPath},
};

// The same reduction for errno values. It needs its own table because the two numberings overlap
// with different meanings: 5 is ERROR_ACCESS_DENIED in Win32 but EIO in errno on common systems.
const std::pair<int, int> kErrnoCauses[] = {
    {EPERM, CFileException::accessDenied},
    {ENOENT, CFileException::fileNotFound},
    {EIO, CFileException::hardIO},
    {ENXIO, CFileException::hardIO},
    {EBADF, CFileException::invalidFile},
    {EACCES, CFileException::accessDenied},
    {EEXIST, CFileException::accessDenied},
    {ENOTDIR, CFileException::badPath},
    {EISDIR, CFileException::accessDenied},
    {EINVAL, CFileException::badSeek},
    {ENFILE, CFileException::tooManyOpenFiles},
    {EMFILE, CFileException::tooManyOpenFiles},
    {ENOSPC, CFileException::diskFull},
    {ESPIPE, CFileException::badSeek},
    {EROFS, CFileException::accessDenied},
    {ENAMETOOLONG, CFileException::badPath},
    {ENOTEMPTY, CFileException::removeCurrentDir},
    {EBUSY, CFileException::sharingViolation},
    {EDEADLK, CFileException::lockViolation},
};

// The messages, %1 standing for the file name.
const char* const kFileMessages[] = {
    "No error occurred.",
    "An unexpected error occurred while accessing %1.",
    "%1 was not found.",
    "%1 contains an incorrect path.",
    "%1 could not be opened because there are too many open files.",
    "Access to %1 was denied.",
    "An unsupported operation was attempted on %1.",
    "%1 could not be removed because it is the current directory.",
    "%1 could not be created because the directory is full.",
    "Seek failed on %1.",
    "A hardware I/O error was reported while accessing %1.",
    "A sharing violation occurred while accessing %1.",
    "A locking violation occurred while accessing %1.",
    "Disk full while accessing %1.",
    "An attempt was made to access %1 past its end.",
};

// Indexed directly by the cause of a CArchiveException, so the order of the rows must follow the
// values of its causes. A new cause needs its row at the matching place.
const char* const kArchiveMessages[] = {
    "No error occurred.",
    "An unexpected error occurred while accessing %1.",
    "An attempt was made to write to the reading archive %1.",
    "An attempt was made to access %1 past its end.",
    "An attempt was made to read from the writing archive %1.",
    "%1 has a bad format.",
    "%1 contained an unexpected object.",
    "%1 contains an incorrect schema.",
};

CString WithName(const char* text, const CString& fileName) {
    CString name = fileName;
    // The phrase is capitalized when it opens the sentence. With no name, "%1 was not found."
    // becomes "An unnamed file was not found.", while "Access to %1 was denied." becomes "Access
    // to an unnamed file was denied."
    if (name.IsEmpty()) name = text[0] == '%' ? "An unnamed file" : "an unnamed file";
    CString message(text);
    message.Replace(TEXT("%1"), name);
    return message;
}

}  // namespace

CFileException::CFileException(int cause, LONG lOsError, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_lOsError(lOsError), m_strFileName(lpszArchiveName) {}

int PASCAL CFileException::OsErrorToException(LONG lOsError) {
    for (const OsErrorCause& c : kOsErrorCauses) {
        if (c.error == lOsError) return c.cause;
    }
    // A code without a row still yields a usable cause. Zero has no row either, so success must be
    // ruled out before the lookup, as ThrowOsError does.
    return genericException;
}

int PASCAL CFileException::ErrnoToException(int nErrno) {
    for (const auto& [error, cause] : kErrnoCauses) {
        if (error == nErrno) return cause;
    }
    return genericException;
}

void PASCAL CFileException::ThrowOsError(LONG lOsError, LPCTSTR lpszFileName) {
    // Zero means success, so a caller can pass a result straight in and carry on if nothing was
    // thrown.
    if (lOsError != 0) AfxThrowFileException(OsErrorToException(lOsError), lOsError, lpszFileName);
}

void PASCAL CFileException::ThrowErrno(int nErrno, LPCTSTR lpszFileName) {
    // The errno value lands in m_lOsError, the field that holds a Win32 code when ThrowOsError is
    // used. The number can be read correctly only by someone who knows which route threw it.
    if (nErrno != 0) AfxThrowFileException(ErrnoToException(nErrno), nErrno, lpszFileName);
}

BOOL CFileException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    // The cause is the index into kFileMessages, whose rows must therefore keep the order of the
    // cause values. With 15 rows, 0 to 14 are used as they are; -1 or 15 falls back to the generic
    // text instead of reading outside the table.
    int cause = (m_cause >= 0 && m_cause < static_cast<int>(std::size(kFileMessages)))
                    ? m_cause
                    : genericException;
    return CopyMessage(WithName(kFileMessages[cause], m_strFileName), lpszError, nMaxError,
                       pnHelpContext);
}

// ---- CArchiveException
CArchiveException::CArchiveException(int cause, LPCTSTR lpszArchiveName)
    : m_cause(cause), m_strFileName(lpszArchiveName) {}

BOOL CArchiveException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    // The same range check against the archive table, which is shorter: its 8 rows accept causes 0
    // to 7.
    int cause = (m_cause >= 0 && m_cause < static_cast<int>(std::size(kArchiveMessages)))
                    ? m_cause
                    : genericException;
    return CopyMessage(WithName(kArchiveMessages[cause], m_strFileName), lpszError, nMaxError,
                       pnHelpContext);
}

// ---- throwing
void AFXAPI AfxThrowMemoryException() {
    // Thrown without allocating, as memory may be what ran out.
    static CMemoryException memoryException(FALSE);
    // Each throw hands out the same object. It was built with FALSE, so a handler can call Delete
    // as usual and the next throw still finds it intact.
    throw &memoryException;
}

// Unlike the memory exception, this one and those below are made on the heap for each throw, and
// the handler that catches the pointer takes over the object.
void AFXAPI AfxThrowNotSupportedException() { throw new CNotSupportedException; }
void AFXAPI AfxThrowInvalidArgException() { throw new CInvalidArgException; }
void AFXAPI AfxThrowUserException() { throw new CUserException; }

// The cause and the number are stored as given and are not checked against each other. Callers
// with no system error behind the failure pass -1 as the number, as CFile::Seek does.
void AFXAPI AfxThrowFileException(int cause, LONG lOsError, LPCTSTR lpszFileName) {
    throw new CFileException(cause, lOsError, lpszFileName);
}

void AFXAPI AfxThrowArchiveException(int cause, LPCTSTR lpszArchiveName) {
    throw new CArchiveException(cause, lpszArchiveName);
}
