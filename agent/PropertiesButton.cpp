/*
 * Loads its icons when the button is created and paints one of them according to the item state.
 * Windows asks for DrawItem only if the caller's style includes BS_OWNERDRAW.
 */
#include "PropertiesButton.h"

#include "Resources.h"
#include "Trace.h"

namespace {

// Loaded without LR_SHARED, so each icon belongs to the button and the destructor has to destroy
// it.
HICON LoadIcon16(UINT id, LPCSTR name) {
    HICON icon = static_cast<HICON>(
        ::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id), IMAGE_ICON, 16, 16, 0));
    if (icon == nullptr) Trace("CPropertiesButton::Create() : Unable to load %s icon\n", name);
    return icon;
}

}  // namespace

CPropertiesButton::~CPropertiesButton() {
    for (HICON icon : {m_hIcon, m_hFocused, m_hSelected, m_hDisabled})
        if (icon) ::DestroyIcon(icon);
}

BOOL CPropertiesButton::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent,
                               UINT id) {
    // Icons already loaded are kept, so a repeated Create leaks none. A failed load is traced but
    // does not stop the button from being created.
    if (m_hIcon == nullptr) m_hIcon = LoadIcon16(IDI_ICON_PROPERTIES, "IDI_ICON_PROPERTIES");
    if (m_hFocused == nullptr)
        m_hFocused = LoadIcon16(IDI_ICON_FOCUSED_PROPERTIES, "IDI_ICON_FOCUSED_PROPERTIES");
    if (m_hSelected == nullptr)
        m_hSelected = LoadIcon16(IDI_ICON_SELECTED_PROPERTIES, "IDI_ICON_SELECTED_PROPERTIES");
    if (m_hDisabled == nullptr)
        m_hDisabled = LoadIcon16(IDI_ICON_DISABLED_PROPERTIES, "IDI_ICON_DISABLED_PROPERTIES");
    return CButton::Create(caption, style, rect, parent, id);
}

void CPropertiesButton::DrawItem(LPDRAWITEMSTRUCT item) {
    if (item == nullptr) return;
    HICON icon = m_hIcon;
    // Disabled takes precedence over selected; a missing icon draws nothing.
    if (item->itemState & ODS_DISABLED)
        icon = m_hDisabled;
    else if (item->itemState & ODS_SELECTED)
        icon = m_hSelected;
    if (icon)
        ::DrawIconEx(item->hDC, item->rcItem.left, item->rcItem.top, icon, 16, 16, 0, nullptr,
                     DI_NORMAL);
}
