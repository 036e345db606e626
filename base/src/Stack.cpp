/*
 * Keeps equal-sized parts in one fixed block that fills from the top down. The pointer is the
 * index of the last part pushed and also the number of free slots: length means empty, 0 means
 * full.
 */
#include "Ardavel/Stack.h"

#include <cstdlib>
#include <cstring>

#include "Ardavel/Memory.h"

_Stack::_Stack(DWORD length, DWORD partSize) {
    size_t bytes = size_t(length) * size_t(partSize);
    if (bytes == 0 || !globalProcessMemory) return;
    stack = static_cast<BYTE*>(globalProcessMemory->heapAllocate(bytes, false));
    if (!stack) return;
    this->length = length;
    this->partSize = partSize;
    pointer = length;
}

_Stack::~_Stack() {
    if (stack && globalProcessMemory) {
        globalProcessMemory->heapUnallocate(stack);
    } else {
        std::free(stack);
    }
}

bool _Stack::push(const void* element) {
    if (!element || pointer == 0) return false;
    // With length 3 the first push writes slot 2 and leaves pointer at 2.
    --pointer;
    std::memcpy(stack + size_t(pointer) * partSize, element, partSize);
    return true;
}

bool _Stack::pop(void* destination) {
    if (!destination || pointer == length) return false;
    std::memcpy(destination, stack + size_t(pointer) * partSize, partSize);
    ++pointer;
    return true;
}
