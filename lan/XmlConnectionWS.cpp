/*
 * Performs one HTTP exchange per call and reduces its outcome to a status. The verb picks the
 * request kind, the stored time-outs are copied into a new request, and the raw answer is checked
 * for its HTTP status before its body is copied to the caller's holder. Request errors and HTTP
 * errors both become Win32 codes first and then pass through the shared status map. The
 * constructor opens the connection or throws, and the destructor closes it.
 */
#include "XmlConnectionWS.h"

#include <memory>
#include <new>
#include <string_view>

#include "HttpVerb.h"
#include "Trace.h"
#include "TrovixStatus.h"
#include "webkell/HttpRequest.h"

namespace {

// Sorts the request's error kinds into two codes. ERROR_GEN_FAILURE has no row in the status map,
// so OpenURL reports those kinds as TROVIX_UNSUCCESSFUL.
DWORD RequestFailure(DWORD dwErrorKind) {
    switch (dwErrorKind) {
        case CHttpRequest::errVerb:
        case CHttpRequest::errHost:
        case CHttpRequest::errUrl:
        case CHttpRequest::errPort:
        case CHttpRequest::errTimeoutValue:
        case CHttpRequest::errBody:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_GEN_FAILURE;
    }
}

// A view, not a copy: it is valid while the string lives and stays unchanged.
std::string_view Bytes(const Strovel::CStringB& bytes) {
    return std::string_view(reinterpret_cast<const char*>(static_cast<const unsigned char*>(bytes)),
                            bytes.StrLen());
}

}  // namespace

CXmlConnectionWS::CXmlConnectionWS(CConnectionList* pOwner, LPCSTR lpszLink)
    : CXmlConnection(pOwner, lpszLink),
      m_dwReceiveTimeout(kDefaultTimeout),
      m_dwSendTimeout(kDefaultTimeout) {
    // During construction the call reaches this class's Open(), even if a derived class overrides
    // it.
    const DWORD dwError = Open();
    if (dwError != 0) {
        NettroveTrace("CXmlConnectionWS::CXmlConnection() : Unable to open HTTP connection : %d\n",
                      static_cast<int>(dwError));
        // When a constructor throws, this class's destructor does not run, so the closing must be
        // done here.
        Close();
        throw CExcep(dwError);
    }
}

CXmlConnectionWS::~CXmlConnectionWS() { Close(); }

DWORD CXmlConnectionWS::Open() {
    const DWORD dwError = CXmlConnection::Open();
    if (dwError != 0)
        NettroveTrace(
            "CXmlConnectionMFC::Open() : CLanDeviceConnection::Open() failed. GetLastError() = "
            "%d\n",
            static_cast<int>(dwError));
    return dwError;
}

DWORD CXmlConnectionWS::SetSendTimeout(DWORD dwMilliseconds) {
    // Just stored, with no range check; the next OpenURL copies the value into its request.
    m_dwSendTimeout = dwMilliseconds;
    return 0;
}

DWORD CXmlConnectionWS::GetSendTimeout(DWORD& dwMilliseconds) {
    dwMilliseconds = m_dwSendTimeout;
    return 0;
}

DWORD CXmlConnectionWS::SetReceiveTimeout(DWORD dwMilliseconds) {
    m_dwReceiveTimeout = dwMilliseconds;
    return 0;
}

DWORD CXmlConnectionWS::GetReceiveTimeout(DWORD& dwMilliseconds) {
    dwMilliseconds = m_dwReceiveTimeout;
    return 0;
}

// No request outlives its call, so there is nothing to reset; the time-outs keep their values.
DWORD CXmlConnectionWS::Reset() { return 0; }

