// The agent's popup menu: every item owner-drawn with a 16 x 15 image beside its
// text, in an XP look (image bar, light highlight, faded images) or the classic
// look (system menu colours, raised and sunken image boxes, embossed disabled items).
#pragma once

#include <afxcmn.h>
#include <afxwin.h>

#include <memory>
#include <vector>

#include "VqMenuItemData.h"

class CVqMenu : public CMenu {
    DECLARE_DYNCREATE(CVqMenu)
public:
    // One value for every menu of the process.
    static BOOL s_xpLookWhenThemed;
    static BOOL s_xpLookWhenClassic;
    static BOOL s_xpExtras;
    static BOOL s_selectDisabledClassic;
    static BOOL s_selectDisabledXP;
    static constexpr int kImageWidth = 16;
    static constexpr int kImageHeight = 15;

    CVqMenu();
    ~CVqMenu() override;

    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;
    virtual BOOL LoadMenuResource(UINT nID);
    virtual BOOL LoadMenuResource(LPCTSTR lpszName);
    virtual void Destroy();

    BOOL AppendItem(LPCTSTR text, UINT flags, UINT_PTR command, int imageIndex = -1);
    BOOL AppendImageItem(LPCTSTR text, UINT flags, UINT_PTR command, CImageList* list,
                         int imageIndex);
    BOOL GetMenuText(UINT id, CString& text, UINT flags = MF_BYCOMMAND);
    CVqMenu* FindCommandMenu(UINT command, int* position);
    CMenu* GetSubMenuAt(int position);

    static BOOL IsThemedLook();
    static BOOL UseXPLook();
    // The current theme is the classic one (read once per process).
    static BOOL IsClassicTheme();
    // Forgets the theme test's answer (tests change the registry between cases).
    static void ResetThemeTest();

    // Each item's data, owned by the menu; its address is the item's data.
    const std::vector<std::unique_ptr<CVqMenuItemData>>& GetItems() const { return m_items; }

protected:
    static BOOL BuildItemImages(CImageList* source, int index, CImageList* target);
    void DrawItemXP(LPDRAWITEMSTRUCT dis, CVqMenuItemData* data);
    void DrawItemClassic(LPDRAWITEMSTRUCT dis, CVqMenuItemData* data);
    static int Gap();

    LOGFONTA m_menuFont{};
    std::vector<std::unique_ptr<CVqMenuItemData>> m_items;
    std::vector<HMENU> m_subMenus;

private:
    BOOL Append(UINT flags, UINT_PTR command, CVqMenuItemData* data);
};
