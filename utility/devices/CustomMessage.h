// A mail in the form the devices read: the standard header lines, the device's
// own "X-Wex" fields chosen by the subject, a plain body in ISO 8859-1 and base64
// attachments under one fixed boundary.
#pragma once

#include <vector>

#include "SMTPMessage.h"

class SMTP_API CCustomMessage : public CSMTPMessage {
public:
    CCustomMessage();
    ~CCustomMessage() override;

    Strovel::CStringA GetHeader() override;
    void SetHeader(const Strovel::CStringA& sHeader) override;
    Strovel::CStringA GetBody() override { return m_sBody; }
    void SetBody(const Strovel::CStringA& sBody) override { m_sBody = sBody; }
    int AddAttachment(CSMTPAttachment* pAttachment) override;
    void SetKovelX(const Strovel::CStringA& sType, const Strovel::CStringA& sNumEmi,
                   const Strovel::CStringA& sNomEmi, const Strovel::CStringA& sECM,
                   unsigned char nVitesse, unsigned char nLigne,
                   const Strovel::CStringA& sContentType) override;
    void SetSubject(const Strovel::CStringA& sSubject) override { m_sSubject = sSubject; }
    BOOL SendMessage(CSMTPConnection& connection) override;

    // The body with every line's leading "." doubled, as the mail's text needs it.
    void AddBody(const Strovel::CStringA& sBody);
    void RemoveAttachment(int nIndex);
    CSMTPAttachment* GetAttachment(int nIndex) const;
    int GetNumberOfAttachments() const { return static_cast<int>(m_Attachments.size()); }
    Strovel::CStringA GetContentType() const { return m_sContentType; }
    void SetAttachment(bool bAttachment) { m_bAttachment = bAttachment; }

    CSMTPAddress m_ReplyTo;

protected:
    // Whether the subject, the device's values and the attachments' names are free
    // of line breaks; ERROR_INVALID_DATA when one is not.
    BOOL CheckHeaderValues() const;
    static Strovel::CStringA DateText();

    Strovel::CStringA m_sSubject;
    Strovel::CStringA m_sBody;
    Strovel::CStringA m_sContentType;
    bool m_bAttachment;
    Strovel::CStringA m_sType;
    Strovel::CStringA m_sNumEmi;
    Strovel::CStringA m_sNomEmi;
    Strovel::CStringA m_sVitesse;
    Strovel::CStringA m_sECM;
    Strovel::CStringA m_sLigne;
    Strovel::CStringA m_sListeDif;
    Strovel::CStringA m_sContraste;
    Strovel::CStringA m_sRectoverso;
    Strovel::CStringA m_sMode;
    Strovel::CStringA m_sTlrID;
    Strovel::CStringA m_sTlrDate;
    Strovel::CStringA m_sTlrValCompteur;
    std::vector<CSMTPAttachment*> m_Attachments;  // not owned
};
