/*
 * Fills an image list with the tray-state icons and lends it to the base menu for each state item.
 */
#include "VqTrayMenu.h"

CVqTrayMenu::~CVqTrayMenu() { Destroy(); }

void CVqTrayMenu::LoadStateIcons() {
    m_stateImages.DeleteImageList();
    m_stateImages.Create(kImageWidth, kImageHeight, 0xFF, 1, 1);
    HINSTANCE module = AfxGetResourceHandle();
    // The order sets the image indexes: 1 is icon 132, 4 is icon 133.
    for (UINT id : {131u, 132u, 134u, 131u, 133u}) {
        HICON icon = ::LoadIconA(module, MAKEINTRESOURCEA(id));
        m_stateImages.Add(icon);
    }
}

BOOL CVqTrayMenu::AppendStateItem(LPCTSTR text, UINT flags, UINT_PTR command, int imageIndex) {
    return AppendImageItem(text, flags, command, &m_stateImages, imageIndex);
}
