#include "WizardInstall.h"

#include <memory>
#include <new>

#include "OSVersionInfo.h"
#include "Setup9x.h"
#include "SetupNT.h"
#include "WizmoraLog.h"

namespace {

std::unique_ptr<CSetup> MakeSetupForSystem(CPrinterDescList& params) {
    if (IsWin98()) return std::unique_ptr<CSetup>(new (std::nothrow) CSetup98(&params));
    if (IsWinMe()) return std::unique_ptr<CSetup>(new (std::nothrow) CSetupMe(&params));
    if (IsWin2000()) return std::unique_ptr<CSetup>(new (std::nothrow) CSetup2K(&params));
    return std::unique_ptr<CSetup>(new (std::nothrow) CSetupXP(&params));
}

}  // namespace

CString MakeWizardPortName(const BYTE address[4]) {
    CString name;
    name.Format("ZRN_%.3d_%.3d_%.3d_%.3d", address[0], address[1], address[2], address[3]);
    return name;
}

DWORD InstallWizardPrinter(CPrinterDescList& params, const GlxParam& record, CSetupError& result) {
    result = CSetupError();
    Log("Installation du driver");
    CPrinterDesc* desc = params.GetCurrent();
    if (!desc) {
        // The parameters name no printer: nothing to install.
        result.Set("GetCurrent", ERROR_INVALID_DATA, "No printer description");
        Log("CWizardControl::Action8() : No current printer description\n");
        return ERROR_INVALID_DATA;
    }
    const CString defaultName = desc->GetPrinterDefaultName();

    std::unique_ptr<CSetup> setup = MakeSetupForSystem(params);
    if (!setup) {
        result.Set("new", 8, "Unable to allocate memory");
        Log("CWizardControl::Action8() : Unable to construct pSetup\n");
        return 8;
    }

    CString printerName;
    setup->LsFindANameForThePrinter(result, printerName, defaultName);
    desc->SetPrinterName(printerName);

    // The printer's host name stays within its field: a full field has no terminator.
    const CString hostName(record.netbiosName2,
                           static_cast<int>(strnlen(record.netbiosName2, kGlxNetbiosSize)));
    CString portName;
    if (!hostName.IsEmpty()) {
        portName = hostName;
        params.SetExtraText2(hostName);
    } else {
        portName = MakeWizardPortName(record.ipAddress);
        CString address;
        address.Format("%.3d.%.3d.%.3d.%.3d", record.ipAddress[0], record.ipAddress[1],
                       record.ipAddress[2], record.ipAddress[3]);
        params.SetAddress(address);
    }
    desc->SetPortName(portName);

    const DWORD status = setup->Run(result);
    // A step may fail without naming itself (the XP step on a system it does not
    // know): the result page shows success for an empty record, so it gets the code.
    if (status != 0 && result.GetCode() == 0)
        result.Set("Run", status, "pSetup->Run() failed. GetLastError() = %d",
                   static_cast<int>(status));
    if (status != 0)
        Log("CWizardControl::Action8() : pSetup->Run() failed. GetLastError() = %d\n",
            static_cast<int>(status));
    return status;
}
