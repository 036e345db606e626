// The agent's hidden monitor window: it owns the printer list and the USB device
// list, polls for the stop signal, and follows device, setting and power changes.
#pragma once

#include <afxwin.h>

#include "Devices.h"
#include "Printers.h"

class CVqTaskBarApplet;

class CDialogMonitor : public CDialog {
public:
    // The printer list's controls are made with parts; the device list asks the LAN
    // ports' addresses with getPortInfo (the port monitor's stored settings without).
    explicit CDialogMonitor(CDeviceControlParts parts, CDevices::PortQuery getPortInfo = {},
                            CWnd* parent = nullptr);
    ~CDialogMonitor() override;
    CDialogMonitor(const CDialogMonitor&) = delete;
    CDialogMonitor& operator=(const CDialogMonitor&) = delete;

    enum { TIMER_POLL = 1, TIMER_DEVICE_CHANGE = 2 };

    void InitOrUpdatePrintersAndDevicesList(BOOL first);
    void OnRebootRequired();
    void OnTimerPoll();
    void ShowStatusWindows(LPCSTR printer);
    void RemoveAllPrinters();
    void CloseMonitor();

    CPrinters m_printers;
    CVqTaskBarApplet* GetApplet() const { return m_pApplet; }
    DWORD GetTickCountOfPolls() const { return m_dwTicks; }

protected:
    BOOL OnInitDialog() override;
    LRESULT OnInit(WPARAM wParam, LPARAM lParam);
    LRESULT OnIgnored(WPARAM, LPARAM) { return 1; }
    void OnTimer(UINT_PTR nIDEvent);
    BOOL OnDeviceChange(UINT nEventType, DWORD_PTR dwData);
    void OnSettingChange(UINT uFlags, LPCTSTR lpszSection);
    UINT OnPowerBroadcast(UINT nPowerEvent, LPARAM nEventData);

    DECLARE_MESSAGE_MAP()

private:
    void DeferUpdate(LPCSTR who);

    CDevices m_devices;
    // Not owned: the program's applet, which stays until the monitor window closes.
    CVqTaskBarApplet* m_pApplet = nullptr;
    UINT_PTR m_nTimerDeviceChange = 0;
    DWORD m_dwTicks = 0;
    BOOL m_bBusy = FALSE;

public:
    static UINT_PTR s_nTimerPollID;
};
