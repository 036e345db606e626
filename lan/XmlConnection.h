// An HTTP connection to one device's web service: its two time-outs, a reset,
// and requests whose XML answers reach the caller's holder.
#pragma once

#include "LanDeviceConnection.h"
#include "Nettrove.h"

class CXmlConnection : public CLanDeviceConnection {
public:
    using CLanDeviceConnection::CLanDeviceConnection;

    CString GetName() const override { return "CXmlConnection"; }

    // Milliseconds; each answers a Win32 code.
    virtual DWORD SetSendTimeout(DWORD dwMilliseconds) = 0;
    virtual DWORD GetSendTimeout(DWORD& dwMilliseconds) = 0;
    virtual DWORD SetReceiveTimeout(DWORD dwMilliseconds) = 0;
    virtual DWORD GetReceiveTimeout(DWORD& dwMilliseconds) = 0;
    virtual DWORD Reset() = 0;
    // One request for lpszUrl with the interface's verb; the body of a
    // successful answer goes to xmlData.
    virtual TROVIX_STATUS OpenURL(int nVerb, LPCSTR lpszUrl, DWORD nBufferSize, LPVOID pBuffer,
                                  CXmlData& xmlData) = 0;
};
