/*
 * Builds one mail from stored fields and sends it piece by piece over an SMTP connection.
 * SendMessage first has CheckHeaderValues look for line breaks, then sends the envelope, the
 * header made by GetHeader, the text, the attachments if there are some, and the end mark; the
 * first step that fails ends the send with FALSE. The mail header is finished by constants that
 * SendMessage adds, so GetHeader's text is not complete on its own. A body with lines that may
 * start with "." has to come in through AddBody, since SendMessage sends the stored text
 * unchanged.
 */
#include "CustomMessage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Sent right after GetHeader's lines when there are attachments. Its closing empty line ends the
// mail header, so what follows belongs to the parts.
const char kBoundaryHeader[] =
    "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"#BOUNDARY#\";\r\n\r\n";
// Used in two places: as the header of the first part when there are attachments, and otherwise as
// the last lines of the mail's own header. In both cases its empty line separates header from
// text.
const char kTextPart[] =
    "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=iso-8859-1\r\n"
    "Content-Transfer-Encoding: 8bit\r\n\r\n";

void AddLine(Strovel::CStringA& sHeader, const char* pszName, const Strovel::CStringA& sValue) {
    sHeader += pszName;
    sHeader += sValue;
    sHeader += "\r\n";
}

// Commas go between addresses only, so two entries give "a,b". An empty list gives an empty text,
// and the line built from it still appears with its name alone.
Strovel::CStringA Join(const std::vector<CSMTPAddress>& list) {
    Strovel::CStringA sText;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) sText += ",";
        sText += list[i].GetRegularFormat();
    }
    return sText;
}

}  // namespace

CCustomMessage::CCustomMessage() : m_bAttachment(false) {}

CCustomMessage::~CCustomMessage() = default;

Strovel::CStringA CCustomMessage::DateText() {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    SYSTEMTIME now;
    GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone;
    // The answer tells which extra bias is in force now. In Central Europe in summer Bias is -60
    // and DaylightBias -60, so nBias becomes -120 and the text ends in "+0200".
    DWORD dwZone = GetTimeZoneInformation(&zone);
    LONG nBias = zone.Bias;
    if (dwZone == TIME_ZONE_ID_DAYLIGHT)
        nBias += zone.DaylightBias;
    else if (dwZone != TIME_ZONE_ID_INVALID)
        nBias += zone.StandardBias;
    // The bias is UTC minus local time: local time ahead of UTC has a negative one.
    char sign = nBias <= 0 ? '+' : '-';
    // The sign is taken off before dividing, so hours and minutes both come out non-negative: a
    // bias of -330 gives 330, then 5 and 30, printed as "+0530".
    int nOffset = static_cast<int>(nBias < 0 ? -nBias : nBias);
    char sDate[64];
    // The names come from fixed English tables, as a mail date must not follow the user's locale.
    // wMonth counts from 1, so January gives (1 + 11) % 12 = 0; the remainders keep both indexes
    // inside their tables.
    std::snprintf(sDate, sizeof sDate, "%s, %02u %s %04u %02u:%02u:%02u %c%02d%02d",
                  kDays[now.wDayOfWeek % 7], now.wDay, kMonths[(now.wMonth + 11) % 12], now.wYear,
                  now.wHour, now.wMinute, now.wSecond, sign, nOffset / 60, nOffset % 60);
    return Strovel::CStringA(sDate);
}

