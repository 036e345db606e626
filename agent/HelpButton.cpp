/*
 * Keeps three 16 x 16 icons for an owner-drawn button, loaded before its window is made and held
 * until the object dies. DrawItem runs only if the caller's style includes BS_OWNERDRAW, since
 * Create passes the style on unchanged.
 */
#include "HelpButton.h"

#include "Resources.h"
#include "Trace.h"

namespace {

HICON LoadIcon16(UINT id, LPCSTR name, LPCSTR who) {
    // Loaded without LR_SHARED, the icon belongs to the button, so the destructor has to destroy
    // it.
    HICON icon = static_cast<HICON>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
    if (icon == nullptr) Trace("%s::Create() : Unable to load %s icon\n", who, name);
    return icon;
}

}  // namespace

CHelpButton::~CHelpButton() {
    for (HICON icon : {m_hIcon, m_hFocused, m_hSelected})
        if (icon) ::DestroyIcon(icon);
}

BOOL CHelpButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // An icon from an earlier call is kept, not leaked. A failed load is only traced and the
    // button is still made.
    if (m_hIcon == nullptr) m_hIcon = LoadIcon16(IDI_ICON_HELP, "IDI_ICON_HELP", "CHelpButton");
    if (m_hFocused == nullptr)
        m_hFocused = LoadIcon16(IDI_ICON_FOCUSED_HELP, "IDI_ICON_FOCUSED_HELP", "CHelpButton");
    if (m_hSelected == nullptr)
        m_hSelected = LoadIcon16(IDI_ICON_SELECTED_HELP, "IDI_ICON_SELECTED_HELP", "CHelpButton");
    return CButton::Create(caption, style, rect, parent, id);
}

void CHelpButton::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item == nullptr) return;
    HICON icon = (item->itemState & ODS_SELECTED) ? m_hSelected : m_hIcon;
    if (icon)
        ::DrawIconEx(item->hDC, item->rcItem.left, item->rcItem.top, icon, 16, 16, 0, nullptr,
                     DI_NORMAL);
}
