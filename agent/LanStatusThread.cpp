/*
 * Asks the printer for its current status and decodes the hex text after the key into bytes.
 */
#include "LanStatusThread.h"

#include <cstring>

#include "Trace.h"

IMPLEMENT_DYNAMIC(CLanStatusThread, CLanThread)

namespace {
constexpr char kKey[] = "VQSTATUS=";
}  // namespace

CLanStatusThread::CLanStatusThread(CLanDevice* device)
    : CLanThread(device, "@PJL  INFO CURRENT_STATUS", 1000, 3000) {}

DWORD CLanStatusThread::CopyData(void* out) {
    int at = FindInReply(kKey);
    if (at < 0) {
        Trace("CLanStatusThread::CopyData() : Unable to found \"%hs\" in data\n", kKey);
        return ERROR_INVALID_DATA;
    }
    // 44 bytes take 88 hex digits; a shorter reply leaves zeros at the end.
    ReadHexBytes(at + static_cast<int>(sizeof kKey - 1), static_cast<BYTE*>(out), 44);
    return ERROR_SUCCESS;
}
