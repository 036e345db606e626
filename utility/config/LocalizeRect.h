// A rectangle of a localised description (a control's or a view's bounds).
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"
#include "Element.h"

class BASEWERK_API CLocalizeRect : public CElement {
    DECLARE_DYNAMIC(CLocalizeRect)

public:
    explicit CLocalizeRect(LPCTSTR name);
    CLocalizeRect(const CLocalizeRect& source);
    CLocalizeRect& operator=(const CLocalizeRect&) = delete;
    ~CLocalizeRect() override;

    // The form is empty.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CRect GetRect() const { return m_Rect; }
    void SetRect(const CRect& rect) { m_Rect = rect; }

private:
    CRect m_Rect;
};
