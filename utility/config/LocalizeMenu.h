// A localised menu: a menu item whose children are its sub-menu items, read from
// and written to XML (attributes) and archives (this item's values only).
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Utility.h"

class BASEWERK_API CLocalizeMenu : public CContainer {
    DECLARE_DYNAMIC(CLocalizeMenu)

public:
    explicit CLocalizeMenu(bool separator = false);
    CLocalizeMenu(LPCTSTR string, LPCTSTR command);
    // Deep: the copy owns copies of the sub-menus.
    CLocalizeMenu(const CLocalizeMenu& source);
    CLocalizeMenu& operator=(const CLocalizeMenu&) = delete;
    ~CLocalizeMenu() override;

    void Serialize(CArchive& ar) override;
    // Menus refer to no file of their own: the sum over the sub-menus, with a
    // message box saying so.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    TControlStyle GetControlStyle() const { return m_ControlStyle; }
    CString GetBitmap() const { return m_BitmapFileName; }
    CString GetString() const { return m_String; }
    CString GetCommand() const { return m_Command; }
    TMenuOption GetMenuOption() const { return m_MenuOption; }
    TMenuType GetMenuType() const { return m_MenuType; }
    bool GetEnable() const { return m_bEnable; }
    CString GetBackgroundColor() const { return m_BackgroundColor; }
    CString GetBorderColor() const { return m_BorderColor; }
    CString GetTextColor() const { return m_TextColor; }
    CString GetFont() const { return m_Font; }

    void SetControlStyle(TControlStyle style) { m_ControlStyle = style; }
    void SetString(LPCTSTR text) { m_String = text ? text : _T(""); }
    void SetCommand(LPCTSTR text) { m_Command = text ? text : _T(""); }
    void SetMenuOption(TMenuOption option) { m_MenuOption = option; }
    void SetBackgroundColor(LPCTSTR text) { m_BackgroundColor = text ? text : _T(""); }
    void SetBorderColor(LPCTSTR text) { m_BorderColor = text ? text : _T(""); }
    void SetTextColor(LPCTSTR text) { m_TextColor = text ? text : _T(""); }
    void SetFont(LPCTSTR text) { m_Font = text ? text : _T(""); }

    // Null past the end.
    CLocalizeMenu* GetMenu(int index) const;
    // This item or the first sub-menu, depth first, whose command equals the text
    // ignoring case; null when none.
    CLocalizeMenu* FindMenu(LPCTSTR command);

protected:
    CCustomObject* CreateCustomObject() override;

private:
    TControlStyle m_ControlStyle = csStandard;
    CString m_BitmapFileName;
    CString m_String;
    CString m_Command;
    TMenuOption m_MenuOption = moStandard;
    TMenuType m_MenuType = mtString;
    bool m_bEnable = true;
    CString m_BackgroundColor;
    CString m_BorderColor;
    CString m_TextColor;
    CString m_Font;
};
