// The framework's exceptions. They are thrown by pointer and caught as
//     catch (CException* e) { ...; e->Delete(); }
// Delete frees an exception made on the heap and leaves the framework's static
// ones (the memory exception) alone.
#pragma once

#include "framework/AfxDef.h"
#include "framework/Object.h"
#include "framework/String.h"

class AFX_API CException : public CObject {
    DECLARE_DYNAMIC(CException)
public:
    explicit CException(BOOL bAutoDelete = TRUE);
    ~CException() override;

    void Delete();
    // The message, truncated to nMaxError - 1 characters and terminated; FALSE
    // (and an empty text) when the exception has none. The help context is 0.
    virtual BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr);
    // No message box here: the answer is IDOK (1). nType is a MessageBox style
    // (MB_OK is 0).
    virtual int ReportError(UINT nType = 0, UINT nMessageID = 0);

protected:
    // Writes a message for GetErrorMessage.
    static BOOL CopyMessage(const CString& message, LPTSTR lpszError, UINT nMaxError,
                            PUINT pnHelpContext);

public:
    BOOL m_bAutoDelete;
};

// An exception with a fixed message.
class AFX_API CSimpleException : public CException {
    DECLARE_DYNAMIC(CSimpleException)
public:
    explicit CSimpleException(BOOL bAutoDelete = TRUE) : CException(bAutoDelete) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

protected:
    virtual CString Message() const = 0;
};

class AFX_API CMemoryException : public CSimpleException {
    DECLARE_DYNAMIC(CMemoryException)
public:
    explicit CMemoryException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

protected:
    CString Message() const override;
};

class AFX_API CNotSupportedException : public CSimpleException {
    DECLARE_DYNAMIC(CNotSupportedException)
public:
    explicit CNotSupportedException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

protected:
    CString Message() const override;
};

class AFX_API CInvalidArgException : public CSimpleException {
    DECLARE_DYNAMIC(CInvalidArgException)
public:
    explicit CInvalidArgException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}

protected:
    CString Message() const override;
};

// An operation the user stopped; it carries no message.
class AFX_API CUserException : public CSimpleException {
    DECLARE_DYNAMIC(CUserException)
public:
    explicit CUserException(BOOL bAutoDelete = TRUE) : CSimpleException(bAutoDelete) {}
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

protected:
    CString Message() const override;
};

class AFX_API CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        genericException,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile
    };

    explicit CFileException(int cause = none, LONG lOsError = -1,
                            LPCTSTR lpszArchiveName = nullptr);

    // The cause for a Win32 error code (GetLastError), genericException for one
    // with no better match.
    static int PASCAL OsErrorToException(LONG lOsError);
    // The cause for a C run-time errno value.
    static int PASCAL ErrnoToException(int nErrno);
    static void PASCAL ThrowOsError(LONG lOsError, LPCTSTR lpszFileName = nullptr);
    static void PASCAL ThrowErrno(int nErrno, LPCTSTR lpszFileName = nullptr);

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

    int m_cause;
    LONG m_lOsError;
    CString m_strFileName;
};

class AFX_API CArchiveException : public CException {
    DECLARE_DYNAMIC(CArchiveException)
public:
    enum { none, genericException, readOnly, endOfFile, writeOnly, badIndex, badClass, badSchema };

    explicit CArchiveException(int cause = none, LPCTSTR lpszArchiveName = nullptr);

    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;

    int m_cause;
    CString m_strFileName;
};

[[noreturn]] AFX_API void AFXAPI AfxThrowMemoryException();
[[noreturn]] AFX_API void AFXAPI AfxThrowNotSupportedException();
[[noreturn]] AFX_API void AFXAPI AfxThrowInvalidArgException();
[[noreturn]] AFX_API void AFXAPI AfxThrowUserException();
[[noreturn]] AFX_API void AFXAPI AfxThrowFileException(int cause, LONG lOsError = -1,
                                                       LPCTSTR lpszFileName = nullptr);
[[noreturn]] AFX_API void AFXAPI AfxThrowArchiveException(int cause,
                                                          LPCTSTR lpszArchiveName = nullptr);

// The framework's exception macros over C++ exceptions. As in the framework, the
// exception caught by CATCH is deleted at the end of its block unless THROW_LAST
// passes it on; code that uses plain catch calls Delete itself.
class AfxExceptionDeleter {
public:
    explicit AfxExceptionDeleter(CException* e) : m_e(e) {}
    ~AfxExceptionDeleter() {
        if (m_e) m_e->Delete();
    }
    AfxExceptionDeleter(const AfxExceptionDeleter&) = delete;
    AfxExceptionDeleter& operator=(const AfxExceptionDeleter&) = delete;
    void Release() { m_e = nullptr; }

private:
    CException* m_e;
};

#define TRY try {
#define CATCH(class_name, e) \
    }                        \
    catch (class_name * e) { \
        AfxExceptionDeleter _afxExceptionDeleter(e);
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL }
#define END_TRY                  \
    }                            \
    catch (CException * _afxE) { \
        _afxE->Delete();         \
    }
#define THROW(e) throw e
#define THROW_LAST()                    \
    do {                                \
        _afxExceptionDeleter.Release(); \
        throw;                          \
    } while (0)
