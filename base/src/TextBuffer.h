// The bytes of a text on their way from a stream, from the library's counted heap
// (so tests can see that a read allocates only what it may).
#pragma once

#include "Ardavel/Memory.h"

class TextBuffer {
public:
    explicit TextBuffer(DWORD count)
        : bytes(globalProcessMemory
                    ? static_cast<char*>(globalProcessMemory->heapAllocate(count, false))
                    : nullptr) {}
    ~TextBuffer() {
        if (bytes) globalProcessMemory->heapUnallocate(bytes);
    }
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    char* get() const { return bytes; }

private:
    char* bytes;
};
