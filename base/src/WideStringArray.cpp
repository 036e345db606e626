/*
 * Holds strings on the heap that the array owns: addString makes one for each text, and the
 * destructor and deleteAt free them. Slots can be null, so the readers check for that, and
 * getString gives an empty string for a null slot or an index past the count.
 */
#include "Ardavel/WideStringArray.h"

#include <algorithm>
#include <new>

_WideStringArray::~_WideStringArray() {
    for (DWORD i = 0; i < get_count(); ++i) {
        _WideString* string = getStringItem(i);
        setItem(i, nullptr);
        delete string;
    }
}

DWORD _WideStringArray::addString(const WCHAR* text) {
    if (!text) return noIndex;
    auto* string = new (std::nothrow) _WideString(text);
    if (!string) return noIndex;
    DWORD index = add(string);
    // Ownership passes only when add succeeds; a refused string is still ours to free.
    if (index == noIndex) delete string;
    return index;
}

_WideString _WideStringArray::getString(DWORD index) const {
    _WideString* string = index < get_count() ? getStringItem(index) : nullptr;
    return string ? *string : _WideString();
}

void _WideStringArray::setString(DWORD index, const WCHAR* text) {
    _WideString* string = index < get_count() ? getStringItem(index) : nullptr;
    if (string) *string = text;
}

DWORD _WideStringArray::findString(const WCHAR* text) const {
    for (DWORD i = 0; i < get_count(); ++i) {
        _WideString* string = getStringItem(i);
        if (string && string->compareNoCase(text) == 0) return i;
    }
    return noIndex;
}

void _WideStringArray::deleteAt(DWORD index, DWORD n) {
    DWORD size = get_size();
    if (index >= size) return;
    // Limits n to the slots left, so index + n cannot wrap: size 5, index 3, n 9 gives n = 2.
    n = std::min(n, size - index);
    for (DWORD i = index; i < index + n; ++i) {
        _WideString* string = getStringItem(i);
        setItem(i, nullptr);
        delete string;
    }
}
