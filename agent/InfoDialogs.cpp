/*
 * Holds the steps the dialogs have in common: making and setting the font, reading the colours,
 * dragging by the client area, and the two user prompts of an export. The functions keep no state.
 * Fonts and brushes belong to the calling dialog, which must keep them as long as its controls use
 * them.
 */
#include "InfoDialogs.h"

#include <afxdlgs.h>

#include "DeviceInformation.h"
#include "InfoResourceIds.h"
#include "Trace.h"

namespace info_dialogs {

BOOL CreateDialogFont(CFont& font, LPCSTR who) {
    // A font that already has a handle is reused, as creating over it would lose the old one.
    if (font.GetSafeHandle() != nullptr) return TRUE;
    if (font.CreatePointFont(90, "Arial Unicode MS")) return TRUE;
    Trace("%s : CreatePointFont() failed. GetLastError() = %d\n", who, GetLastError());
    return FALSE;
}

void ApplyFont(CWnd* dialog, CFont& font, std::initializer_list<int> controls) {
    // WM_SETFONT does not reach child windows, so each control is given the font by itself.
    dialog->SetFont(&font, TRUE);
    for (int id : controls)
        if (CWnd* control = dialog->GetDlgItem(id)) control->SetFont(&font, TRUE);
}

// The hit-test answers (HTCLIENT, HTCAPTION), which the windowing layer does not name.
constexpr LRESULT kHitClient = 1;
constexpr LRESULT kHitCaption = 2;

LRESULT DragAnywhere(LRESULT defaultHit) {
    // Windows then treats a press on the background as one on a title bar and moves the window.
    // Buttons and trees answer their own hit tests and still get their clicks.
    return defaultHit == kHitClient ? kHitCaption : defaultHit;
}

std::unique_ptr<CBrush> CreateBackgroundBrush(const CAgentIdentity& identity, LPCSTR who) {
    COLORREF color = identity.GetColorSetting("BkColor", ::GetSysColor(COLOR_BTNFACE));
    auto brush = std::make_unique<CBrush>();
    if (!brush->CreateSolidBrush(color)) {
        Trace("%s : CreateSolidBrush() failed. GetLastError() = %d\n", who, GetLastError());
        return nullptr;
    }
    return brush;
}

COLORREF TextColorSetting(const CAgentIdentity& identity) {
    return identity.GetColorSetting("TextColor", ::GetSysColor(COLOR_BTNTEXT));
}

CString AskExportPath(CWnd* parent, UINT filesText, LPCSTR extension) {
    CString filter, initial;
    // For "Info" this gives "Info Files (*.Info)|*.Info|All Files (*.*)|*.*||"; the double bar
    // ends the list.
    filter.Format("%s (*.%s)|*.%s|%s (*.*)|*.*||", static_cast<LPCSTR>(LoadText(filesText)),
                  extension, extension, static_cast<LPCSTR>(LoadText(IDS_ALL_FILES)));
    initial.Format("*.%s", extension);
    CFileDialog dialog(FALSE, extension, initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter,
                       parent);
    if (dialog.DoModal() != IDOK) return CString();
    return dialog.GetPathName();
}

void ReportExportFailure(CWnd* parent, LPCSTR path, DWORD error) {
    CString text = FormatText(IDS_EXPORT_FAILED, path, static_cast<int>(error));
    ::MessageBoxA(parent ? parent->GetSafeHwnd() : nullptr, text, nullptr,
                  MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace info_dialogs