Strovel::CStringA CCustomMessage::GetHeader() {
    const bool bCc = !m_CCRecipients.empty();
    const bool bFax = m_sSubject == "fax";
    const bool bSms = m_sSubject == "sms";
    const bool bChargeur = m_sSubject == "chargeur";
    const bool bTelereleve = m_sSubject == "telereleve";
    // The four named subjects win over the type: a mail with subject "sms" and type "fax" still
    // gets the sms fields, because m_sType is looked at only when bOther is set.
    const bool bOther = !bFax && !bSms && !bChargeur && !bTelereleve;
    // Another subject without Cc recipients takes the fax form when the device's
    // type is "fax", with its Cc line left empty.
    const bool bFaxForm = bFax || (bOther && !bCc && m_sType == "fax");

    Strovel::CStringA sHeader;
    AddLine(sHeader, "From: ", m_From.GetRegularFormat());
    AddLine(sHeader, "To: ", Join(m_ToRecipients));
    // The second condition can hold only without Cc recipients, so it writes the empty Cc line.
    // Subject "fax" without Cc recipients writes no Cc line at all.
    if (bCc || (bOther && bFaxForm)) AddLine(sHeader, "Cc: ", Join(m_CCRecipients));
    AddLine(sHeader, "Subject: ", m_sSubject);
    AddLine(sHeader, "Date: ", DateText());
    AddLine(sHeader, "X-Mailer: ", m_sXMailer);
    AddLine(sHeader, "X-WexType: ", m_sType);
    if (bFaxForm) {
        AddLine(sHeader, "X-WexNumEmi: ", m_sNumEmi);
        AddLine(sHeader, "X-WexNomEmi: ", m_sNomEmi);
        AddLine(sHeader, "X-WexVitesse: ", m_sVitesse);
        AddLine(sHeader, "X-WexECM: ", m_sECM);
        AddLine(sHeader, "X-WexLigne: ", m_sLigne);
        AddLine(sHeader, "X-WexListeDif: ", m_sListeDif);
    } else if (bSms) {
        AddLine(sHeader, "X-WexNumEmi: ", m_sNumEmi);
    } else if (bChargeur) {
        AddLine(sHeader, "X-WexMode: ", m_sMode);
        AddLine(sHeader, "X-WexContraste: ", m_sContraste);
        AddLine(sHeader, "X-WexRectoverso: ", m_sRectoverso);
    } else if (bTelereleve) {
        AddLine(sHeader, "X-WexTlrID: ", m_sTlrID);
        AddLine(sHeader, "X-WexTlrDate: ", m_sTlrDate);
        AddLine(sHeader, "X-WexTlrValCompteur: ", m_sTlrValCompteur);
    }
    // A friendly name alone is not enough for this line; the address decides.
    if (!m_ReplyTo.m_sEmailAddress.IsEmpty())
        AddLine(sHeader, "Reply-To: ", m_ReplyTo.GetRegularFormat());
    // Each line ends in CR LF but no empty line follows, so the caller can still add header lines.
    return sHeader;
}

// The given text is dropped, as GetHeader builds the header from the fields on each call.
void CCustomMessage::SetHeader(const Strovel::CStringA& /*sHeader*/) {}

// The pointer is kept, not the object: it must be non-null and stay alive until it is removed or
// the last send is over. The returned index is the position in the list, so a third attachment
// gets 2.
int CCustomMessage::AddAttachment(CSMTPAttachment* pAttachment) {
    m_Attachments.push_back(pAttachment);
    return static_cast<int>(m_Attachments.size()) - 1;
}

// Takes the entry out without deleting the object. Later entries move down by one, so indexes kept
// from AddAttachment may no longer fit.
void CCustomMessage::RemoveAttachment(int nIndex) {
    if (nIndex < 0 || nIndex >= GetNumberOfAttachments()) return;
    m_Attachments.erase(m_Attachments.begin() + nIndex);
}

CSMTPAttachment* CCustomMessage::GetAttachment(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetNumberOfAttachments()) return nullptr;
    return m_Attachments[nIndex];
}

void CCustomMessage::SetKovelX(const Strovel::CStringA& sType, const Strovel::CStringA& sNumEmi,
                               const Strovel::CStringA& sNomEmi, const Strovel::CStringA& sECM,
                               unsigned char nVitesse, unsigned char nLigne,
                               const Strovel::CStringA& sContentType) {
    m_sType = sType;
    m_sNumEmi = sNumEmi;
    m_sNomEmi = sNomEmi;
    m_sECM = sECM;
    // Both numbers are kept as decimal text, ready for GetHeader; an unsigned char limits them to
    // "0" to "255".
    m_sVitesse.Format("%d", nVitesse);
    m_sLigne.Format("%d", nLigne);
    m_sContentType = sContentType;
}

