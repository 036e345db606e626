/*
 * Holds a mail's envelope (sender, identifier and three recipient lists) and speaks the SMTP
 * commands around the text that a derived class supplies. Recipients enter through AddRecipient,
 * singly or cut from a list, and every access picks its vector through List. To send, a derived
 * class calls SendEnvelope, passes header and body to SendText, then calls SendEndMark; each step
 * must return TRUE before the next makes sense. An unexpected reply to MAIL, DATA or the end mark
 * sets ERROR_BAD_COMMAND, and a line break in the envelope sets ERROR_INVALID_DATA.
 */
#include "SMTPMessage.h"

#include <cstring>
#include <string>

namespace {

// CR and LF belong to the set so that a recipient list folded over several lines still works:
// "a;\r\nb" yields the piece "\r\nb", which is trimmed to "b" before AddRecipient looks for line
// breaks.
const char kBlanks[] = " \t\r\n";

// A run of bytes as text: the string's own copy counts characters, and a
// double-byte code page has fewer characters than bytes.
std::string Bytes(const char* pszText, size_t nBytes) { return std::string(pszText, nBytes); }

}  // namespace

CSMTPMessage::CSMTPMessage() : m_sXMailer("CSMTPConnection v1.3") {}

CSMTPMessage::~CSMTPMessage() = default;

// Keeps the first 20 characters at most. Line breaks are not looked for here but in CheckEnvelope,
// just before the identifier goes into the MAIL command.
void CSMTPMessage::SetID(const CString& sID) {
    CString sFirst = sID.Left(20);
    m_sMessageID = Strovel::CStringA(static_cast<LPCTSTR>(sFirst));
}

CString CSMTPMessage::GetID() const { return CString(static_cast<const char*>(m_sMessageID)); }

// Null for a value outside the enum; the callers turn that into -1, a count of 0, an empty address
// or no action.
std::vector<CSMTPAddress>* CSMTPMessage::List(RECIPIENT_TYPE type) {
    switch (type) {
        case TO:
            return &m_ToRecipients;
        case CC:
            return &m_CCRecipients;
        case BCC:
            return &m_BCCRecipients;
    }
    return nullptr;
}

const std::vector<CSMTPAddress>* CSMTPMessage::List(RECIPIENT_TYPE type) const {
    // The cast is harmless because the other overload only picks a member's address and changes
    // nothing.
    return const_cast<CSMTPMessage*>(this)->List(type);
}

// Returns the new recipient's zero-based index, or -1. Duplicates are accepted. An unknown list
// leaves the last error as it was; only a line break sets it.
int CSMTPMessage::AddRecipient(const CSMTPAddress& recipient, RECIPIENT_TYPE type) {
    std::vector<CSMTPAddress>* list = List(type);
    if (list == nullptr) return -1;
    if (HasLineBreak(recipient.m_sEmailAddress) || HasLineBreak(recipient.m_sFriendlyName)) {
        SetLastError(ERROR_INVALID_DATA);
        return -1;
    }
    list->push_back(recipient);
    return static_cast<int>(list->size()) - 1;
}

// Cuts the list at commas and semicolons. The work is not undone on failure: recipients added
// before the bad piece stay in the list.
BOOL CSMTPMessage::AddMultipleRecipients(const Strovel::CStringA& sRecipients,
                                         RECIPIENT_TYPE type) {
    const char* pszList = sRecipients;
    size_t nLength = std::strlen(pszList);
    size_t nStart = 0;
    // The test is <= so that a start just behind a final separator still gives one empty piece.
    // For "a;b" (length 3) the starts are 0 and 2, and 4 ends the loop. An empty list gives one
    // empty piece and TRUE.
    while (nStart <= nLength) {
        size_t nEnd = nStart + std::strcspn(pszList + nStart, ",;");
        Strovel::CStringA sPiece(Bytes(pszList + nStart, nEnd - nStart).c_str());
        Strovel::CStringA sAddress;
        Strovel::CStringA sName;
        if (!GetEmailAddressAndFriendlyName(sPiece, sAddress, sName)) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        // Empty pieces are skipped rather than refused, so "a;;b" adds two recipients.
        if (!sAddress.IsEmpty() && AddRecipient(CSMTPAddress(sName, sAddress), type) < 0) {
            SetLastError(ERROR_INVALID_DATA);
            return FALSE;
        }
        nStart = nEnd + 1;
    }
    return TRUE;
}

void CSMTPMessage::RemoveRecipient(int nIndex, RECIPIENT_TYPE type) {
    std::vector<CSMTPAddress>* list = List(type);
    if (list == nullptr || nIndex < 0 || nIndex >= static_cast<int>(list->size())) return;
    // Later recipients move down by one, so indexes returned by AddRecipient before this no longer
    // hold for them.
    list->erase(list->begin() + nIndex);
}

// Hands out a copy; an index or list that does not exist gives a default-constructed address, not
// an error.
CSMTPAddress CSMTPMessage::GetRecipient(int nIndex, RECIPIENT_TYPE type) const {
    const std::vector<CSMTPAddress>* list = List(type);
    if (list == nullptr || nIndex < 0 || nIndex >= static_cast<int>(list->size()))
        return CSMTPAddress();
    return (*list)[nIndex];
}

