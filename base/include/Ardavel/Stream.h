// The abstract byte stream of the library: what the strings need to write
// themselves. Short moves through `readBuffer`/`writeBuffer` throw a 32-bit
// integer of value 0, which the library's loaders catch.
#pragma once

#include "Ardavel/Object.h"

class ARDAVEL_API _Stream : public _Object {
public:
    enum SeekOrigin { SEEK_ORIGIN_BEGIN = 0, SEEK_ORIGIN_CURRENT = 1, SEEK_ORIGIN_END = 2 };

    _Stream() = default;
    ~_Stream() override;

    virtual DWORD read(void* buffer, DWORD count) = 0;
    virtual DWORD write(const void* buffer, DWORD count) = 0;
    virtual LONG seek(LONG offset, DWORD origin) = 0;
    virtual void setSize(DWORD size);

    DWORD readBuffer(void* buffer, DWORD count);
    DWORD writeBuffer(const void* buffer, DWORD count);
    // Little-endian, as every typed value of a stream.
    void writeLongWord(DWORD value);
    DWORD readLongWord();
};
