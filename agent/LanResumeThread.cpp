/*
 * Asks the printer to go on with a job and takes the number in quotes after the key as its answer.
 */
#include "LanResumeThread.h"

#include <cstring>

#include "Trace.h"

IMPLEMENT_DYNAMIC(CLanResumeThread, CLanThread)

namespace {
constexpr char kKey[] = "RESUME_STATUS=";
constexpr char kQuote[] = "\"";
}  // namespace

CLanResumeThread::CLanResumeThread(CLanDevice* device)
    : CLanThread(device, "@PJL  RESUME_JOB", 5000, 3000) {}

DWORD CLanResumeThread::CopyData(void* out) {
    int at = FindInReply(kKey);
    if (at < 0) {
        Trace("CLanResumeThread::CopyData() : Unable to found \"%s\" in data\n", kKey);
        return ERROR_INVALID_DATA;
    }
    // The search starts behind the key, so a quote earlier in the reply is not taken.
    int quote = FindInReply(kQuote, at + static_cast<int>(sizeof kKey - 1));
    if (quote < 0) {
        Trace("CLanResumeThread::CopyData() : Unable to found %s in data\n", kQuote);
        return ERROR_INVALID_DATA;
    }
    // ReadDecimal stops at the closing quote.
    DWORD result = ReadDecimal(quote + 1);
    std::memcpy(out, &result, sizeof result);
    return ERROR_SUCCESS;
}
