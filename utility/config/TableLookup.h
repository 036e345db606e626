// The keyed lookup of the colour and resource tables (inside the
// library only): a name in a given variant first, then the name in any variant.
#pragma once

#include "Container.h"

namespace table_lookup {

// The position of the item, or -1. Item needs GetName and GetIndex.
template <typename Item>
int FindNameAndIndex(const CContainer& table, LPCTSTR name, LPCTSTR index) {
    if (!name) return -1;
    if (index) {
        for (int i = 0; i < table.GetCount(); ++i) {
            auto* item = static_cast<Item*>(table.GetCustomObject(i));
            if (item && item->GetName().CompareNoCase(name) == 0 &&
                item->GetIndex().CompareNoCase(index) == 0)
                return i;
        }
    }
    for (int i = 0; i < table.GetCount(); ++i) {
        auto* item = static_cast<Item*>(table.GetCustomObject(i));
        if (item && item->GetName().CompareNoCase(name) == 0) return i;
    }
    return -1;
}

// What a lookup that found nothing answers.
inline LPCTSTR NotFound() { return _T("!No String Description!"); }

}  // namespace table_lookup
