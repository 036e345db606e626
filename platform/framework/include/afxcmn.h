// The framework's common-control classes (CImageList, CProgressCtrl, CTreeCtrl,
// CRichEditCtrl, ...), with the windowing classes of afxwin.h.
#pragma once

#include "afxwin.h"

#include "framework/CommonControls.h"
