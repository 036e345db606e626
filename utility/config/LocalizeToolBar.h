// A localised toolbar: its look, the size of its buttons and their images, and
// its buttons, each with an icon, a caption, a command and a button style.
#pragma once

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"
#include "Utility.h"

// Of a fixed width: values read from files or passed by callers beyond the listed
// ones stay values of the type, handled as unknown.
enum TButtonStyle : int {
    bsSeparator = 0,
    bsButton = 1,
    bsCheckBox = 2,
    bsGroup = 3,
    bsCheckGroup = 4,
};

class BASEWERK_API CLocalizeToolBarButton : public CElement {
    DECLARE_DYNAMIC(CLocalizeToolBarButton)

public:
    CLocalizeToolBarButton();
    CLocalizeToolBarButton(const CLocalizeToolBarButton& source);
    CLocalizeToolBarButton& operator=(const CLocalizeToolBarButton&) = delete;
    ~CLocalizeToolBarButton() override;

    void Serialize(CArchive& ar) override;
    // Buttons do not list their icon: 0, with a message box saying so.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetIcon() const { return m_IconFileName; }
    CString GetString() const { return m_String; }
    CString GetCommand() const { return m_Command; }
    TButtonStyle GetButtonStyle() const { return m_ButtonStyle; }
    bool GetEnable() const { return m_bEnable; }
    int GetIndex() const { return m_Index; }

    // Ignoring case; null or any other name is a separator.
    static TButtonStyle ButtonStyle(LPCTSTR name);
    // Other values give "Separator".
    static CString ButtonStyleString(int style);

private:
    CString m_IconFileName;
    CString m_String;
    CString m_Command;
    TButtonStyle m_ButtonStyle = bsButton;
    bool m_bEnable = true;
    int m_Index = 0;
};

class BASEWERK_API CLocalizeToolBar : public CContainer {
    DECLARE_DYNAMIC(CLocalizeToolBar)

public:
    CLocalizeToolBar();
    // Deep: the copy owns copies of the buttons.
    CLocalizeToolBar(const CLocalizeToolBar& source);
    CLocalizeToolBar& operator=(const CLocalizeToolBar&) = delete;
    ~CLocalizeToolBar() override;

    void Serialize(CArchive& ar) override;
    // The sum over the buttons, with a message box saying it is not supported.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    TControlStyle GetControlStyle() const { return m_ControlStyle; }
    CSize GetButton() const { return CSize(m_ButtonWidth, m_ButtonHeight); }
    // The button less the frame the toolbar draws around its image.
    CSize GetImage() const { return CSize(m_ImageWidth, m_ImageHeight); }
    CString GetCtrlColor() const { return m_CtrlColor; }
    CString GetTextColor() const { return m_TextColor; }

    // Null past the end or when no button has the name (case-sensitive).
    CLocalizeToolBarButton* GetToolBarButton(int index) const;
    CLocalizeToolBarButton* GetToolBarButton(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;

private:
    void UpdateImageSize();

    TControlStyle m_ControlStyle = csStandard;
    int m_ButtonWidth = 80;
    int m_ButtonHeight = 51;
    int m_ImageWidth = 70;
    int m_ImageHeight = 27;
    CString m_CtrlColor;
    CString m_TextColor;
};
