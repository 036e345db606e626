// The base of the localised description elements (applications, resources,
// dialogs, views, controls): a fixed list of named sub-objects that the derived
// constructors add, and the free parameters read from the description.
//
// Archive form: the base part, each sub-object's form in list order, then the
// parameter list's container form (its base part and count; parameters store
// nothing, so none is restored).
#pragma once

#include <memory>

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"
#include "LocalizeParam.h"

class BASEWERK_API CLocalizeElement : public CElement {
    DECLARE_DYNAMIC(CLocalizeElement)

public:
    explicit CLocalizeElement(LPCTSTR name);
    // Copies the parameters; the derived classes copy their sub-objects, so that
    // nothing is shared with the source.
    CLocalizeElement(const CLocalizeElement& source);
    CLocalizeElement& operator=(const CLocalizeElement&) = delete;
    ~CLocalizeElement() override;

    void Serialize(CArchive& ar) override;
    // The sum over the sub-objects.
    int InventoryFiles(CDictionary* list, LPCTSTR tag) override;
    // Each sub-object loads from the first child element of its name (ignoring
    // case) and keeps what it holds without one; the parameters are read anew.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    bool ParamExist(LPCTSTR name) const { return Find(name) != -1; }
    CLocalizeParam* GetParam(LPCTSTR name) const { return GetCustomParam(name); }
    // A missing parameter gives the empty text, 0 or false.
    CString GetStringParam(LPCTSTR name) const;
    int GetIntegerParam(LPCTSTR name) const;
    bool GetBooleanParam(LPCTSTR name) const;
    CString GetFileParam(LPCTSTR name) const;
    CString GetColorParam(LPCTSTR name) const;

protected:
    int Add(CCustomObject* object);
    // The first parameter of the name (case-sensitive), or -1.
    int Find(LPCTSTR name) const;
    CCustomObject* GetCustomObject(LPCTSTR name) const;
    CLocalizeParam* GetCustomParam(LPCTSTR name) const;
    CContainer* GetCustomObjects() const { return m_pObjects.get(); }
    CContainer* GetCustomParams() const { return m_pParams.get(); }

    // A copy of the source's sub-object at the index, of the class Item, added to
    // this element's list; the index is the source's own list order.
    template <class Item>
    void AddCopy(const CLocalizeElement& source, int index) {
        CCustomObject* object = source.m_pObjects->GetCustomObject(index);
        Add(new Item(*static_cast<Item*>(object)));
    }

private:
    std::unique_ptr<CContainer> m_pObjects;
    std::unique_ptr<CContainer> m_pParams;
};
