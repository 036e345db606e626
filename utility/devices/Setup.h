// Installing one network printer through the print spooler: the port monitor, a
// TCP/IP port on it (port 9100 of the printer), the driver and the printer. One
// step object is made for the running system and bound to one description whose
// run-time fields (address texts, port and printer names) are filled already; Run
// carries the steps out in order and reports the first failure in the error record.
//
// One source, two forms: the library's (both widths), and the set-up wizard's 8-bit
// form (PRINTER_DESC_WIZARD_FORM), whose steps take the current description and the
// two address texts from the wizard's list, send the maker's monitor the 8-bit port
// record, and write their log lines through the log function the wizard sets.
#pragma once

#include <memory>
#include <vector>

#include "PrinterDesc.h"
#include "SetupError.h"
#ifdef PRINTER_DESC_WIZARD_FORM
#include "PrinterDescList.h"

// Receives each log line of the steps, ending in "\n".
typedef void (*SetupLogFunction)(LPCSTR line);
// What a step object is bound to: the wizard's list.
typedef CPrinterDescList CSetupSource;
#else
// What a step object is bound to: one description.
typedef CPrinterDesc CSetupSource;
#endif

class BASEWERK_API CSetup {
public:
#ifdef PRINTER_DESC_WIZARD_FORM
    // The list is the wizard's: its current description and address texts are read
    // at each step. Not owned; it must outlive the step object.
    explicit CSetup(CSetupSource* descriptions);
    // The function every step's log line goes to; none (the default) drops them.
    static void SetLogFunction(SetupLogFunction log);
#else
    // The description is not owned and must outlive the step object.
    explicit CSetup(CSetupSource* desc);
#endif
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
    // The description the steps install: the wizard's current one (an empty
    // description when its index is outside the list).
    CPrinterDesc* Desc() const;

    // One log line; the library's form writes none.
    template <class... Args>
    static void Log(LPCTSTR format, const Args&... args) {
#ifdef PRINTER_DESC_WIZARD_FORM
        CString line;
        line.Format(format, args...);
        WriteLog(line);
#else
        (void)format;
        ((void)args, ...);
#endif
    }

    // "<where> : <message>. GetLastError() = <code>", the failure line of a step.
    static void LogFailure(LPCTSTR where, const CSetupError& error) {
        Log(_T("%s : %s. GetLastError() = %d\n"), where, error.GetMessageText().GetString(),
            static_cast<int>(error.GetCode()));
    }

    // AddMonitor at level 2 on the local spooler; a monitor already installed counts
    // as success. `where` begins the step's log lines.
    DWORD AddOneMonitor(CSetupError& error, CString name, CString environment, CString library,
                        LPCTSTR where);
    // The line of Run after a step that ran.
    static void LogStep(LPCTSTR step, DWORD r);

private:
#ifdef PRINTER_DESC_WIZARD_FORM
    static void WriteLog(const CString& line);

    CPrinterDescList* m_pDescriptions;
    std::unique_ptr<CPrinterDesc> m_pNone;
#else
    CPrinterDesc* m_pDesc;
#endif
};
