// The LAN cancel request: its reply gives the printer's answer to a cancel (0: done).
#pragma once

#include "LanThread.h"

class CLanCancelThread : public CLanThread {
    DECLARE_DYNAMIC(CLanCancelThread)

public:
    explicit CLanCancelThread(CLanDevice* device);
    DWORD CopyData(void* out) override;
};
