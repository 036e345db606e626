// The root of every Ardavel class, and the library's export macro.
#pragma once

#include "win32/types.h"

#define ARDAVEL_API __attribute__((visibility("default")))

class ARDAVEL_API _Object {
public:
    _Object() = default;
    _Object(const _Object&) = default;
    _Object& operator=(const _Object&) = default;
    virtual ~_Object();

    // Kept for callers that ask an object for its table of operations; there is none to give.
    void* vmtPointer() const { return nullptr; }
};
