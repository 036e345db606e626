// The LAN information request: its reply gives the 78-byte information record.
#pragma once

#include "LanThread.h"

class CLanInfoThread : public CLanThread {
    DECLARE_DYNAMIC(CLanInfoThread)

public:
    explicit CLanInfoThread(CLanDevice* device);
    DWORD CopyData(void* out) override;
};
