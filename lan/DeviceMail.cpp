// The mail transaction with a device's own mail server, and what its failure means.
#include <cstring>

#include "Device.h"
#include "SMTPMessage.h"
#include "Trace.h"

namespace {

// The request was aborted: what a device that ends the session with 221 gives.
const DWORD kRequestAborted = 1235;

}  // namespace

DWORD CDevice::SendT37Message(CSMTPConnection& smtp, CSMTPMessage& message) {
    if (message.SendMessage(smtp)) return 0;
    const DWORD dwError = GetLastError();
    // A busy device may say so unasked while the mail goes out, or as its reply.
    static const char kSaturation[] = "421 saturation";
    if (std::strstr(smtp.GetReadDuringSend(), kSaturation) ||
        std::strstr(smtp.GetLastCommandResponse(), kSaturation)) {
        NettroveTrace("CDevice::SendT37Message() : Device returns : \"421 saturation\"\n");
        return ERROR_BUSY;
    }
    if (smtp.GetLastCommandResponseCode() == 221) {
        NettroveTrace("CDevice::SendT37Message() : 221 (QUIT) was received\n");
        return kRequestAborted;
    }
    return dwError != 0 ? dwError : ERROR_GEN_FAILURE;
}
