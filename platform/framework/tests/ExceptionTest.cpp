// The framework's exceptions: thrown by pointer, caught as CException*, deleted
// with Delete, with their causes and messages.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <functional>

namespace {

// Copies the text GetErrorMessage writes into a CString, so the result outlives the exception.
// size may be smaller than the buffer to force truncation, but must not exceed the 256 characters
// that buffer holds. When result is given, it receives the BOOL that GetErrorMessage returned.
CString MessageOf(CException* e, UINT size = 256, BOOL* result = nullptr) {
    TCHAR buffer[256];
    // Starting at 99 makes the later check for 0 prove that GetErrorMessage wrote the help context
    // itself.
    UINT help = 99;
    BOOL ok = e->GetErrorMessage(buffer, size, &help);
    if (result) *result = ok;
    EXPECT_EQ(help, 0u);
    // buffer is never initialised here, so GetErrorMessage has to terminate it even when it
    // returns FALSE, as it does for CUserException.
    return CString(buffer);
}

}  // namespace

TEST(WIDTH_SUITE(Exceptions), ThrownByPointerAndCaughtAsCException) {
    struct Case {
        // Holds either a plain function or a lambda; the lambdas are there to bind the arguments
        // of the file and archive throwers.
        std::function<void()> thrower;
        CRuntimeClass* cls;
        // The expected return of GetErrorMessage. Only the user exception has no text of its own
        // and reports FALSE.
        bool hasMessage;
        const TCHAR* message;
    } cases[] = {
        {AfxThrowMemoryException, RUNTIME_CLASS(CMemoryException), true, _T("Out of memory.")},
        {AfxThrowNotSupportedException, RUNTIME_CLASS(CNotSupportedException), true,
         _T("An unsupported operation was attempted.")},
        {AfxThrowInvalidArgException, RUNTIME_CLASS(CInvalidArgException), true,
         _T("An invalid argument was encountered.")},
        {AfxThrowUserException, RUNTIME_CLASS(CUserException), false, _T("")},
        {[] { AfxThrowFileException(CFileException::fileNotFound, 2, _T("C:\\Data\\a.txt")); },
         RUNTIME_CLASS(CFileException), true, _T("C:\\Data\\a.txt was not found.")},
        {[] { AfxThrowFileException(CFileException::diskFull); }, RUNTIME_CLASS(CFileException),
         true, _T("Disk full while accessing an unnamed file.")},
        {[] { AfxThrowArchiveException(CArchiveException::badSchema, _T("job.dat")); },
         RUNTIME_CLASS(CArchiveException), true, _T("job.dat contains an incorrect schema.")},
        {[] { AfxThrowArchiveException(CArchiveException::endOfFile); },
         RUNTIME_CLASS(CArchiveException), true,
         _T("An attempt was made to access an unnamed file past its end.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls->m_lpszClassName);
        // Reset for each row, so a thrower that simply returns fails the check after the catch
        // instead of passing with nothing checked.
        bool caught = false;
        try {
            c.thrower();
        } catch (CException* e) {
            caught = true;
            EXPECT_TRUE(e->IsKindOf(c.cls));
            EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
            BOOL ok = FALSE;
            // This call also fills ok, so it has to run before the check on the next line.
            EXPECT_EQ(MessageOf(e, 256, &ok), c.message);
            EXPECT_EQ(ok != FALSE, c.hasMessage);
            EXPECT_EQ(e->ReportError(), 1);  // IDOK
            // The exception arrives as a pointer, so the handler that keeps it must release it. e
            // may not be used after this.
            e->Delete();
        }
        EXPECT_TRUE(caught);
    }
}

TEST(WIDTH_SUITE(Exceptions), MessageIsTruncatedToTheBuffer) {
    CFileException e(CFileException::accessDenied, 5, _T("x.txt"));
    // Delete would otherwise call delete on an object that lives on the stack.
    e.m_bAutoDelete = FALSE;
    // The size of 5 includes the terminator, so four characters of "Access to x.txt was denied."
    // remain.
    EXPECT_EQ(MessageOf(&e, 5), _T("Acce"));
    EXPECT_EQ(MessageOf(&e), _T("Access to x.txt was denied."));
    // A null buffer of size 0 is accepted and still reports that a message exists.
    EXPECT_TRUE(e.GetErrorMessage(nullptr, 0));
    e.Delete();  // not auto-deleted: a stack object stays
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
}

TEST(WIDTH_SUITE(Exceptions), MemoryExceptionIsStaticAndSurvivesDelete) {
    CException* first = nullptr;
    for (int i = 0; i < 2; ++i) {
        try {
            AfxThrowMemoryException();
        } catch (CMemoryException* e) {
            // Round 0 only stores the pointer; round 1 must catch the same address again, after
            // Delete was called on it in round 0.
            if (first) {
                EXPECT_EQ(e, first);
            }
            first = e;
            e->Delete();
        }
    }
}

TEST(WIDTH_SUITE(Exceptions), FileExceptionCausesFromOsErrors) {
    // These pin the numbers behind the enumerators, so inserting or reordering causes ahead of
    // them fails here.
    EXPECT_EQ(CFileException::none, 0);
    EXPECT_EQ(CFileException::endOfFile, 14);
    EXPECT_EQ(CArchiveException::badSchema, 7);
    struct {
        LONG error;
        int cause;
    } cases[] = {
        {ERROR_FILE_NOT_FOUND, CFileException::fileNotFound},
        {ERROR_PATH_NOT_FOUND, CFileException::badPath},
        {ERROR_TOO_MANY_OPEN_FILES, CFileException::tooManyOpenFiles},
        {ERROR_ACCESS_DENIED, CFileException::accessDenied},
        {ERROR_SHARING_VIOLATION, CFileException::sharingViolation},
        {ERROR_LOCK_VIOLATION, CFileException::lockViolation},
        {ERROR_HANDLE_EOF, CFileException::endOfFile},
        {ERROR_DISK_FULL, CFileException::diskFull},
        {ERROR_HANDLE_DISK_FULL, CFileException::diskFull},
        {ERROR_SEEK, CFileException::badSeek},
        {ERROR_NEGATIVE_SEEK, CFileException::badSeek},
        {ERROR_CRC, CFileException::hardIO},
        {ERROR_CURRENT_DIRECTORY, CFileException::removeCurrentDir},
        {ERROR_INVALID_NAME, CFileException::badPath},
        {ERROR_ALREADY_EXISTS, CFileException::accessDenied},
        {ERROR_NOT_SUPPORTED, CFileException::genericException},
        {123456, CFileException::genericException},
    };
    // Several Win32 errors share one cause, such as the two disk-full codes, so the cause alone
    // cannot be turned back into the error. An unknown code like 123456 gives genericException,
    // not none.
    for (const auto& c : cases) {
        EXPECT_EQ(CFileException::OsErrorToException(c.error), c.cause) << c.error;
    }
    EXPECT_EQ(CFileException::ErrnoToException(ENOENT), CFileException::fileNotFound);
    EXPECT_EQ(CFileException::ErrnoToException(ENOSPC), CFileException::diskFull);
}

TEST(WIDTH_SUITE(Exceptions), ThrowOsErrorCarriesErrorAndFileName) {
    CFileException::ThrowOsError(0, _T("ok.txt"));  // no error, no exception
    try {
        CFileException::ThrowOsError(ERROR_SHARING_VIOLATION, _T("C:\\Log.txt"));
        // Reached only if ThrowOsError returns; FAIL leaves the test at once.
        FAIL() << "no exception";
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::sharingViolation);
        EXPECT_EQ(e->m_lOsError, ERROR_SHARING_VIOLATION);
        EXPECT_EQ(e->m_strFileName, _T("C:\\Log.txt"));
        e->Delete();
    }
}

TEST(WIDTH_SUITE(Exceptions), CatchMacrosDeleteUnlessPassedOn) {
    int handled = 0;
    TRY { AfxThrowNotSupportedException(); }
    // Handlers are tried in order by class, so the CNotSupportedException passes this one and
    // reaches AND_CATCH.
    CATCH(CFileException, e) { FAIL() << "wrong handler " << e->m_cause; }
    AND_CATCH(CNotSupportedException, e) { ++handled; }  // deleted at the block's end
    END_CATCH

    try {
        TRY { AfxThrowFileException(CFileException::badPath); }
        CATCH_ALL(e) {
            ++handled;
            // Passes the same exception on, so the macros must leave it alive for the outer
            // handler, which reads m_cause and then deletes it.
            THROW_LAST();
        }
        END_CATCH_ALL
    } catch (CFileException* e) {
        EXPECT_EQ(e->m_cause, CFileException::badPath);
        ++handled;
        e->Delete();
    }
    // One from AND_CATCH, one from CATCH_ALL and one from the outer catch.
    EXPECT_EQ(handled, 3);
}
