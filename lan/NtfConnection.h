// A caller's registration for the reports one device mails to the PC: its
// event is set for each mail of that device. The registrations of the process
// share one local mail server, which runs while any of them is open.
#pragma once

#include "LanDeviceConnection.h"

class CPostmoor;

class CNtfConnection : public CLanDeviceConnection {
public:
    CNtfConnection(CConnectionList* pOwner, LPCSTR lpszDeviceIp, HANDLE hEvent);

    CString GetName() const override { return "CNtfConnection"; }
    // The local mail port used when none is configured.
    virtual DWORD GetDefaultSMTPPort() const { return 26; }
    // A mail of this device has been stored.
    virtual void OnReceive();

protected:
    HANDLE m_hEvent;  // the caller's, not owned
};

class CNtfConnection2 : public CNtfConnection {
public:
    // Throws CConnection::CExcep when the mail server cannot be had.
    CNtfConnection2(CConnectionList* pOwner, LPCSTR lpszDeviceIp, HANDLE hEvent);
    ~CNtfConnection2() override;

    DWORD Open() override;
    void Close() override;
    void OnReceive() override;
    // Index 0: "Address", 1: "Port" of the mail server; 18 past them.
    DWORD EnumInfo(UINT nIndex, CString& strName, CString& strValue) const;

    // The library's own folder, ending with a backslash: where mails are stored.
    const CString& GetMailFolder() const { return m_strMailFolder; }

    // The server's receipt callback; the context is the connection list.
    static void OnSmtpReceive(const char* pszFileName, void* pContext);
    // Waits until no receipt callback runs in the library, so that the list
    // and the code it runs may go. Called with no list lock held.
    static void WaitForReceipts();
    // The server shared by the open registrations, or null.
    static const CPostmoor* GetServer();

private:
    static DWORD OpenFirstNtfConnection(LPCSTR lpszMailFolder, CConnectionList* pOwner);
    static void CloseLastNtfConnection();

    CString m_strMailFolder;
};
