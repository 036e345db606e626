// The agent's printer list: one device control per printer of the family found at
// the spooler, kept in line with the spooler and with each printer's link.
#pragma once

#include <afxwin.h>

#include <memory>
#include <vector>

#include "DeviceControl.h"

class CDevices;

class CPrinters {
    using CControlMap = CMap<CString, LPCSTR, CDeviceControl*, CDeviceControl*>;

public:
    // Every control of the list is made with parts.
    explicit CPrinters(CDeviceControlParts parts);
    ~CPrinters();
    CPrinters(const CPrinters&) = delete;
    CPrinters& operator=(const CPrinters&) = delete;

    // Printer name (case-sensitive) to its control, which the list owns. Read
    // directly by the monitor window, the tray menu and the information dialogs;
    // only the list changes it (Add, Take, Synchronise).
    const CControlMap& m_map = m_index;

    void SetOwner(CWnd* owner) { m_pOwner = owner; }

    void Synchronise(CDevices& devices);
    std::unique_ptr<CDeviceControl> OnAddPrinter(LPCSTR printer, CDevices& devices);
    // Deletes the control handed over (traced).
    void OnRemovePrinter(std::unique_ptr<CDeviceControl> control);
    // Lists control under printer, in place of any control listed there before; the
    // list owns it from then on.
    void Add(LPCSTR printer, std::unique_ptr<CDeviceControl> control);
    // Takes the printer's control out of the list and hands it back; null when the
    // printer is not listed.
    std::unique_ptr<CDeviceControl> Take(LPCSTR printer);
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
    CDeviceControlParts m_parts;
    // Not owned: the monitor window, which outlives the list's controls.
    CWnd* m_pOwner = nullptr;
    CControlMap m_index;
    std::vector<std::unique_ptr<CDeviceControl>> m_controls;
};
