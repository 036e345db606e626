// The asynchronous search (DevStartAsyncSearch): a datagram socket and the finder
// thread that broadcasts on it and reports each device that answers.
#pragma once

#include <afxsock.h>

#include <memory>

#include "DeviceFinderThread.h"
#include "DeviceMessages.h"
#include "DevicesList.h"
#include "LanDeviceConnection.h"
#include "Nettrove.h"

class CDevConnection : public CLanDeviceConnection {
public:
    // Opens the search; throws CConnection::CExcep when it cannot.
    CDevConnection(CConnectionList* pOwner, CDevicesList* pDevices,
                   TROVIX_DEV_FOUND_CALLBACK pOnFound, LPVOID pUserData, WORD wSearchParam);
    ~CDevConnection() override;

    CString GetName() const override { return "CDevConnection"; }
    DWORD Open() override;
    void Close() override;

    // An answer from sender (four address bytes, most significant first), on the
    // finder thread.
    void OnFound(const MESSAGE_QZHELLO& answer, const BYTE sender[4]);

private:
    CDevicesList* m_pDevices;
    std::unique_ptr<CDeviceFinderThread> m_pThread;
    CAsyncSocket m_Socket;
    DWORD m_dwTimeSpanMs = 5000;
    WORD m_wSearchParam;
    TROVIX_DEV_FOUND_CALLBACK m_pOnFound;
    LPVOID m_pUserData;
};
