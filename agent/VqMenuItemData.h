// What the owner-drawn menu keeps of one item; its address is the item's data.
#pragma once

#include <afxcmn.h>

#include <memory>

class CVqMenuItemData {
public:
    CVqMenuItemData() = default;
    CVqMenuItemData(const CVqMenuItemData&) = delete;
    CVqMenuItemData& operator=(const CVqMenuItemData&) = delete;

    CString m_strText;             // a tab separates the right-aligned part
    int m_nImageIndex = -1;        // in m_pImages; -1 without own images
    int m_nSharedImageIndex = -1;  // in the class-wide table; -1 when none
    int m_nOwnImage = -1;          // 0 with own images
    UINT m_nFlags = 0;
    UINT_PTR m_nCommand = 0;  // or the submenu handle of a popup item
    DWORD m_dwSpare1 = 0;
    std::unique_ptr<CImageList> m_pImages;  // normal image, then faded, shadow, disabled
    DWORD m_dwSpare2 = 0;
};
