// The abstract mail: sender, recipient lists, identifier and mailer name. A
// concrete message builds its header and body and sends itself through the
// transaction helpers below.
#pragma once

#include <afx.h>

#include <vector>

#include <Strovel/StringA.h>

#include "SMTPAddress.h"
#include "SMTPApi.h"
#include "SMTPAttachment.h"
#include "SMTPConnection.h"

class SMTP_API CSMTPMessage {
public:
    enum RECIPIENT_TYPE { TO = 0, CC = 1, BCC = 2 };

    CSMTPMessage();
    virtual ~CSMTPMessage();
    CSMTPMessage(const CSMTPMessage&) = delete;
    CSMTPMessage& operator=(const CSMTPMessage&) = delete;

    virtual Strovel::CStringA GetHeader() = 0;
    virtual void SetHeader(const Strovel::CStringA& sHeader) = 0;
    virtual Strovel::CStringA GetBody() = 0;
    virtual void SetBody(const Strovel::CStringA& sBody) = 0;
    virtual int AddAttachment(CSMTPAttachment* pAttachment) = 0;
    virtual void SetKovelX(const Strovel::CStringA& sType, const Strovel::CStringA& sNumEmi,
                           const Strovel::CStringA& sNomEmi, const Strovel::CStringA& sECM,
                           unsigned char nVitesse, unsigned char nLigne,
                           const Strovel::CStringA& sContentType) = 0;
    virtual void SetSubject(const Strovel::CStringA& sSubject) = 0;
    virtual BOOL SendMessage(CSMTPConnection& connection) = 0;

    void SetFrom(const CSMTPAddress& from) { m_From = from; }
    void SetID(const CString& sID);
    CString GetID() const;

    int AddRecipient(const CSMTPAddress& recipient, RECIPIENT_TYPE type = TO);
    BOOL AddMultipleRecipients(const Strovel::CStringA& sRecipients, RECIPIENT_TYPE type = TO);
    void RemoveRecipient(int nIndex, RECIPIENT_TYPE type = TO);
    CSMTPAddress GetRecipient(int nIndex, RECIPIENT_TYPE type = TO) const;
    int GetNumberOfRecipients(RECIPIENT_TYPE type = TO) const;

    static BOOL GetEmailAddressAndFriendlyName(const Strovel::CStringA& sText,
                                               Strovel::CStringA& sEmailAddress,
                                               Strovel::CStringA& sFriendlyName);

    Strovel::CStringA m_sXMailer;

protected:
    // Whether a text holds CR or LF: such a text would end its header line or
    // command early and start one of the sender's choosing.
    static bool HasLineBreak(const char* pszText);
    // Whether every address and name of the envelope and the identifier are free of
    // line breaks; ERROR_INVALID_DATA when one is not.
    BOOL CheckEnvelope() const;
    // The transaction up to the mail's text: read-during-send cleared, MAIL,
    // every RCPT, DATA.
    BOOL SendEnvelope(CSMTPConnection& connection);
    BOOL SendText(CSMTPConnection& connection, const char* pszText, int nLength);
    BOOL SendText(CSMTPConnection& connection, const Strovel::CStringA& sText);
    // The end mark and its 250.
    BOOL SendEndMark(CSMTPConnection& connection);

    std::vector<CSMTPAddress> m_ToRecipients;
    std::vector<CSMTPAddress> m_CCRecipients;
    std::vector<CSMTPAddress> m_BCCRecipients;
    Strovel::CStringA m_sMessageID;
    CSMTPAddress m_From;

private:
    std::vector<CSMTPAddress>* List(RECIPIENT_TYPE type);
    const std::vector<CSMTPAddress>* List(RECIPIENT_TYPE type) const;
};
