// The thread that polls one device's status every period.
#pragma once

#include "Thread.h"

class CDevice;

class CStatusThread : public CThread {
public:
    CStatusThread(DWORD period, CDevice* device);
    ~CStatusThread() override;

protected:
    BOOL DoWork() override;
    BOOL OnBegin() override { return TRUE; }
    void OnEnd() override {}

private:
    CDevice* m_pDevice;
};
