// Nettrove's settings in the local machine's registry (read only): the search
// duration and the mail ports.
#pragma once

#include <afx.h>

class CRegistry {
public:
    // What GetSearchDuration throws: 1 when the key cannot be opened (with its
    // path), 2 when the value cannot be read (with its name).
    class CExcept {
    public:
        CExcept(DWORD dwCode, LPCSTR lpszName) : m_dwCode(dwCode), m_strName(lpszName) {}
        DWORD GetCode() const { return m_dwCode; }
        CString GetText() const;

    private:
        DWORD m_dwCode;
        CString m_strName;
    };

    // Seconds a synchronous search listens.
    static DWORD GetSearchDuration();
    // The local and remote mail ports, or the caller's default.
    static DWORD GetSMTPPort(DWORD dwDefault);
    static DWORD GetRemoteSMTPPort(DWORD dwDefault);

private:
    static DWORD GetProductValue(LPCSTR lpszValue, DWORD dwDefault);
};
