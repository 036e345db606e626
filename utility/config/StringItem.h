// One localised text: a key with one text per language, kept as a dictionary whose
// keys are the language names (in insertion order, matched ignoring case).
//
// XML: an element "StringItem" with "Class" and "Id" (the key) and either one child
// element per language (the element form, how every item starts) or one attribute
// per language (the packed form). Archive form: the dictionary as counted UTF-16
// pairs, then the key as an 8-bit string; no class or object name.
#pragma once

#include <memory>

#include "Element.h"

class CDictionary;

class BASEWERK_API CStringItem : public CElement {
    DECLARE_DYNCREATE(CStringItem)

public:
    CStringItem();
    explicit CStringItem(LPCTSTR key);
    // The item owns its dictionary: a member-wise copy would share it.
    CStringItem(const CStringItem&) = delete;
    CStringItem& operator=(const CStringItem&) = delete;
    ~CStringItem() override;

    // Loading throws the framework's archive exception for a damaged form (a
    // count or a length beyond the bytes that remain); the item is then unchanged.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // The language's text; "!No String Description!" when the item has none (an
    // empty text is a text).
    CString GetData(TLocalizeLanguage language);
    void SetData(TLocalizeLanguage language, LPCTSTR text);
    // "key;" then each text followed by ";", in entry order; nothing is escaped.
    CString ToCSVString();
    CDictionary* GetDicoData() { return m_pData.get(); }

    CString GetName() const { return m_Name; }
    void SetName(LPCTSTR name) { m_Name = name ? name : _T(""); }

private:
    std::unique_ptr<CDictionary> m_pData;
    CString m_Name;
};
