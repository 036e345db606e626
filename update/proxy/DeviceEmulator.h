// A device emulated inside the process: a thread takes requests from the input
// queue and puts the device's answers into the output queue. "NOMode" gets the
// normal-mode commands, "FUMode" the update-mode messages.
#pragma once

#include <afx.h>

#include <atomic>
#include <string>

#include "FifoMsg.h"
#include "KernelHandle.h"

class CDeviceEmulator {
public:
    // The identification that the emulated device gives.
    static constexpr DWORD kDeviceType = 0x80506;
    static constexpr DWORD kBootloaderVersion = 0x10203;
    static constexpr DWORD kFirmwareVersion = 0xA1403;
    // Where the emulated device keeps the last image it was sent.
    static constexpr const TCHAR* kImagePath = _T("c:\\image.txt");
    // Messages handled before the emulated device gives up.
    static constexpr int kMaxCommands = 50000;
    // Intermediate acknowledgements of one upload: phases 0 to kUploadPhases.
    static constexpr WORD kUploadPhases = 10;
    static constexpr DWORD kPhaseDelayMs = 200;

    // Creates the queues and starts the thread.
    explicit CDeviceEmulator(const char* name);
    // Stops the thread (waking it) and waits for it before the queues go.
    virtual ~CDeviceEmulator();
    CDeviceEmulator(const CDeviceEmulator&) = delete;
    CDeviceEmulator& operator=(const CDeviceEmulator&) = delete;

    const char* GetName() const { return m_name.c_str(); }
    CFifoMsg& GetInput() { return m_input; }
    CFifoMsg& GetOutput() { return m_output; }

private:
    static DWORD WINAPI ThreadProc(LPVOID self);
    void Run();
    void Handle(CDeviceMessage& message);
    void HandleCommand(const CDeviceMessage& command);
    void HandleUpdateMode(CDeviceMessage& request);
    void Answer(CDeviceMessage* answer);

    std::string m_name;
    CFifoMsg m_input;
    CFifoMsg m_output;
    std::atomic<bool> m_stop{false};
    CKernelHandle m_thread;
    DWORD m_threadId = 0;
};
