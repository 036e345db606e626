// Strings that hold one buffer together: the document's parser gives every node of one name
// the buffer of that name instead of a copy each. To its users such a string is like any
// other: a write in place first copies the buffer, and the last holder releases it.
#pragma once

#include "Ardavel/WideString.h"

namespace ardavel {

// Exported for the library's tests.
class ARDAVEL_API SharedText {
public:
    // A string holding the buffer of `text`; a copy when `text` has no units.
    static _WideString share(const _WideString& text);
};

}  // namespace ardavel
