// What the localised description classes share and do not export: the archive
// reads that refuse a damaged form, the file inventory entry, and the copy of
// an object's names and flags.
#pragma once

#include <afx.h>

#include "Container.h"
#include "CustomObject.h"

class CDictionary;

class CLocalizeSupport {
public:
    // An 8-bit archive string whose count is checked against the bytes that
    // remain: a count beyond them throws the framework's end-of-file exception
    // instead of reading a shortened text.
    static CString LoadString(CArchive& ar);
    static void StoreString(CArchive& ar, LPCTSTR text);
    static int LoadInt(CArchive& ar);
    static void StoreInt(CArchive& ar, int value);

    // One inventory entry: the file name, and the path or, without one, the
    // owner's class name. Nothing is added without a dictionary.
    static void AddFile(CDictionary* list, LPCTSTR file, LPCTSTR tag, const CCustomObject& owner);

    // Names and flags of the source. The object model's own copy goes through the
    // archive form, which a class whose form starts without the base part would
    // read back as garbage.
    static void CopyState(CCustomObject& to, const CCustomObject& from);

    // A list's names, flags and a copy of each item of the kind Item; the copies
    // are the destination's own.
    template <class Item>
    static void CopyList(CContainer& to, const CContainer& from) {
        CopyState(to, from);
        to.SetLoadAdding(from.GetLoadAdding());
        to.SetDeleteAll(from.GetDeleteAll());
        for (int i = 0; i < from.GetCount(); ++i)
            if (auto* item = dynamic_cast<Item*>(from.GetCustomObject(i))) to.Add(new Item(*item));
    }
};
