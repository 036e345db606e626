/*
 * Sends a stored mail over an SMTP connection as envelope, header, body and end mark, in that
 * order, and stops at the first step that fails.
 */
#include "EmlMessage.h"

#include "Trace.h"

BOOL CEmlMessage::SendMessage(CSMTPConnection& connection) {
    // Each step runs only when those before it succeeded.
    BOOL ok = SendEnvelope(connection);
    const char* failed = ok ? nullptr : "MAIL FROM, RCPT TO, DATA";
    // The assignment inside the condition carries the result on: after a failure ok is FALSE, the
    // later steps are skipped and failed keeps the name of the right step.
    if (ok && !(ok = SendText(connection, m_sHeader))) failed = "header";
    if (ok && !(ok = SendText(connection, m_sBody))) failed = "body";
    if (ok && !(ok = SendEndMark(connection))) failed = "end of data";
    if (!ok)
        NettroveTrace("CEmlMessage::SendMessage() : %s failed. GetLastError() = %d\n", failed,
                      static_cast<int>(GetLastError()));
    return ok;
}
