// What every export but PnpIsSupported runs inside: the library's module state
// and the API lock, which keeps two exports of one process from running at once.
#pragma once

#include <afxwin.h>

#include "NettroveApp.h"

class CApiFrame {
public:
    CApiFrame() : m_State(AfxGetStaticModuleState()), m_Hold(NettroveApp().ApiLock()) {}
    CApiFrame(const CApiFrame&) = delete;
    CApiFrame& operator=(const CApiFrame&) = delete;

private:
    AFX_MAINTAIN_STATE2 m_State;
    CSemaphoreLock::CHold m_Hold;
};
