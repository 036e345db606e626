// A mail of a given header and body, sent with the client's own transaction: the
// smallest concrete message, for tests of the client and of servers.
#pragma once

#include "SMTPMessage.h"

class PlainMessage : public CSMTPMessage {
public:
    Strovel::CStringA GetHeader() override { return m_sHeader; }
    void SetHeader(const Strovel::CStringA& sHeader) override { m_sHeader = sHeader; }
    Strovel::CStringA GetBody() override { return m_sBody; }
    void SetBody(const Strovel::CStringA& sBody) override { m_sBody = sBody; }
    int AddAttachment(CSMTPAttachment*) override { return -1; }
    void SetKovelX(const Strovel::CStringA&, const Strovel::CStringA&, const Strovel::CStringA&,
                   const Strovel::CStringA&, unsigned char, unsigned char,
                   const Strovel::CStringA&) override {}
    void SetSubject(const Strovel::CStringA&) override {}
    BOOL SendMessage(CSMTPConnection& connection) override {
        return SendEnvelope(connection) && SendText(connection, m_sHeader) &&
               SendText(connection, m_sBody) && SendEndMark(connection);
    }

private:
    Strovel::CStringA m_sHeader;
    Strovel::CStringA m_sBody;
};
