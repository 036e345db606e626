// A fixed-size stack of equal elements, stored downwards from the top of its
// storage. `isEmpty` means no room is left and `isFull` means nothing is stored:
// the names are the library's own and its callers rely on them.
#pragma once

#include "Ardavel/Object.h"

class ARDAVEL_API _Stack : public _Object {
public:
    // When the storage cannot be had the stack holds nothing and refuses every push.
    _Stack(DWORD length, DWORD partSize);
    ~_Stack() override;
    _Stack(const _Stack&) = delete;
    _Stack& operator=(const _Stack&) = delete;

    bool push(const void* element);
    bool pop(void* destination);
    bool isEmpty() const { return pointer == 0; }
    bool isFull() const { return pointer == length; }

    DWORD get_pointer() const { return pointer; }
    DWORD get_length() const { return length; }
    DWORD get_partSize() const { return partSize; }

private:
    DWORD pointer = 0;
    DWORD length = 0;
    DWORD partSize = 0;
    BYTE* stack = nullptr;
};
