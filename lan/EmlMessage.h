// A mail sent as it was stored: its header and body texts taken whole from the
// file, with no attachment, subject or device fields of its own.
#pragma once

#include "SMTPMessage.h"

class CEmlMessage : public CSMTPMessage {
public:
    Strovel::CStringA GetHeader() override { return m_sHeader; }
    void SetHeader(const Strovel::CStringA& sHeader) override { m_sHeader = sHeader; }
    Strovel::CStringA GetBody() override { return m_sBody; }
    void SetBody(const Strovel::CStringA& sBody) override { m_sBody = sBody; }
    int AddAttachment(CSMTPAttachment*) override { return 0; }
    void SetKovelX(const Strovel::CStringA&, const Strovel::CStringA&, const Strovel::CStringA&,
                   const Strovel::CStringA&, unsigned char, unsigned char,
                   const Strovel::CStringA&) override {}
    void SetSubject(const Strovel::CStringA&) override {}
    // MAIL FROM with the identifier as ENVID, the recipients, DATA, the header,
    // the body and the end mark; FALSE with the last error set at the first
    // step that fails.
    BOOL SendMessage(CSMTPConnection& connection) override;

private:
    Strovel::CStringA m_sHeader;
    Strovel::CStringA m_sBody;
};
