// The update-mode channel: the device interface that the firmware-update driver
// registers, with overlapped reads and writes bounded by time-outs.
#pragma once

#include <windows.h>

#include <mutex>

#include "DriverChannel.h"
#include "KernelHandle.h"

// {12186308-9114-47DB-B25E-F5EB7211C9FE}: the firmware-update driver's interface.
inline constexpr GUID GUID_DEVINTERFACE_FWUPDATE = {
    0x12186308, 0x9114, 0x47db, {0xb2, 0x5e, 0xf5, 0xeb, 0x72, 0x11, 0xc9, 0xfe}};

class CChannelFU : public CDriverChannel {
public:
    static constexpr DWORD kReceiveBufferSize = 4096;
    // How long one read or one write call may take.
    static constexpr DWORD kReadTimeoutMs = 5000;
    static constexpr DWORD kWriteTimeoutMs = 5000;
    // A message must be out within this many write calls.
    static constexpr int kMaxWriteCalls = 998;
    // Reads that complete at once (stale data) before PrepareRead gives up.
    static constexpr int kMaxReadAttempts = 29;

    CChannelFU();
    ~CChannelFU() override;

    bool Write(CDeviceMessage* message) override;
    bool PrepareRead() override;
    bool Read(CDeviceMessage* answer) override;
    DeviceError Open() override;
    bool Close() override;
    bool IsOpen() override;
    bool OnDeviceChange() override;

    // Finds the present update devices: exactly one stores its path (DE_OK).
    DeviceError FindDriver();
    // The device path found last (empty before).
    CString GetDevicePath() const;

private:
    // Opens the stored path; false (traced) when it does not open.
    bool OpenPath();
    // Ends the outstanding read, if any, and waits until it has ended. Under m_lock.
    void AbandonRead();
    // Starts the read for the next answer (under m_lock). With keepWaitingAnswer an
    // answer already there is held for Read; otherwise it is flushed as stale.
    bool StartRead(bool keepWaitingAnswer);
    void TraceFlushed(DWORD lastError);
    // Decodes the first count bytes of the receive buffer into answer.
    bool Decode(DWORD count, CDeviceMessage* answer);
    // The handle's write of count bytes, bounded by the write time-out; false traced.
    bool WriteCall(const BYTE* bytes, DWORD count, DWORD* written);

    // Guards the handle against a Close from another thread while a read waits.
    mutable std::mutex m_lock;
    CKernelHandle m_device;
    // Counts the opens, so that a waiting Read sees that its handle went.
    unsigned m_openCount = 0;
    CString m_devicePath;
    BYTE m_buffer[kReceiveBufferSize] = {};
    OVERLAPPED m_readOverlapped{};
    OVERLAPPED m_writeOverlapped{};
    // Made once per channel and named for it alone; kept until the channel goes,
    // so a Read waiting on one while another thread closes the channel never
    // waits on a released handle.
    CKernelHandle m_readEvent;
    CKernelHandle m_writeEvent;
    bool m_readPending = false;
    // An answer that completed at once after a successful Read, kept in the
    // receive buffer for the next Read.
    bool m_held = false;
    DWORD m_heldCount = 0;
    // The last Read succeeded and no request was written since.
    bool m_lastReadOk = false;
};
