// The tray applet's popup menu: the owner-drawn menu with the tray-state images.
#pragma once

#include "VqMenu.h"

class CVqTrayMenu : public CVqMenu {
public:
    CVqTrayMenu() = default;
    ~CVqTrayMenu() override;

    // Rebuilds the list of state images: icons 131, 132, 134, 131, 133.
    void LoadStateIcons();
    BOOL AppendStateItem(LPCTSTR text, UINT flags, UINT_PTR command, int imageIndex);

    CImageList& GetStateImages() { return m_stateImages; }

private:
    CImageList m_stateImages;
};
