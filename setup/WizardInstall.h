// The install thread's work: the current printer of the set-up parameters
// installed through the spooler with the installation step of the running system,
// its port named after the printer's host name or, without one, its address.
#pragma once

#include <afx.h>

#include "GlxParam.h"
#include "PrinterDescList.h"
#include "SetupError.h"

// Fills the description's printer and port names and the parameters' host name or
// address text from the record, then runs the step. The failing step (if any) is
// left in `result`, which carries a non-zero code whenever the installation failed;
// answers the step's result (0 when installed).
DWORD InstallWizardPrinter(CPrinterDescList& params, const GlxParam& record, CSetupError& result);

// The port of a printer without a host name: "ZRN_" and the address's four octets,
// each of at least three digits ("ZRN_192_168_001_010").
CString MakeWizardPortName(const BYTE address[4]);
