// The process-wide debug output every log line passes through: the debugger
// output, and the last line kept for whoever asks.
#pragma once

#include <afx.h>

#include "WifiTypes.h"

class AIRBRACK_CLASS CDebugOutput {
public:
    virtual ~CDebugOutput();
    CDebugOutput(const CDebugOutput&) = delete;
    CDebugOutput& operator=(const CDebugOutput&) = delete;

    static CDebugOutput& GetInstance();
    void Trace(const CString& text);
    // Empty before the first trace.
    CString GetLastTrace() const;

    // Made when the library attaches and destroyed when it detaches.
    static void Attach();
    static void Detach();

protected:
    CDebugOutput();

private:
    static CDebugOutput* m_Instance;
    CString m_strLastTrace;
};
