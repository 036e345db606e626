// The wait cursor of a busy operation.
#include <windows.h>

#include "framework/WaitCursor.h"

namespace {

HCURSOR WaitShape() { return ::LoadCursorW(nullptr, MAKEINTRESOURCEW(32514)); }  // IDC_WAIT

}  // namespace

CWaitCursor::CWaitCursor() : m_hPrevious(::SetCursor(WaitShape())) {}

CWaitCursor::~CWaitCursor() { ::SetCursor(m_hPrevious); }

void CWaitCursor::Restore() { ::SetCursor(WaitShape()); }
