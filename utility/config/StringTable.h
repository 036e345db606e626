// A table of localised texts by key, in one current language with English as the
// fall-back. Loads append to the items already held; duplicate keys are kept and
// the first one is found.
//
// Archive form: the class and object names, the item count, then each item's own
// form (see CStringItem).
#pragma once

#include "Container.h"
#include "StringItem.h"

class BASEWERK_API CStringTable : public CContainer {
    DECLARE_DYNCREATE(CStringTable)

public:
    explicit CStringTable(TLocalizeLanguage language = llFrench);
    ~CStringTable() override;

    // A damaged archive throws the framework's archive exception and leaves the
    // table as it was before the load.
    void Serialize(CArchive& ar) override;

    // Appends an item with the key unless one exists.
    void CreateData(LPCTSTR key);
    // The current language's text of the first item with the key (ignoring case);
    // English when that text is empty or missing; "!No String Description!" for an
    // unknown key.
    CString GetData(LPCTSTR key);
    CString GetString(LPCTSTR key) { return GetData(key); }
    // Sets the current language's text of an existing key; an unknown key changes
    // nothing.
    void SetData(LPCTSTR key, LPCTSTR text);
    // One CSV line per item, each ended by CR LF.
    CString ToCSV();
    CStringItem* GetStringItem(int index) const {
        return static_cast<CStringItem*>(GetCustomObject(index));
    }

    TLocalizeLanguage GetLocalizeLanguage() const { return m_Language; }
    void SetLocalizeLanguage(TLocalizeLanguage language) { m_Language = language; }

protected:
    CCustomObject* CreateCustomObject() override;
    // The index of the first item whose key equals the text ignoring case; -1.
    int FindData(LPCTSTR key) const;

private:
    TLocalizeLanguage m_Language;
};
