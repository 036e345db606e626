#include "Ardavel/Stream.h"

_Stream::~_Stream() = default;

void _Stream::setSize(DWORD) {}

DWORD _Stream::readBuffer(void* buffer, DWORD count) {
    if (count == 0) return 0;
    if (read(buffer, count) < count) throw LONG(0);
    return count;
}

DWORD _Stream::writeBuffer(const void* buffer, DWORD count) {
    if (count == 0) return 0;
    if (write(buffer, count) < count) throw LONG(0);
    return count;
}

void _Stream::writeLongWord(DWORD value) {
    BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    writeBuffer(bytes, sizeof bytes);
}

DWORD _Stream::readLongWord() {
    BYTE bytes[4];
    readBuffer(bytes, sizeof bytes);
    return DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
}
