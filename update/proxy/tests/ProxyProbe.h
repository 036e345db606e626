// The proxy as its tests reach it: which mode is current, and channels that stand
// where the device would be, put in place of the ones the proxy made.
#pragma once

#include <memory>

#include "Channel.h"
#include "DeviceControlFU.h"
#include "DeviceControlNO.h"
#include "DeviceProxy.h"

class CProxyProbe : public CDeviceProxy {
public:
    bool NormalMode() const { return m_bNormalMode; }
    CChannel* NOChannel() const { return m_pNOChannel.get(); }
    CChannel* FUChannel() const { return m_pFUChannel.get(); }

    // Takes the channels over as the proxy's own, with both controls bound to them.
    void Install(std::unique_ptr<CChannel> normal, std::unique_ptr<CChannel> update,
                 bool normalMode = true) {
        DeleteChannels();
        m_pNOChannel = std::move(normal);
        m_pFUChannel = std::move(update);
        if (!m_pFUControl) m_pFUControl = std::make_unique<CDeviceControlFU>();
        if (!m_pNOControl) m_pNOControl = std::make_unique<CDeviceControlNO>();
        BindControls();
        m_bNormalMode = normalMode;
    }
};