TROVIX_STATUS CXmlConnectionWS::OpenURL(int nVerb, LPCSTR lpszUrl, DWORD nBufferSize,
                                        LPVOID pBuffer, CXmlData& xmlData) {
    const CHttpVerb* pVerb = FindHttpVerb(nVerb);
    if (!pVerb) {
        NettroveTrace("CXmlConnectionWS::OpenURL() : Unmatched TROVIX verb %d\n", nVerb);
        return TROVIX_INVALID_PARAMETER;
    }
    const int nKind = pVerb->m_nRequestKind;
    // A verb can be in the table and still have no request kind; both cases are refused before
    // anything is sent.
    if (nKind == CHttpVerb::kNoRequestKind) {
        NettroveTrace("CXmlConnectionWS::OpenURL() : No WS match for TROVIX verb %d\n", nVerb);
        return TROVIX_INVALID_PARAMETER;
    }

    // The request is made per call and holds no resource between calls; its
    // answer is read where it lies, since it may be megabytes.
    std::unique_ptr<CHttpRequest> request(new (std::nothrow)
                                              CHttpRequest(nKind, CStringA(GetLink()), kHttpPort));
    // The nothrow form of new gives null when the object's memory cannot be had, which becomes a
    // status instead of an exception.
    if (!request) {
        NettroveTrace("CXmlConnectionWS::OpenURL() : Unable to allocate CHttpRequest object\n");
        return TROVIX_INSUFFICIENT_RESOURCES;
    }
    request->m_dwReceiveTimeout = m_dwReceiveTimeout;
    request->m_dwSendTimeout = m_dwSendTimeout;
    // The device gets what the caller gave: a request that reports success
    // must have carried its body.
    if (nKind != CHttpRequest::verbGet)
        request->SetBody(static_cast<const BYTE*>(pBuffer), nBufferSize);
    if (!request->RequestFile(CStringA(lpszUrl ? lpszUrl : "")))
        return TrovixStatusFromWin32(RequestFailure(request->m_dwError));
    // The reference points into the request, which lives until this method returns; the request
    // must not be released before the body is copied.
    const Strovel::CStringB& answer = request->GetAnswer();

    // The status is judged before the body is touched, so an HTTP error leaves xmlData as the
    // caller passed it.
    DWORD dwError = ParseHTTP(answer);
    if (dwError != 0) {
        NettroveTrace("CXmlConnectionWS::OpenURL() : ParseHTTP() failed. GetLastError() = %d\n",
                      static_cast<int>(dwError));
        return TrovixStatusFromWin32(dwError);
    }

    if (!DetachDataFileFromHTTPFile(answer, xmlData.m_Data)) {
        NettroveTrace("CXmlConnectionWS::ReadHttpResponse() : ExtractXmlFromHTTP() failed\n");
        return TROVIX_UNSUCCESSFUL;
    }
    return TROVIX_SUCCESS;
}

// In "HTTP/1.1 404 Not Found" the first space is at offset 8, the digits from 9 on give 404, and
// the answer is ERROR_FILE_NOT_FOUND, which OpenURL maps to TROVIX_FILE_NOT_FOUND.
DWORD CXmlConnectionWS::ParseHTTP(const Strovel::CStringB& answer) {
    const std::string_view text = Bytes(answer);
    if (text.find("HTTP") == std::string_view::npos) {
        NettroveTrace("CXmlConnectionWS::ParseHTTP() : Unable to found HTTP tag\n");
        return ERROR_GEN_FAILURE;
    }
    size_t pos = text.find(' ');
    if (pos == std::string_view::npos) {
        NettroveTrace("CXmlConnectionWS::ParseHTTP() : Unable to found space after HTTP tag\n");
        return ERROR_GEN_FAILURE;
    }
    ++pos;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    // Digits past the fourth cannot make a status of the table: stop counting
    // there, so that a long run of digits cannot overflow.
    DWORD status = 0;
    // "20000" stops counting at 2000 and lands in the default case, as does a line without digits,
    // whose status stays 0.
    for (int digits = 0; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos)
        if (++digits <= 4) status = status * 10 + static_cast<DWORD>(text[pos] - '0');
    switch (status) {
        case 200:
            return 0;
        case 400:
            NettroveTrace("CQzHTTP::ParseHTTP() : HTTP_STATUS_BAD_REQUEST\n");
            return ERROR_INVALID_PARAMETER;
        case 404:
            NettroveTrace("CXmlConnectionWS::ParseHTTP() : HTTP_STATUS_NOT_FOUND\n");
            return ERROR_FILE_NOT_FOUND;
        case 408:
            NettroveTrace("CXmlConnectionWS::ParseHTTP() : HTTP_STATUS_REQUEST_TIMEOUT\n");
            return ERROR_TIMEOUT;
        case 503:
            NettroveTrace("CXmlConnectionWS::ParseHTTP() : HTTP_STATUS_SERVICE_UNAVAIL\n");
            return ERROR_BUSY;
        default:
            NettroveTrace("CXmlConnectionWS::ParseHTTP() : HTTP error code = %d\n",
                          static_cast<int>(status));
            return ERROR_GEN_FAILURE;
    }
}

BOOL CXmlConnectionWS::DetachDataFileFromHTTPFile(const Strovel::CStringB& answer,
                                                  Strovel::CStringB& body) {
    const std::string_view text = Bytes(answer);
    // The first blank line ends the headers; later ones belong to the body.
    const size_t blank = text.find("\r\n\r\n");
    if (blank == std::string_view::npos) {
        NettroveTrace(
            "CXmlConnectionWS::DetachDataFileFromHTTPFile() : Unable to found new line\n");
        return FALSE;
    }
    // Skips the four bytes of the two line ends. When nothing follows them, start equals the size
    // and the body is copied with length 0, which still counts as success.
    const size_t start = blank + 4;
    body.Copy(reinterpret_cast<const BYTE*>(text.data()) + start,
              static_cast<DWORD>(text.size() - start));
    return TRUE;
}
