/*
 * Turns a Windows error code into an MFC exception and into readable text. ThrowSerialException
 * settles the code, traces it and throws; the catcher reads m_dwError or asks GetErrorMessage.
 */
#include "SerialException.h"

#include <Tracelor.h>
#include <windows.h>

#include <algorithm>

IMPLEMENT_DYNAMIC(CSerialException, CException)

namespace {

// The system's default language (neutral, system default sublanguage).
constexpr DWORD kSystemDefaultLanguage = 0x0800;

}  // namespace

CSerialException::CSerialException(DWORD error) : m_dwError(error) {}

CSerialException::~CSerialException() = default;

BOOL CSerialException::GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext) {
    if (pnHelpContext) *pnHelpContext = 0;
    if (!lpszError || nMaxError == 0) return FALSE;
    LPTSTR text = nullptr;
    // The system allocates the text itself, which is why the address of the pointer is passed and
    // LocalFree must follow.
    const DWORD length = ::FormatMessage(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM, nullptr, m_dwError,
        kSystemDefaultLanguage, reinterpret_cast<LPTSTR>(&text), 0, nullptr);
    if (length == 0 || !text) {
        lpszError[0] = 0;
        if (text) ::LocalFree(text);
        return FALSE;
    }
    // One place is kept for the terminator: a buffer of 10 gets at most 9 characters, and a cut
    // text still counts as success.
    const UINT copied = std::min<UINT>(length, nMaxError - 1);
    for (UINT i = 0; i < copied; ++i) lpszError[i] = text[i];
    lpszError[copied] = 0;
    ::LocalFree(text);
    return TRUE;
}

CString CSerialException::GetErrorMessage() {
    TCHAR buffer[4096];
    // The result can be ignored, since a failure leaves an empty text in the buffer.
    GetErrorMessage(buffer, 4096, nullptr);
    return CString(buffer);
}

void ThrowSerialException(DWORD error) {
    // Read before the trace, which may itself change the last error.
    if (error == 0) error = ::GetLastError();
    TracePrintfW("Basewerk", u"Warning: throwing CSerialException for error %d", int(error));
    throw new CSerialException(error);
}
