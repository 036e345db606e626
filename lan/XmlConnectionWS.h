// The HTTP connection HttpConnect makes: every request is one request object of
// the maker's HTTP library, to port 80 of the connection's link, built and
// deleted per call; only the two time-outs live between requests.
#pragma once

#include "Strovel/StringB.h"
#include "XmlConnection.h"

class CXmlConnectionWS : public CXmlConnection {
public:
    static constexpr DWORD kDefaultTimeout = 7000;
    static constexpr int kHttpPort = 80;

    // Opens the connection; throws CConnection::CExcep when it cannot.
    CXmlConnectionWS(CConnectionList* pOwner, LPCSTR lpszLink);
    ~CXmlConnectionWS() override;

    DWORD Open() override;

    DWORD SetSendTimeout(DWORD dwMilliseconds) override;
    DWORD GetSendTimeout(DWORD& dwMilliseconds) override;
    DWORD SetReceiveTimeout(DWORD dwMilliseconds) override;
    DWORD GetReceiveTimeout(DWORD& dwMilliseconds) override;
    DWORD Reset() override;
    // PUT and POST send the caller's buffer as the request body.
    TROVIX_STATUS OpenURL(int nVerb, LPCSTR lpszUrl, DWORD nBufferSize, LPVOID pBuffer,
                          CXmlData& xmlData) override;

    // The Win32 code of a raw answer's status line: 0 for 200.
    static DWORD ParseHTTP(const Strovel::CStringB& answer);
    // The bytes after the first blank line of a raw answer into body; FALSE, with
    // body unchanged, when it has none.
    static BOOL DetachDataFileFromHTTPFile(const Strovel::CStringB& answer,
                                           Strovel::CStringB& body);

private:
    DWORD m_dwReceiveTimeout;
    DWORD m_dwSendTimeout;
};