int CSMTPMessage::GetNumberOfRecipients(RECIPIENT_TYPE type) const {
    const std::vector<CSMTPAddress>* list = List(type);
    return list ? static_cast<int>(list->size()) : 0;
}

// Splits "Ann <ann>" at the brackets: '<' is at 4 and '>' at 8, so the name takes 4 bytes, "Ann ",
// and the address 8 - 4 - 1 = 3 bytes, "ann". Text without '<' is all address and gets an empty
// name. On FALSE the outputs are untouched.
BOOL CSMTPMessage::GetEmailAddressAndFriendlyName(const Strovel::CStringA& sText,
                                                  Strovel::CStringA& sEmailAddress,
                                                  Strovel::CStringA& sFriendlyName) {
    const char* pszText = sText;
    const char* pszOpen = std::strchr(pszText, '<');
    if (pszOpen != nullptr) {
        const char* pszClose = std::strchr(pszText, '>');
        // The search for '>' starts at the beginning of the text, so "a> <b>" is refused as well
        // as a missing bracket.
        if (pszClose == nullptr || pszClose < pszOpen) return FALSE;
        sFriendlyName = Bytes(pszText, pszOpen - pszText).c_str();
        sEmailAddress = Bytes(pszOpen + 1, pszClose - pszOpen - 1).c_str();
    } else {
        sEmailAddress = sText;
        sFriendlyName.Empty();
    }
    sEmailAddress.TrimLeft(kBlanks);
    sEmailAddress.TrimRight(kBlanks);
    sFriendlyName.TrimLeft(kBlanks);
    sFriendlyName.TrimRight(kBlanks);
    return TRUE;
}

bool CSMTPMessage::HasLineBreak(const char* pszText) {
    return pszText != nullptr && std::strpbrk(pszText, "\r\n") != nullptr;
}

// Checks again at sending time, because SetFrom and SetID store their values unchecked and derived
// classes can fill the protected lists without AddRecipient.
BOOL CSMTPMessage::CheckEnvelope() const {
    bool bBroken = HasLineBreak(m_sMessageID) || HasLineBreak(m_From.m_sEmailAddress) ||
                   HasLineBreak(m_From.m_sFriendlyName);
    for (const std::vector<CSMTPAddress>* list :
         {&m_ToRecipients, &m_CCRecipients, &m_BCCRecipients}) {
        for (const CSMTPAddress& address : *list)
            bBroken = bBroken || HasLineBreak(address.m_sEmailAddress) ||
                      HasLineBreak(address.m_sFriendlyName);
    }
    if (bBroken) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return TRUE;
}

BOOL CSMTPMessage::SendText(CSMTPConnection& connection, const char* pszText, int nLength) {
    return connection.m_SMTP.Send(pszText, nLength);
}

BOOL CSMTPMessage::SendText(CSMTPConnection& connection, const Strovel::CStringA& sText) {
    const char* pszText = sText;
    // The length is taken up to the first zero byte; text that may contain one needs the overload
    // with an explicit length.
    return SendText(connection, pszText, static_cast<int>(std::strlen(pszText)));
}

BOOL CSMTPMessage::SendEnvelope(CSMTPConnection& connection) {
    // This comes before the first byte is sent, so a refused envelope leaves the SMTP session as
    // it was.
    if (!CheckEnvelope()) return FALSE;
    // What GetReadDuringSend returns afterwards then belongs to this mail and not to an earlier
    // one.
    connection.m_SMTP.RazReadDuringSend();
    Strovel::CStringA sBuf;
    sBuf.Format("MAIL FROM:<%s> ENVID=%s\r\n", static_cast<const char*>(m_From.m_sEmailAddress),
                static_cast<const char*>(m_sMessageID));
    if (!SendText(connection, sBuf)) return FALSE;
    if (!connection.ReadCommandResponse(250)) {
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    for (const std::vector<CSMTPAddress>* list :
         {&m_ToRecipients, &m_CCRecipients, &m_BCCRecipients}) {
        // Blind-copy recipients get a RCPT like the others. The loop variable is a copy, so the
        // stored list stays the same whatever the call does with its argument.
        for (CSMTPAddress recipient : *list) {
            // One failing recipient ends the transaction before DATA, so no text goes out for the
            // others either.
            if (!connection.SendRCPTForRecipient(recipient)) return FALSE;
        }
    }
    static const char kData[] = "DATA\r\n";
    // sizeof counts the terminating zero, which must not be sent: 7 - 1 = 6 bytes.
    if (!SendText(connection, kData, sizeof kData - 1)) return FALSE;
    // 354 is the server's go-ahead for the text; a 250 here would not do.
    if (!connection.ReadCommandResponse(354)) {
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    return TRUE;
}

BOOL CSMTPMessage::SendEndMark(CSMTPConnection& connection) {
    // The first CR LF ends the text's last line, so that the dot stands alone on its own line even
    // when the body has no final line break.
    static const char kEnd[] = "\r\n.\r\n";
    if (!SendText(connection, kEnd, sizeof kEnd - 1)) return FALSE;
    if (!connection.ReadCommandResponse(250)) {
        SetLastError(ERROR_BAD_COMMAND);
        return FALSE;
    }
    return TRUE;
}
