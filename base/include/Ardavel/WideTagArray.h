// `_WideTagArray`: the owning list of tokens that the tag tokenizer fills.
#pragma once

#include "Ardavel/Array.h"
#include "Ardavel/WideTag.h"

class ARDAVEL_API _WideTagArray : public _Container {
public:
    _WideTagArray() = default;
    ~_WideTagArray() override;

    // The token's index; the array owns it from now on. A null token is not added and
    // the answer is all bits set; so is it when the list cannot grow, and the token is
    // then destroyed, so ownership passes either way.
    DWORD addTag(_WideTag* tag);
    // Null at or beyond the capacity; slots between the count and the capacity are null.
    _WideTag* getTag(DWORD index) const { return static_cast<_WideTag*>(getItem(index)); }
    // Replaces a pointer below the capacity without destroying the old token.
    void setTag(DWORD index, _WideTag* tag) { setItem(index, tag); }
};
