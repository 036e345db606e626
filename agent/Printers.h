// The agent's printer list: one device control per printer of the family found at
// the spooler, kept in line with the spooler and with each printer's link.
#pragma once

#include <afxwin.h>

#include "DeviceControl.h"

class CDevices;

class CPrinters {
public:
    // Printer name (case-sensitive) to its control, owned. Read directly by the
    // monitor window, the tray menu and the information dialogs.
    CMap<CString, LPCSTR, CDeviceControl*, CDeviceControl*> m_map;

    CPrinters() = default;
    ~CPrinters();
    CPrinters(const CPrinters&) = delete;
    CPrinters& operator=(const CPrinters&) = delete;

    void SetOwner(CWnd* owner) { m_pOwner = owner; }

    void Synchronise(CDevices& devices);
    CDeviceControl* OnAddPrinter(LPCSTR printer, CDevices& devices);
    void OnRemovePrinter(CDeviceControl* control);
    // The family's local printers in the spooler's order; an error code.
    static DWORD GetPrinterNames(CStringList& names);
    // Null: every status window, cascaded; otherwise the named printer's.
    void ShowStatusWindows(LPCSTR printer);

    // TRUE when no printer is printing.
    BOOL OnQuerySuspend();
    void OnQuerySuspendFailed(int reason);
    void OnSuspend();
    void OnResumeSuspend(int reason);

    // The port of a printer as the spooler keeps it; replaced by the agent's
    // settings class when that is built in.
    static DWORD GetPort(LPCSTR printer, CString& port);

private:
    CWnd* m_pOwner = nullptr;
};
