#include "Ardavel/WideTagArray.h"

#include <algorithm>

_WideTagArray::~_WideTagArray() = default;

DWORD _WideTagArray::addTag(_WideTag* tag) {
    if (!tag) return noIndex;
    // A whole document becomes one list of tokens: grow by the list's own size so that
    // filling it costs linear time instead of a copy every four tokens.
    if (get_count() >= get_size()) set_delta(std::clamp<DWORD>(get_size(), 4, 1u << 20));
    DWORD index = add(tag);
    if (index == noIndex) delete tag;
    return index;
}
