// A library that catches the framework's exceptions by pointer, as the suite's
// libraries do: it holds type records of its own for the pointer types it catches
// (and, with the undefined-behaviour sanitizer, for the types of its functions).
// The test loads it by name into a program that has not loaded the framework
// before, so that the framework comes in with it.
#include <afx.h>

#include <functional>

#define FWTEST_API __attribute__((visibility("default")))

namespace {

// Whether throwing gives an exception that a catch of Caught* takes.
template <class Caught>
bool CaughtAs(const std::function<void()>& throwing) {
    try {
        throwing();
    } catch (Caught* e) {
        e->Delete();
        return true;
    } catch (...) {
    }
    return false;
}

}  // namespace

// The framework's exceptions, thrown by the framework, are caught here by their own
// types and as CException*; and ones thrown here are caught as well. The export
// switches to the library's module state, as the suite's libraries' exports do.
extern "C" FWTEST_API BOOL FwTestCatchFrameworkExceptions() {
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CaughtAs<CFileException>([] { AfxThrowFileException(CFileException::badPath); }) &&
           CaughtAs<CArchiveException>(
               [] { AfxThrowArchiveException(CArchiveException::badIndex); }) &&
           CaughtAs<CMemoryException>([] { AfxThrowMemoryException(); }) &&
           CaughtAs<CResourceException>([] { AfxThrowResourceException(); }) &&
           CaughtAs<CException>([] { AfxThrowFileException(CFileException::diskFull); }) &&
           CaughtAs<CFileException>([] { throw new CFileException(CFileException::diskFull); }) &&
           CaughtAs<CException>([] { throw new CArchiveException(CArchiveException::badClass); });
}
