// Ctrlvane's labels as framework objects: CLabel and CTovaLabel, each joining a
// dialog's control of the library's label classes (CtrlvaneClasses.h).
#pragma once

#include "afxwin.h"
#include "ctrlvane/CtrlvaneClasses.h"

class CLabel : public CStatic {
public:
    // The label's text from a string of the program's own width.
    void SetWindowTextW(const CString& text) { ::SetWindowText(m_hWnd, text.GetString()); }
    using CWnd::SetWindowText;
};

class CTovaLabel : public CLabel {};
