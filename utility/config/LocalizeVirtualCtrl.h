// A control drawn by its dialog rather than made as a window (an image or an
// animation): its bounds, caption, file, extra parameter and colour mask; and the
// list of them.
#pragma once

#include "BasewerkApi.h"
#include "LocalizeElement.h"
#include "LocalizeRect.h"
#include "LocalizeString.h"

class BASEWERK_API CLocalizeVirtualCtrl : public CLocalizeElement {
    DECLARE_DYNAMIC(CLocalizeVirtualCtrl)

public:
    explicit CLocalizeVirtualCtrl(LPCTSTR name);
    CLocalizeVirtualCtrl(const CLocalizeVirtualCtrl& source);
    CLocalizeVirtualCtrl& operator=(const CLocalizeVirtualCtrl&) = delete;
    ~CLocalizeVirtualCtrl() override;

    // Control type, file name, extra parameter, colour mask; no base part, no
    // sub-objects.
    void Serialize(CArchive& ar) override;
    // Its file first, then the sub-objects' files; counts one more.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;

    CLocalizeRect* GetBounds() const;
    CLocalizeString* GetCaption() const;
    TVirtualCtrlType GetControlType() const { return m_eControlType; }
    void SetControlType(TVirtualCtrlType type) { m_eControlType = type; }
    CString GetFileName() const { return m_strFileName; }
    void SetFileName(LPCTSTR name) { m_strFileName = name ? name : _T(""); }
    int GetParamEx() const { return m_nParamEx; }
    void SetParamEx(int value) { m_nParamEx = value; }
    CString GetColorMask() const { return m_strColorMask; }
    void SetColorMask(LPCTSTR mask) { m_strColorMask = mask ? mask : _T(""); }

private:
    TVirtualCtrlType m_eControlType = vctUnknown;
    CString m_strFileName;
    int m_nParamEx = -1;
    CString m_strColorMask;
};

class BASEWERK_API CLocalizeVirtualCtrls : public CContainer {
public:
    explicit CLocalizeVirtualCtrls(LPCTSTR name);
    CLocalizeVirtualCtrls(const CLocalizeVirtualCtrls& source);
    CLocalizeVirtualCtrls& operator=(const CLocalizeVirtualCtrls&) = delete;
    ~CLocalizeVirtualCtrls() override;

    // Null past the end, or when no item has the name (case-sensitive).
    CLocalizeVirtualCtrl* GetVirtualCtrl(int index) const;
    CLocalizeVirtualCtrl* GetVirtualCtrl(LPCTSTR name) const;

protected:
    CCustomObject* CreateCustomObject() override;
};
