// Runs a system command hidden and collects what it writes.
#pragma once

#include <afx.h>

#include "WifiTypes.h"

class AIRBRACK_CLASS CCmdLineHelper {
public:
    CCmdLineHelper() = default;
    CCmdLineHelper(const CCmdLineHelper&) {}
    CCmdLineHelper& operator=(const CCmdLineHelper&) { return *this; }
    virtual ~CCmdLineHelper() = default;

    // Runs the command line hidden, its standard output and error on one pipe,
    // and returns everything it wrote, byte for byte, once it has ended. The
    // program is a bare name of the system folder (".exe" added when it has no
    // extension) or a full path; never a shell and never the current folder's
    // program. False with an empty output when it cannot be found or started.
    static bool ExecuteSystemCommand(const CString& command, CString& output);
};
