// The caller's power registration (PowRegister): the four callbacks and their
// user data, which the hidden window calls on suspend and resume. Its connection
// hooks keep the base's defaults.
#pragma once

#include "Nettrove.h"
#include "SystemConnection.h"

// The callbacks of one registration, copied out of the list while it is locked:
// the window calls a copy, so a registration that another thread removes
// meanwhile is never used after it is gone.
class CPowerCallbacks {
public:
    TROVIX_POW_QUERY_SUSPEND m_pOnQuerySuspend = nullptr;
    TROVIX_POW_QUERY_SUSPEND_FAILED m_pOnQuerySuspendFailed = nullptr;
    TROVIX_POW_SUSPEND m_pOnSuspend = nullptr;
    TROVIX_POW_RESUME_SUSPEND m_pOnResumeSuspend = nullptr;
    LPVOID m_pUserData = nullptr;

    // The query-suspend callback's answer; TRUE without one.
    BOOL OnQuerySuspend() const;
    // The Win32 code reaches the caller as its status.
    void OnQuerySuspendFailed(DWORD dwError) const;
    void OnSuspend() const;
    void OnResumeSuspend(DWORD dwError) const;
};

class CPowerSystemConnection : public CSystemConnection {
public:
    // Opens the connection; throws CConnection::CExcep when it cannot.
    CPowerSystemConnection(CConnectionList* pOwner, const CPowerCallbacks& callbacks);
    ~CPowerSystemConnection() override;

    CString GetName() const override { return "CPowerSystemConnection"; }

    const CPowerCallbacks& GetCallbacks() const { return m_Callbacks; }

private:
    CPowerCallbacks m_Callbacks;
};
