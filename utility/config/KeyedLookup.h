// The keyed lookups the application and dialog bases share: a key that starts
// with its table's prefix names an entry of the table, any other key stands for
// itself.
#pragma once

#include <afx.h>

#include "ColorTable.h"
#include "FontTable.h"
#include "ResourceTable.h"
#include "StringTable.h"

class CKeyedLookup {
public:
    // True when the key is longer than the prefix and starts with it (case-
    // sensitive); name then holds the key without any occurrence of the prefix.
    static bool Named(LPCTSTR key, LPCTSTR prefix, CString& name) {
        if (!key) return false;
        const CString text(key);
        const CString start(prefix);
        if (text.GetLength() <= start.GetLength() || text.Left(start.GetLength()) != start)
            return false;
        name = text;
        name.Replace(start, _T(""));
        return true;
    }

    static CString String(CStringTable* table, LPCTSTR key) {
        if (!key) return _T("!No String Description!");
        CString name;
        if (!table || !Named(key, _T("String."), name)) return key;
        return table->GetString(name);
    }

    static CString Color(CColorTable* table, LPCTSTR scheme, LPCTSTR key) {
        if (!key) return _T("!No String Description!");
        CString name;
        if (!table || !Named(key, _T("Color."), name)) return key;
        return table->GetColor(name, scheme);
    }

    static CString Resource(CResourceTable* table, LPCTSTR scheme, LPCTSTR key, bool gif) {
        if (!key) return _T("!No String Description!");
        CString name;
        if (!table || !Named(key, _T("Resource."), name)) return key;
        return gif ? table->GetResourceGif(name, scheme) : table->GetResource(name, scheme);
    }

    static void Font(CFontTable* table, LPCTSTR key, CFont* font) {
        CString name;
        if (table && Named(key, _T("Font."), name)) table->GetFont(name, font);
    }

    static LOGFONTW FontIndirect(CFontTable* table, LPCTSTR key) {
        if (!table) return LOGFONTW{};
        CString name;
        return table->GetFontIndirect(Named(key, _T("Font."), name) ? name.GetString() : _T(""));
    }
};
