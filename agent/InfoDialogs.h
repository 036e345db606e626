// What the about, information and help dialogs share: their font, the whole
// client area dragging the window, and F1 doing nothing.
#pragma once

#include <afxwin.h>

#include <memory>

#include "AgentIdentity.h"

namespace info_dialogs {

// The 9-point font of the dialogs; FALSE (traced) when it cannot be made.
BOOL CreateDialogFont(CFont& font, LPCSTR who);
// Sets the font (redrawn) on the dialog and each control of the list that exists.
void ApplyFont(CWnd* dialog, CFont& font, std::initializer_list<int> controls);
// "Caption" where the default answer is "client".
LRESULT DragAnywhere(LRESULT defaultHit);
// A brush of the agent's "BkColor" setting over the button face; null (traced) on
// failure.
std::unique_ptr<CBrush> CreateBackgroundBrush(const CAgentIdentity& identity, LPCSTR who);
// The agent's "TextColor" setting over the button text.
COLORREF TextColorSetting(const CAgentIdentity& identity);
// The file the user picks in the save dialog of an export, or "" when cancelled.
CString AskExportPath(CWnd* parent, UINT filesText, LPCSTR extension);
// Tells the user that the export to path failed, with the system's error code.
void ReportExportFailure(CWnd* parent, LPCSTR path, DWORD error);

}  // namespace info_dialogs
