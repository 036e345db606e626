// An owning list of `_WideString`s.
#pragma once

#include "Ardavel/Array.h"
#include "Ardavel/WideString.h"

class ARDAVEL_API _WideStringArray : public _MutableArray {
public:
    _WideStringArray() : _MutableArray(0, 4) {}
    ~_WideStringArray() override;

    // The new string's index; all bits set for a null text (or when the list cannot grow).
    DWORD addString(const WCHAR* text);
    // A copy; the empty string outside the list.
    _WideString getString(DWORD index) const;
    // Nothing outside the list.
    void setString(DWORD index, const WCHAR* text);
    // The first string equal to the text without regard to case, or all bits set.
    DWORD findString(const WCHAR* text) const;

    // The list owns its strings, so deleting a range destroys them and nulls their slots.
    void deleteAt(DWORD index, DWORD n) override;

protected:
    _WideString* getStringItem(DWORD index) const {
        return static_cast<_WideString*>(getItem(index));
    }
};
