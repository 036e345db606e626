// A view inside a localised dialog: its bounds and caption, whether it is enabled
// and visible; and the list of them.
#pragma once

#include "BasewerkApi.h"
#include "LocalizeElement.h"
#include "LocalizeRect.h"
#include "LocalizeString.h"

class BASEWERK_API CLocalizeSubView : public CLocalizeElement {
    DECLARE_DYNAMIC(CLocalizeSubView)

public:
    explicit CLocalizeSubView(LPCTSTR name);
    CLocalizeSubView(const CLocalizeSubView& source);
    CLocalizeSubView& operator=(const CLocalizeSubView&) = delete;
    ~CLocalizeSubView() override;

    // The form is empty.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;

    // Null once a description renamed the sub-object (its element's name differed
    // in case).
    CLocalizeRect* GetBounds() const;
    CLocalizeString* GetCaption() const;
    bool GetEnable() const { return m_bEnable; }
    bool GetVisible() const { return m_bVisible; }

private:
    bool m_bEnable = true;
    bool m_bVisible = true;
};

class BASEWERK_API CLocalizeSubViews : public CContainer {
public:
    explicit CLocalizeSubViews(LPCTSTR name);
    // Controls in the list are copied as controls.
    CLocalizeSubViews(const CLocalizeSubViews& source);
    CLocalizeSubViews& operator=(const CLocalizeSubViews&) = delete;
    ~CLocalizeSubViews() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeSubView* GetSubView(int index) const;
    CLocalizeSubView* GetSubView(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
