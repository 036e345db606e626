// What the update-mode and normal-mode channels do alike around their own driver
// calls: a message written in a bounded number of calls, and an answer decoded, each
// traced under the channel's own name.
#pragma once

#include <functional>

#include "Channel.h"

class CDriverChannel : public CChannel {
protected:
    // The channel's name in its traces ("ChannelFU") and the tail of the trace for
    // a message that failed to store with an exception of unknown type.
    CDriverChannel(const char* name, const char* unknownStoreError);

    // One write call on the channel's handle: the bytes taken into *written; false
    // (traced by the call) when it failed.
    using WriteCall = std::function<bool(const BYTE* bytes, DWORD count, DWORD* written)>;

    // Stores message (freed in every case) and writes its wire bytes in at most
    // maxCalls calls of write.
    bool WriteInCalls(CDeviceMessage* message, int maxCalls, const WriteCall& write) const;
    // Decodes answer from exactly the count bytes read.
    bool DecodeAnswer(const BYTE* bytes, DWORD count, CDeviceMessage* answer) const;

private:
    const char* m_name;
    const char* m_unknownStoreError;
};
