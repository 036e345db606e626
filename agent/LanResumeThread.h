// The LAN resume request: its reply gives the printer's answer to a resume (0: done).
#pragma once

#include "LanThread.h"

class CLanResumeThread : public CLanThread {
    DECLARE_DYNAMIC(CLanResumeThread)

public:
    explicit CLanResumeThread(CLanDevice* device);
    DWORD CopyData(void* out) override;
};
