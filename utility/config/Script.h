// A tag script section: its tags as items, in file order, owned by the script;
// and the list of sections a file holds.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class CDictionary;
class CScriptItem;

class BASEWERK_API CScript : public CPtrArray {
    DECLARE_DYNAMIC(CScript)

public:
    CScript();
    CScript(const CScript&) = delete;
    CScript& operator=(const CScript&) = delete;
    ~CScript() override;

    // Deletes every item.
    virtual void Clear();
    virtual int GetCount();
    // The first item with a parameter of that key (ignoring case); -1 or null
    // when none or for a null key.
    virtual int FindKeyPosition(LPCTSTR key);
    virtual CScriptItem* FindKey(LPCTSTR key);
    // The first item of that name (ignoring case); -1 or null when none.
    virtual int FindItemPosition(LPCTSTR name);
    virtual CScriptItem* FindItem(LPCTSTR name);
    // The first item with a parameter of that value (ignoring case); -1 or null
    // when none or for a null value.
    virtual int FindValuePosition(LPCTSTR value);
    virtual CScriptItem* FindValue(LPCTSTR value);
    // Deletes every item.
    virtual void RemoveAll();
    // Appends to the target one item per item of this script, its tag text with
    // every key of the dictionary replaced by its value (in dictionary order).
    virtual void Replace(CScript* target, CDictionary* dictionary);
    // Writes Script() to the file (created or emptied) in the build's characters;
    // nothing when it cannot be opened.
    virtual void SaveToScript(LPCTSTR path);
    // Each tag followed by CR LF.
    virtual CString Script();
    // Null outside the list.
    virtual CScriptItem* GetItem(int index);
    // Puts the item in the place and deletes the one it replaces; nothing
    // outside the list.
    virtual void SetItem(int index, CScriptItem* item);

    // Appends and takes ownership; the new index.
    int Add(CScriptItem* item);
};

class BASEWERK_API CScriptArray : public CPtrArray {
    DECLARE_DYNAMIC(CScriptArray)

public:
    CScriptArray();
    CScriptArray(const CScriptArray&) = delete;
    CScriptArray& operator=(const CScriptArray&) = delete;
    ~CScriptArray() override;

    // Deletes every script.
    virtual void Clear();
    virtual void RemoveAll();

    // Appends and takes ownership; the new index.
    int Add(CScript* script);
    int GetCount();
    // Null outside the list.
    CScript* GetScript(int index);
    // The first script whose first item has the parameter "Name" with that value
    // (ignoring case); null when none.
    CScript* GetScript(LPCTSTR name);
};
