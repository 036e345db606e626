// The installation steps of the 9x family: the port and language monitors, the
// monitor's registry settings for a silent AddPort, the driver and the printer
// through the spooler.
#pragma once

#include "Setup.h"

class BASEWERK_API CSetup9x : public CSetup {
public:
    explicit CSetup9x(CSetupSource* source);

    // The base name, then the base name with " (n)".
    DWORD LsFindANameForThePrinter(CSetupError& error, CString& name, LPCTSTR baseName) override;
    CString GetEnvironment() override;
    CString GetMonitorDllName() override;
    // The port monitor, then the language monitor.
    DWORD LsAddMonitor(CSetupError& error) override;
    // The monitor's settings for the port, then the spooler's AddPort.
    DWORD LsAddPort(CSetupError& error) override;
    DWORD LsAddPrinterDriver(CSetupError& error) override;
    DWORD LsAddPrinter(CSetupError& error) override;
    // There is no printer-installation command here: ERROR_CALL_NOT_IMPLEMENTED.
    DWORD LsLaunchInf(CSetupError& error) override;
};

class BASEWERK_API CSetup98 : public CSetup9x {
public:
    explicit CSetup98(CSetupSource* source);
};

class BASEWERK_API CSetupMe : public CSetup9x {
public:
    explicit CSetupMe(CSetupSource* source);
};
