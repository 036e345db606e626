// The base of every connection object a caller holds through a handle: its
// owner list, open flag and link, and the hooks the power events reach.
#pragma once

#include <afx.h>

class CConnectionList;

class CConnection {
public:
    // What a connection constructor throws when its Open fails.
    class CExcep {
    public:
        explicit CExcep(DWORD dwError) : m_dwError(dwError) {}
        DWORD m_dwError;
    };

    // link null: a connection without a device ("<NoName>").
    CConnection(CConnectionList* pOwner, LPCSTR lpszLink = nullptr);
    virtual ~CConnection();
    CConnection(const CConnection&) = delete;
    CConnection& operator=(const CConnection&) = delete;

    virtual BOOL IsOpen() const;
    virtual CString GetName() const = 0;
    // 0, or the Win32 code that kept it from opening.
    virtual DWORD Open();
    virtual void Close();
    virtual void OnDeviceChange();
    virtual BOOL OnQuerySuspend();
    virtual DWORD OnQuerySuspendFailed();
    virtual void OnSuspend();
    virtual DWORD OnResumeSuspend();

    CConnectionList* GetOwner() const { return m_pOwner; }
    const CString& GetLink() const { return m_strLink; }

    // The open connections of the process.
    static LONG GetOpenCount();

protected:
    // Called on the first open of the process; a Win32 code, 0 to go on.
    static DWORD FirstOpen();
    // Called when the last open connection of the process closes.
    static void LastClose();

private:
    CConnectionList* m_pOwner;
    BOOL m_bOpen;
    CString m_strLink;
};

extern LPCSTR const kNoNameLink;
