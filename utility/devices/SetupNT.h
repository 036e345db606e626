// The installation steps of the NT family from Windows 2000 on: the port through
// the monitor's configuration channel, the driver and the printer through the
// system's printer-installation command.
#pragma once

#include <vector>

#include "Setup.h"

class BASEWERK_API CSetupNT : public CSetup {
public:
    explicit CSetupNT(CSetupSource* source);

    CString GetEnvironment() override;
    CString GetMonitorDllName() override;
    // The port record goes to the monitor's "AddPort" command; a port that exists
    // counts as success.
    DWORD LsAddPort(CSetupError& error) override;
    // The command adds them here: both answer ERROR_CALL_NOT_IMPLEMENTED.
    DWORD LsAddPrinterDriver(CSetupError& error) override;
    DWORD LsAddPrinter(CSetupError& error) override;
    // Runs the printer-installation command and waits for it to end, keeping the
    // thread's messages moving.
    DWORD LsLaunchInf(CSetupError& error) override;

    // The command line of the printer-installation command; false (and the record
    // filled with ERROR_INVALID_PARAMETER) when a name holds a double quote, which
    // would end its argument and start others.
    bool BuildInstallCommand(CSetupError& error, CString& command) const;
    // The record the monitor's "AddPort" command takes: the system's PORT_DATA_1 for
    // the standard TCP/IP monitor, the maker's 548-byte record for any other. False
    // (and the record filled with ERROR_INVALID_PARAMETER) when a name or the
    // address does not fit its field: nothing is cut.
    bool BuildPortRecord(CSetupError& error, std::vector<BYTE>& record) const;

protected:
    DWORD AddPortT(CSetupError& error);

private:
    DWORD SendPortRecord(CSetupError& error);
};

class BASEWERK_API CSetup2K : public CSetupNT {
public:
    explicit CSetup2K(CSetupSource* source);
};

class BASEWERK_API CSetupXP : public CSetupNT {
public:
    explicit CSetupXP(CSetupSource* source);
};
