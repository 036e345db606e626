// Skins an application can wear: each a name, a colour and its descriptions in
// several languages; and the list of them, with descriptions of its own.
#pragma once

#include <memory>

#include "BasewerkApi.h"
#include "Container.h"
#include "Element.h"
#include "StringTable.h"

class BASEWERK_API CSkinObject : public CElement {
    DECLARE_DYNAMIC(CSkinObject)

public:
    CSkinObject();
    CSkinObject(LPCTSTR name, LPCTSTR color);
    // Deep: the copy owns a copy of the descriptions.
    CSkinObject(const CSkinObject& source);
    CSkinObject& operator=(const CSkinObject&) = delete;
    ~CSkinObject() override;

    // The name only.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    CString GetName() const { return m_Name; }
    void SetName(LPCTSTR name) { m_Name = name ? name : _T(""); }
    CString GetColor() const { return m_Color; }
    void SetColor(LPCTSTR color) { m_Color = color ? color : _T(""); }
    // The "Description" text in the language, which stays the table's language.
    CString GetDescription(TLocalizeLanguage language);
    CStringTable* GetStringTable() const { return m_pTable.get(); }

private:
    CString m_Name;
    CString m_Color;
    std::unique_ptr<CStringTable> m_pTable;
};

class BASEWERK_API CSkinManager : public CContainer {
    DECLARE_DYNAMIC(CSkinManager)

public:
    CSkinManager();
    // Deep: the copy owns copies of the skins and of the descriptions.
    CSkinManager(const CSkinManager& source);
    CSkinManager& operator=(const CSkinManager&) = delete;
    ~CSkinManager() override;

    // The list's form, then the descriptions' form.
    void Serialize(CArchive& ar) override;
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override;

    // The index of the first skin whose name equals the text ignoring case; -1.
    int FindSkin(LPCTSTR name) const;
    // Null past the end or when no skin has the object name (case-sensitive).
    CSkinObject* GetSkinObject(int index) const;
    CSkinObject* GetSkinObject(LPCTSTR name) const;
    // The key's text in the language, which stays the table's language.
    CString GetDescription(LPCTSTR key, TLocalizeLanguage language);
    CStringTable* GetStringTable() const { return m_pTable.get(); }

protected:
    CCustomObject* CreateCustomObject() override;

private:
    std::unique_ptr<CStringTable> m_pTable;
};
