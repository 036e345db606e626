// Reads a stored mail file for a push: the header from its "From:" line to the
// line before "MIME-Version:", with the sender, the recipient and the envelope
// identifier; then the body from "MIME-Version:" to the end.
#pragma once

#include <afx.h>

#include <memory>

#include "EmlLexer.h"
#include "SMTPAddress.h"
#include "Strovel/StringA.h"

class CEmlParser {
public:
    class CExcept {
    public:
        explicit CExcept(DWORD dwError) : m_dwError(dwError) {}
        DWORD m_dwError;
    };

    // The largest mail file pushed: the whole mail is held in memory to be sent.
    static constexpr DWORD kMaxFileSize = 32 * 1024 * 1024;

    explicit CEmlParser(LPCSTR lpszPath);
    ~CEmlParser();
    CEmlParser(const CEmlParser&) = delete;
    CEmlParser& operator=(const CEmlParser&) = delete;

    BOOL ReadHeader(Strovel::CStringA& sHeader);
    BOOL ReadBody(Strovel::CStringA& sBody);

    const CSMTPAddress& GetFrom() const { return m_From; }
    const CSMTPAddress& GetTo() const { return m_To; }
    const Strovel::CStringA& GetEnvelopeId() const { return m_sEnvelopeId; }

private:
    // The line with a full stop more in front when it begins with one, so that
    // the server takes it as it is and never as the end mark.
    static Strovel::CStringA Stuffed(const Strovel::CStringA& sLine);
    static BOOL Address(const char* pszText, CSMTPAddress& address);

    CString m_strPath;
    HANDLE m_hFile;
    std::unique_ptr<CEmlLexer> m_pLexer;
    CSMTPAddress m_From;
    Strovel::CStringA m_sEnvelopeId;
    CSMTPAddress m_To;
};
