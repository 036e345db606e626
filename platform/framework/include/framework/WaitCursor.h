// The wait cursor for the length of a busy operation: shown when made, the cursor
// before it back when destroyed. Nested ones restore in turn.
#pragma once

#include "framework/AfxDef.h"
#include "framework/Types.h"

class AFX_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

    // Shows the wait cursor again, after something (a message box) changed it.
    void Restore();

private:
    HCURSOR m_hPrevious;
};
