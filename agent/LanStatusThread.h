// The LAN status request: its reply gives a 44-byte status record.
#pragma once

#include "LanThread.h"

class CLanStatusThread : public CLanThread {
    DECLARE_DYNAMIC(CLanStatusThread)

public:
    explicit CLanStatusThread(CLanDevice* device);
    DWORD CopyData(void* out) override;
};
