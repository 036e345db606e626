// CPrinterUtility: drawing helpers for printed pages.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"

class BASEWERK_API CPrinterUtility {
public:
    virtual ~CPrinterUtility();

    // Draws text so that it ends at x and returns its left edge; with no
    // context nothing is drawn and x comes back.
    static int TextOutRightAlign(CDC* dc, int x, int y, CString text);
};
