// A get-ready observer that records its calls and lets a test wait for one.
#pragma once

#include <condition_variable>
#include <mutex>

#include "DeviceProxy.h"
#include "FWGRFUObserver.h"

class CGetReadyRecorder : public FWGRFUObserver {
public:
    void Notify_GetReadyForUpdate_OK() override { Count(m_ok); }
    void Notify_GetReadyForUpdate_NOK() override { Count(m_nok); }

    // Waits for either call.
    void WaitAnswer() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait(lock, [this] { return m_ok + m_nok > 0; });
    }
    int Ok() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_ok;
    }
    int Nok() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_nok;
    }

private:
    void Count(int& counter) {
        std::lock_guard<std::mutex> guard(m_lock);
        ++counter;
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ok = 0;
    int m_nok = 0;
};

// Asks the device found on the USB printing class to get ready for an update, as
// the updater does, and waits for its answer: true when it went to its boot loader.
inline bool GetUsbDeviceReadyForUpdate() {
    CDeviceProxy proxy;
    proxy.SetNOChannelType(CDeviceProxy::CT_USB);
    if (proxy.CallWhoAreYou() != DE_OK) return false;
    CGetReadyRecorder ready;
    if (!proxy.CallGetReadyForUpdate(&ready)) return false;
    ready.WaitAnswer();
    return ready.Ok() == 1;
}
