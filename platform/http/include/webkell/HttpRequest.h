// Webkell, the device maker's HTTP request library: one request to a device's web
// service per object (GET, PUT or POST), carried out over a socket of its own
// within a send and a receive time-out, keeping the raw answer.
#pragma once

#include <afx.h>

#include "Strovel/StringB.h"

#define WEBKELL_API __attribute__((visibility("default")))

class WEBKELL_API CHttpRequest {
public:
    // Request kinds (verbType).
    enum { verbGet = 0, verbPut = 1, verbPost = 2 };

    // Error kinds left in m_dwError by a failed RequestFile. The kinds 2, 3, 5, 6, 7
    // and 8 are the caller's mistakes; the others come from the peer or the network.
    enum {
        errNone = 0,
        errSocket = 1,           // no socket could be made
        errVerb = 2,             // verbType is not one of the kinds
        errHost = 3,             // the host is empty or has no IPv4 address
        errConnect = 4,          // the peer refused or could not be reached
        errUrl = 5,              // the URL is empty or holds blanks or control bytes
        errPort = 6,             // the port is outside 1 to 65535
        errTimeoutValue = 7,     // a time-out of 0: every request must end
        errBody = 8,             // a body on a GET, or a null body of non-zero size
        errSendTimeout = 9,      // connecting and sending took longer than m_dwSendTimeout
        errReceiveTimeout = 10,  // the answer took longer than m_dwReceiveTimeout
        errSend = 11,            // the peer stopped taking the request
        errReceive = 12,         // no answer, a reset, or fewer body bytes than announced
        errAnswerTooLarge = 13,  // the answer grew past kMaxAnswerSize
    };

    // An answer is untrusted: a peer that sends for ever is cut off here.
    static constexpr DWORD kMaxAnswerSize = 16 * 1024 * 1024;
    static constexpr DWORD kDefaultTimeout = 7000;

    CHttpRequest(int verbType, const CStringA& host, int port);
    CHttpRequest(const CHttpRequest&) = delete;
    CHttpRequest& operator=(const CHttpRequest&) = delete;
    ~CHttpRequest();

    // The body a PUT or POST sends (copied). A GET takes none.
    void SetBody(const BYTE* pData, DWORD nSize);

    // Sends the request for url (a path on the host) and reads the whole answer.
    // False with m_dwError set when it could not; the answer is then empty.
    bool RequestFile(const CStringA& url);

    // The answer as received: status line, header lines, blank line and body. It
    // lives as long as the request, until the next RequestFile.
    const Strovel::CStringB& GetAnswer() const;

    // Milliseconds. Receiving covers the whole answer after the request is sent;
    // sending covers connecting and sending the request with its body.
    DWORD m_dwReceiveTimeout = kDefaultTimeout;
    DWORD m_dwSendTimeout = kDefaultTimeout;
    DWORD m_dwError = errNone;

private:
    int m_verbType;
    CStringA m_host;
    int m_port;
    bool m_bodyInvalid = false;
    Strovel::CStringB m_body;
    Strovel::CStringB m_answer;
};
