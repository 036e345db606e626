// A control inside a localised dialog: a view with a look, an associated file,
// two icons and a tooltip; and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "LocalizeIcon.h"
#include "LocalizeSubView.h"

class BASEWERK_API CLocalizeControl : public CLocalizeSubView {
    DECLARE_DYNAMIC(CLocalizeControl)

public:
    explicit CLocalizeControl(LPCTSTR name);
    CLocalizeControl(const CLocalizeControl& source);
    CLocalizeControl& operator=(const CLocalizeControl&) = delete;
    ~CLocalizeControl() override;

    // The control style and the associated file name; no base part, no sub-objects.
    void Serialize(CArchive& ar) override;
    // The sub-objects' files, then the associated file; counts one more.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;

    CLocalizeIcon* GetIcon() const;
    CLocalizeIcon* GetIconOver() const;
    CLocalizeString* GetTooltip() const;
    TControlStyle GetControlStyle() const { return m_eControlStyle; }
    CString GetControlStyleString() const { return CUtility::ControlStyleString(m_eControlStyle); }
    CString GetAssociateFileName() const { return m_strAssociateFileName; }

private:
    TControlStyle m_eControlStyle = csStandard;
    CString m_strAssociateFileName;
};

class BASEWERK_API CLocalizeControls : public CLocalizeSubViews {
public:
    explicit CLocalizeControls(LPCTSTR name);
    CLocalizeControls(const CLocalizeControls& source);
    CLocalizeControls& operator=(const CLocalizeControls&) = delete;
    ~CLocalizeControls() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeControl* GetControl(int index) const;
    CLocalizeControl* GetControl(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
