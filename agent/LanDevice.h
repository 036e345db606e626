// A printer on a port of the maker's TCP/IP port monitor. While the language
// monitor prints on the port its published record is read and cancel and resume go
// to its events; otherwise every poll, information request, cancel and resume is
// one job-language exchange over a fresh TCP connection to the printer.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "Device.h"

class CLanThread;
class CStatusThread;

class CLanDevice : public CDevice {
public:
    // Holds the port's status mutex, when it exists, for the length of one exchange:
    // an exchange that meets a job waits for its end.
    class CClocker {
    public:
        explicit CClocker(LPCSTR port);
        ~CClocker();
        CClocker(const CClocker&) = delete;
        CClocker& operator=(const CClocker&) = delete;

    private:
        HANDLE m_hMutex = nullptr;
    };

    CLanDevice(CDeviceControl* control, LPCSTR printer, LPCSTR port, LPCSTR link);
    ~CLanDevice() override;

    void OnConnected(LPCSTR link) override;
    void OnDisconnected() override;
    BOOL GetErrorClass(DWORD* pClass) override { return m_record.Get().GetErrorClass(pClass); }
    DWORD GetStatus() override { return m_record.Get().GetStatus(); }
    BOOL IsPrinting(BOOL* pAlt) override { return m_record.Get().IsPrinting(pAlt); }
    BYTE GetPrintingState() override { return m_record.Get().GetPrintingState(); }
    BYTE GetWifiStatus() override { return m_record.Get().GetWifiStatus(); }
    BYTE GetPassProgress() override { return m_record.Get().GetPassProgress(); }
    BYTE GetState() override { return m_record.Get().GetState(); }
    WORD GetProductId() override { return m_record.Get().GetProductId(); }
    DWORD ReadStatus(CStatusRecord* out) override;
    DWORD ReadInfo(BYTE* out78) override;
    DWORD GetNumberOfLogs(WORD*) override { return ERROR_NOT_SUPPORTED; }
    DWORD GetLogs(WORD, BYTE*) override { return ERROR_NOT_SUPPORTED; }
    DWORD OnCancel() override;
    DWORD OnResume() override;
    void PollStatus() override;

    // Reads a first record into *record (the LAN default record when the printer
    // does not answer) and starts polling.
    DWORD Start(CStatusRecord* record);
    void Stop();
    CStatusRecord GetRecord() const { return m_record.Get(); }
    BOOL IsStarted() const { return m_pThread != nullptr; }

    // The printer's address and TCP port as the port monitor tells them.
    static DWORD GetPortInfo2K(LPCSTR port, CString& address, DWORD& tcpPort);
    static DWORD GetPortInfoNt(LPCSTR port, CString& address, DWORD& tcpPort);
    static DWORD GetPortInfo9x(LPCSTR port, CString& address, DWORD& tcpPort);

    // Runs one request thread to its end while the calling thread's messages keep
    // moving. ERROR_OPERATION_ABORTED when this device was deleted by a message
    // handled meanwhile: the caller then must not touch the device again.
    DWORD ReadFromDevice(CLanThread* thread);

    // The LAN device maker of the printer list (CDeviceControlParts::makeLanDevice);
    // its port query for the device list is GetPortInfo2K.
    static std::unique_ptr<CDevice> Make(CDeviceControl* control, LPCSTR printer, LPCSTR port,
                                         LPCSTR link);
    // Whether the calling thread is inside a request that pumps its messages: a
    // printer-list synchronisation or the agent's exit waits until it is not.
    static BOOL IsInPumpingRequest();

    // The period of the status thread (1000 ms); INFINITE for tests that poll
    // themselves.
    static DWORD s_dwLanStatusPeriod;

    DWORD OpenSharedMemory();
    void CloseSharedMemory();
    DWORD OpenCancelEvent();
    void CloseCancelEvent();
    DWORD OpenResumeEvent();
    void CloseResumeEvent();
    DWORD OpenMutexOnPort();
    void CloseMutexOnPort();

private:
    DWORD ReadStatus9100(CStatusRecord* out);
    DWORD OnCancel9100();
    DWORD OnResume9100();
    // One exchange under the port's lock: the request's value into out (size bytes)
    // when it succeeded.
    template <class TThread>
    DWORD Exchange(LPCSTR prefix, LPCSTR copyPrefix, void* out, size_t size);
    DWORD CancelOrResume(BOOL cancel);

    std::unique_ptr<CStatusThread> m_pThread;
    CLockedRecord m_record;
    const void* m_pView = nullptr;
    HANDLE m_hMapping = nullptr;
    HANDLE m_hCancelEvent = nullptr;
    HANDLE m_hResumeEvent = nullptr;
    HANDLE m_hMutex = nullptr;
    // The handles above are members that a poll (status thread) and a request of
    // the user-interface thread both use: each use holds this for its short while.
    std::mutex m_objectsLock;
    // Cleared when the device goes; a pumping request holds a share of it, so it
    // can tell that a message it dispatched deleted the device.
    std::shared_ptr<std::atomic<bool>> m_pAlive = std::make_shared<std::atomic<bool>>(true);
};
