/*
 * Asks the printer for its information record and decodes the hex text that follows the key in the
 * reply.
 */
#include "LanInfoThread.h"

#include <cstring>

#include "Trace.h"

IMPLEMENT_DYNAMIC(CLanInfoThread, CLanThread)

namespace {
constexpr char kKey[] = "VQCONFIG=";
}  // namespace

CLanInfoThread::CLanInfoThread(CLanDevice* device)
    : CLanThread(device, "@PJL  INFO INFORMATIONS", 5000, 3000) {}

DWORD CLanInfoThread::CopyData(void* out) {
    int at = FindInReply(kKey);
    if (at < 0) {
        Trace("CLanInfoThread::CopyData() : Unable to found \"%s\" in data\n", kKey);
        return ERROR_INVALID_DATA;
    }
    // sizeof counts the terminator, hence the minus 1; 78 bytes take 156 hex digits.
    ReadHexBytes(at + static_cast<int>(sizeof kKey - 1), static_cast<BYTE*>(out), 78);
    return ERROR_SUCCESS;
}
