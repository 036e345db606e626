// A device the library has found or reached: its link and the named fields of
// its answer. The device list owns those it holds. The statics are the UDP
// exchanges of discovery, reachability and the passive search.
#pragma once

#include <afx.h>
#include <afxsock.h>

#include <memory>
#include <utility>
#include <vector>

#include "DeviceMessages.h"

class CSMTPConnection;
class CSMTPMessage;

class CDevice {
public:
    // Sends a mail to a device's mail server on a connected SMTP connection: 0,
    // 170 for a device that says "421 saturation", 1235 for one that said QUIT,
    // else the failed step's code.
    static DWORD SendT37Message(CSMTPConnection& smtp, CSMTPMessage& message);

    explicit CDevice(LPCSTR lpszLink = "");
    virtual ~CDevice();
    CDevice(const CDevice&) = delete;
    CDevice& operator=(const CDevice&) = delete;

    const CString& GetLink() const { return m_strLink; }

    // Replaces the fields by the eight of the answer; 8 when they cannot be
    // allocated.
    DWORD SetInfo(const MESSAGE_QZHELLO& answer);
    // 0 with the index-th field; 18 past the last; 31 without fields.
    DWORD DevEnumInfo(UINT nIndex, CString& strName, CString& strValue) const;
    // The hello exchange on a socket of its own; on success the fields are the
    // answer's.
    DWORD IsReachable(BOOL& bReachable, LPCSTR lpszPcLink, DWORD dwTimeOutMs);

    static DWORD IsConnected(CAsyncSocket& socket, LPCSTR lpszLink, LPCSTR lpszPcLink,
                             DWORD dwTimeOutMs, BOOL& bReachable, MESSAGE_QZHELLO& answer);
    static DWORD SendBroadcastedDiscoverMessage(CAsyncSocket& socket, WORD wSearchParam);
    // One answer waiting on the non-blocking socket; sender: its four address
    // bytes, most significant first.
    static DWORD ReceiveDiscoverResponse(CAsyncSocket& socket, MESSAGE_QZHELLO& answer,
                                         BYTE sender[4]);
    static DWORD Search(CStringList& list);
    static DWORD GetPcLink(CString& strLink);

private:
    using CTree = std::vector<std::pair<CString, CString>>;

    CString m_strLink;
    std::unique_ptr<CTree> m_pInfo;
};

// "a.b.c.d" of four address bytes, most significant first.
CString DottedAddress(const BYTE address[4]);
