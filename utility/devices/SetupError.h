// The record of the installation step that failed: where (the step's name), the
// Win32 error or exit code, and the formatted description of the failing call.
// Filled by the failing step, read by the caller; a step that succeeds leaves it
// as it was.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class BASEWERK_API CSetupError {
public:
    CSetupError() = default;

    // The one routine every step fills the record with.
    template <class... Args>
    void Set(LPCTSTR context, DWORD code, LPCTSTR format, const Args&... args) {
        m_Context = context;
        m_Code = code;
        m_Message.Format(format, args...);
    }

    const CString& GetContext() const { return m_Context; }
    DWORD GetCode() const { return m_Code; }
    const CString& GetMessageText() const { return m_Message; }

private:
    CString m_Context;
    DWORD m_Code = 0;
    CString m_Message;
};
