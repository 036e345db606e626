/*
 * Moves messages between their wire form and a driver whose calls a derived channel supplies. For
 * writing, the message is stored into one buffer, which goes out through the write call piece by
 * piece; for reading, the derived channel passes in bytes it has already received. Failures to
 * store or load are traced here, with a fallback text when no error text was given.
 */
#include "DriverChannel.h"

#include <Tracelor.h>

#include "TraceModule.h"

CDriverChannel::CDriverChannel(const char* name, const char* unknownStoreError)
    : m_name(name), m_unknownStoreError(unknownStoreError) {}

bool CDriverChannel::WriteInCalls(CDeviceMessage* message, int maxCalls,
                                  const WriteCall& write) const {
    WireBytes bytes;
    CStringA error;
    if (!StoreMessage(message, &bytes, &error)) {
        if (error.IsEmpty())
            TracePrintfA(kDeviceUpdateModule, "Channel error : Writing to a %s failed, %s", m_name,
                         m_unknownStoreError);
        else
            TracePrintfA(kDeviceUpdateModule, "Channel error : Writing to a %s failed: %s", m_name,
                         error.GetString());
        return false;
    }
    size_t sent = 0;
    // Each call goes on where the last one stopped: 100 bytes taken 40 at a time need three calls,
    // for 40, 40 and 20. With maxCalls 2 the write fails after 80 bytes, which are already with
    // the driver.
    for (int call = 0; sent < bytes.size; ++call) {
        if (call >= maxCalls) {
            TracePrintfA(kDeviceUpdateModule, "Channel error : Infinite loop writing to a %s",
                         m_name);
            return false;
        }
        DWORD written = 0;
        if (!write(bytes.data.get() + sent, static_cast<DWORD>(bytes.size - sent), &written))
            return false;
        // A call that succeeds but takes nothing leaves sent unchanged; the call limit is what
        // ends such a loop.
        sent += written;
    }
    return true;
}

bool CDriverChannel::DecodeAnswer(const BYTE* bytes, DWORD count, CDeviceMessage* answer) const {
    TracePrintfA(kDeviceUpdateModule, "%s read %i bytes", m_name, static_cast<int>(count));
    CStringA error;
    if (!LoadMessage(bytes, count, answer, &error)) {
        if (error.IsEmpty())
            TracePrintfA(kDeviceUpdateModule,
                         "Channel error : Reading from a %s failed, unknown error", m_name);
        else
            TracePrintfA(kDeviceUpdateModule, "Channel error : Reading from a %s failed: %s",
                         m_name, error.GetString());
        return false;
    }
    return true;
}
