/*
 * Reads a stored mail and splits it into a header and a body text ready for the SMTP DATA phase,
 * picking up sender, recipient and envelope identifier on the way. ReadHeader must succeed before
 * ReadBody is called, because both draw on the same lexer and the body begins with the line on
 * which the header stopped. Lines are joined again with CR LF, whatever line ends the file had.
 */
#include "EmlParser.h"

#include <windows.h>

#include <cstring>
#include <new>

#include "SMTPMessage.h"
#include "Trace.h"

namespace {

const char kFrom[] = "From:";
const char kTo[] = "To:";
const char kMimeVersion[] = "MIME-Version:";

}  // namespace

// The destructor does not run when a constructor throws, so each failure after the open closes the
// file itself.
CEmlParser::CEmlParser(LPCSTR lpszPath) : m_strPath(lpszPath) {
    m_hFile = CreateFileA(lpszPath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr);
    if (m_hFile == INVALID_HANDLE_VALUE) {
        const DWORD dwError = GetLastError();
        NettroveTrace("CEmlParser::CEmlParser(\"%s\") : Open() failed. GetLastError() = %d\n",
                      lpszPath, static_cast<int>(dwError));
        throw CExcept(dwError != 0 ? dwError : ERROR_OPEN_FAILED);
    }
    const DWORD dwSize = GetFileSize(m_hFile, nullptr);
    if (dwSize == INVALID_FILE_SIZE || dwSize > kMaxFileSize) {
        CloseHandle(m_hFile);
        throw CExcept(ERROR_FILE_TOO_LARGE);
    }
    try {
        m_pLexer.reset(new (std::nothrow) CEmlLexer(m_hFile));
    } catch (const CEmlLexer::CExcept& e) {
        CloseHandle(m_hFile);
        throw CExcept(e.m_dwError);
    }
    if (!m_pLexer) {
        CloseHandle(m_hFile);
        throw CExcept(ERROR_NOT_ENOUGH_MEMORY);
    }
}

CEmlParser::~CEmlParser() {
    // The lexer works on this handle without owning it, so it goes first.
    m_pLexer.reset();
    CloseHandle(m_hFile);
}

// In SMTP a line holding a single dot ends the data, so a line that begins with a dot gets one
// more, which the receiver takes off: "." becomes ".." and ".x" becomes "..x".
Strovel::CStringA CEmlParser::Stuffed(const Strovel::CStringA& sLine) {
    if (sLine.IsEmpty() || static_cast<const char*>(sLine)[0] != '.') return sLine;
    return Strovel::CStringA(".") + sLine;
}

BOOL CEmlParser::Address(const char* pszText, CSMTPAddress& address) {
    Strovel::CStringA sAddress, sName;
    if (!CSMTPMessage::GetEmailAddressAndFriendlyName(Strovel::CStringA(pszText), sAddress, sName))
        return FALSE;
    address = CSMTPAddress(sName, sAddress);
    return TRUE;
}

// Looks for "From:", "To:" and "MIME-Version:" in that order. Lines before "From:" are dropped;
// those after it are kept in sHeader.
BOOL CEmlParser::ReadHeader(Strovel::CStringA& sHeader) {
    const char* from = nullptr;
    while (m_pLexer->ReadLine()) {
        from = std::strstr(m_pLexer->GetLine(), kFrom);
        if (from) break;
    }
    if (!from) {
        NettroveTrace("CEmlParser::ReadHeader() : Unable to found \"%s\" header\n", kFrom);
        return FALSE;
    }
    // This points into the lexer's current line, so it must be used before the next ReadLine.
    const char* text = from + sizeof kFrom - 1;
    if (!Address(text, m_From)) {
        NettroveTrace("CEmlParser::ReadHeader() : Unable to read the sender in \"%s\"\n", text);
        return FALSE;
    }
    m_sEnvelopeId.Empty();
    // The identifier sits on the sender's own line and runs from the equals sign to the end:
    // "ENVID=42" gives "42". Without it the mail is still accepted, with an empty identifier.
    const char* envid = std::strstr(text, "ENVID");
    const char* equals = envid ? std::strchr(envid, '=') : nullptr;
    if (equals)
        m_sEnvelopeId = equals + 1;
    else
        NettroveTrace("CEmlParser::ReadHeader() : Warning : no envelope identifier\n");
    sHeader = Stuffed(m_pLexer->GetLine());

    bool bTo = false;
    // bTo is tested first, so no line is read and lost once the recipient is found.
    while (!bTo && m_pLexer->ReadLine()) {
        sHeader += "\r\n";
        sHeader += Stuffed(m_pLexer->GetLine());
        const char* to = std::strstr(m_pLexer->GetLine(), kTo);
        if (!to) continue;
        bTo = true;
        if (!Address(to + sizeof kTo - 1, m_To)) {
            NettroveTrace("CEmlParser::ReadHeader() : Unable to read the recipient in \"%s\"\n",
                          to + sizeof kTo - 1);
            return FALSE;
        }
    }
    if (!bTo) {
        NettroveTrace("CEmlParser::ReadHeader() : Unable to found \"%s\" header\n", kTo);
        return FALSE;
    }
    while (m_pLexer->ReadLine()) {
        if (std::strstr(m_pLexer->GetLine(), kMimeVersion)) {
            // Only the line break is added; the line itself stays in the lexer for ReadBody.
            // Header and body sent one after the other thus give the text without a gap or a
            // repeated line.
            sHeader += "\r\n";
            return TRUE;
        }
        sHeader += "\r\n";
        sHeader += Stuffed(m_pLexer->GetLine());
    }
    NettroveTrace("CEmlParser::ReadHeader() : Unable to found \"%s\" header\n", kMimeVersion);
    return FALSE;
}

BOOL CEmlParser::ReadBody(Strovel::CStringA& sBody) {
    // The lexer still holds the "MIME-Version:" line that ended the header.
    sBody = Stuffed(m_pLexer->GetLine());
    // The break goes before each further line, so the body ends without one.
    while (m_pLexer->ReadLine()) {
        sBody += "\r\n";
        sBody += Stuffed(m_pLexer->GetLine());
    }
    return TRUE;
}
