#include "StatusThread.h"

#include "Device.h"

CStatusThread::CStatusThread(DWORD period, CDevice* device) : CThread(period), m_pDevice(device) {}

// The thread calls this object's DoWork: it must end before the object goes.
CStatusThread::~CStatusThread() {
    RequestStop();
    Join();
}

BOOL CStatusThread::DoWork() {
    if (m_pDevice) m_pDevice->PollStatus();
    return TRUE;
}
