// The failure of a serial-port operation: the system's error code. Thrown by
// pointer, as the framework's exceptions are; the catcher calls Delete.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CSerialException : public CException {
    DECLARE_DYNAMIC(CSerialException)

public:
    explicit CSerialException(DWORD error = 0);
    ~CSerialException() override;

    // The system's text for the error; an empty text and false when it has none.
    BOOL GetErrorMessage(LPTSTR lpszError, UINT nMaxError, PUINT pnHelpContext = nullptr) override;
    CString GetErrorMessage();

    DWORD m_dwError;
};

// Traces the error (0: the calling thread's last error) and throws it.
[[noreturn]] BASEWERK_API void ThrowSerialException(DWORD error = 0);
