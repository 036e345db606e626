/*
 * Sends a cancel request to a network printer through CLanThread and takes the number after
 * CANCEL_STATUS= out of the reply.
 */
#include "LanCancelThread.h"

#include <cstring>

#include "Trace.h"

IMPLEMENT_DYNAMIC(CLanCancelThread, CLanThread)

namespace {
constexpr char kKey[] = "CANCEL_STATUS=";
constexpr char kQuote[] = "\"";
}  // namespace

CLanCancelThread::CLanCancelThread(CLanDevice* device)
    : CLanThread(device, "@PJL  CANCEL_JOB", 5000, 3000) {}

DWORD CLanCancelThread::CopyData(void* out) {
    int at = FindInReply(kKey);
    if (at < 0) {
        Trace("CLanCancelThread::CopyData() : Unable to found \"%s\" in data\n", kKey);
        return ERROR_INVALID_DATA;
    }
    // The search starts behind the 14-character key: found at 20, it looks from 34 on, and a quote
    // there puts the number at 35.
    int quote = FindInReply(kQuote, at + static_cast<int>(sizeof kKey - 1));
    if (quote < 0) {
        Trace("CLanCancelThread::CopyData() : Unable to found %s in data\n", kQuote);
        return ERROR_INVALID_DATA;
    }
    DWORD result = ReadDecimal(quote + 1);
    std::memcpy(out, &result, sizeof result);
    return ERROR_SUCCESS;
}
