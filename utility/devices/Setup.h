// Installing one network printer through the print spooler: the port monitor, a
// TCP/IP port on it (port 9100 of the printer), the driver and the printer. One
// step object is made for the running system and bound to one description whose
// run-time fields (address texts, port and printer names) are filled already; Run
// carries the steps out in order and reports the first failure in the error record.
#pragma once

#include <vector>

#include "PrinterDesc.h"
#include "SetupError.h"

class BASEWERK_API CSetup {
public:
    // The description is not owned and must outlive the step object.
    explicit CSetup(CPrinterDesc* desc);
    CSetup(const CSetup&) = delete;
    CSetup& operator=(const CSetup&) = delete;
    virtual ~CSetup();

    // The first of the base name, then the base name with " (Copy n)" (n = 1, 2 ...)
    // that no local printer carries (compared case-sensitively).
    virtual DWORD LsFindANameForThePrinter(CSetupError& error, CString& name, LPCTSTR baseName);
    // The driver environment and the port monitor's file of the system family.
    virtual CString GetEnvironment() = 0;
    virtual CString GetMonitorDllName() = 0;
    // The port monitor; one already installed counts as success.
    virtual DWORD LsAddMonitor(CSetupError& error);
    // The port, through the spooler's AddPort with the main window as parent.
    virtual DWORD LsAddPort(CSetupError& error);
    virtual DWORD LsAddPrinterDriver(CSetupError& error) = 0;
    virtual DWORD LsAddPrinter(CSetupError& error) = 0;
    virtual DWORD LsLaunchInf(CSetupError& error) = 0;

    // 0, or the code of the first step that failed; the steps before it stay done.
    DWORD Run(CSetupError& error);

    // The names of the local printers, all of them or those whose driver name
    // equals the filter exactly. The order carries no meaning.
    static DWORD LsEnumPrinters(CSetupError& error, std::vector<CString>& names,
                                LPCTSTR driverFilter = nullptr);
    // Whether a local printer of exactly that name exists; false when the printers
    // cannot be listed.
    static bool LsPrinterExists(LPCTSTR printerName);

protected:
    // The naming step with the suffix that the family gives a copy: " (%s %d)" with
    // "Copy" and n, or " (%d)" with n.
    DWORD FindName(CSetupError& error, CString& name, LPCTSTR baseName, bool copySuffix);
    // The window the spooler's dialogs and the wait's messages belong to; null when
    // the program has no main window.
    static HWND MainWindow();
    // The address of the printer's port: the second text when set, else the address.
    CString PortAddress() const;

    CPrinterDesc* m_pDesc;
};