// Replaces the stored body instead of adding to it. The text ".a\n.\nb" becomes "..a\n..\nb".
// Passing an already treated text through again would double the dots once more.
void CCustomMessage::AddBody(const Strovel::CStringA& sBody) {
    // The server takes a line's first "." away, and a line of one "." ends the
    // mail: every line, the first included, gets one more.
    const char* pszBody = sBody;
    Strovel::CStringA sStuffed;
    bool bLineStart = true;
    for (const char* p = pszBody; *p; ++p) {
        if (bLineStart && *p == '.') sStuffed += ".";
        // The added zero makes a one-character string of the current character, which += can take.
        const char sChar[2] = {*p, 0};
        sStuffed += sChar;
        // Only "\n" opens a new line, so CR LF counts once and a lone CR does not count.
        bLineStart = *p == '\n';
    }
    m_sBody = sStuffed;
}

// Each checked value ends up inside a single header line. A line break in it would end that line
// early and turn the rest into a header line of its own.
BOOL CCustomMessage::CheckHeaderValues() const {
    bool bBroken = HasLineBreak(m_sSubject) || HasLineBreak(m_sContentType) ||
                   HasLineBreak(m_ReplyTo.m_sEmailAddress) ||
                   HasLineBreak(m_ReplyTo.m_sFriendlyName);
    for (const Strovel::CStringA* value :
         {&m_sType, &m_sNumEmi, &m_sNomEmi, &m_sVitesse, &m_sECM, &m_sLigne, &m_sListeDif,
          &m_sContraste, &m_sRectoverso, &m_sMode, &m_sTlrID, &m_sTlrDate, &m_sTlrValCompteur})
        bBroken = bBroken || HasLineBreak(*value);
    // Both names are checked because SendMessage writes both into the part header, the file name
    // as "name" and the title as "filename".
    for (CSMTPAttachment* pAttachment : m_Attachments)
        bBroken = bBroken || HasLineBreak(pAttachment->GetFilenameA()) ||
                  HasLineBreak(pAttachment->GetTitle());
    if (bBroken) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    return TRUE;
}

BOOL CCustomMessage::SendMessage(CSMTPConnection& connection) {
    // Comes before the envelope, so a refused mail has sent nothing yet.
    if (!CheckHeaderValues()) return FALSE;
    if (!SendEnvelope(connection)) return FALSE;
    if (!SendText(connection, GetHeader())) return FALSE;
    const bool bParts = !m_Attachments.empty();
    Strovel::CStringA sBody;
    if (bParts) {
        // The size is passed without the array's closing zero, which must not go into the mail.
        if (!SendText(connection, kBoundaryHeader, sizeof kBoundaryHeader - 1)) return FALSE;
        sBody = "--#BOUNDARY#\r\n";
    }
    sBody += kTextPart;
    sBody += m_sBody;
    if (!SendText(connection, sBody)) return FALSE;
    for (CSMTPAttachment* pAttachment : m_Attachments) {
        // The leading line breaks end the previous part, as a boundary counts only at the start of
        // a line. The text is built anew for each attachment, while m_sContentType is the same for
        // all.
        Strovel::CStringA sPart("\r\n\r\n--#BOUNDARY#\r\nMIME-Version: 1.0\r\nContent-Type: ");
        sPart += m_sContentType;
        sPart += "; name=\"";
        sPart += pAttachment->GetFilenameA();
        sPart +=
            "\"\r\nContent-Transfer-Encoding: base64\r\n"
            "Content-Disposition: attachment; filename=\"";
        sPart += pAttachment->GetTitle();
        sPart += "\"\r\n\r\n";
        if (!SendText(connection, sPart)) return FALSE;
        // The buffer is sent as it is, so it must already hold base64. An attachment without data
        // still gets its part header, which leaves an empty part.
        if (pAttachment->GetEncodedBuffer() != nullptr && pAttachment->GetEncodedSize() > 0 &&
            !SendText(connection, pAttachment->GetEncodedBuffer(), pAttachment->GetEncodedSize()))
            return FALSE;
    }
    if (bParts) {
        // The two dashes after the boundary mark the end of the last part.
        static const char kClose[] = "\r\n--#BOUNDARY#--";
        if (!SendText(connection, kClose, sizeof kClose - 1)) return FALSE;
    }
    return SendEndMark(connection);
}
