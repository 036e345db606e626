/*
 * Moves bytes and typed values in and out of files and memory. The typed methods of _Stream end in
 * readBuffer and writeBuffer, which demand the full count and throw a LONG otherwise; these call
 * read and write, which the handle and memory streams supply and which may move less. Numbers are
 * stored low byte first, and writeString puts the byte count in front of the text. _Stream finds
 * its size by seeking to the end and back, so getSize and remaining need a stream that can seek.
 */
#include "TextBuffer.h"
#include "Ardavel/Stream.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "Ardavel/DataString.h"
#include "Ardavel/FileUtility.h"
#include "Ardavel/Memory.h"
#include "win32/files.h"

namespace {

// The one failure a stream reports to its callers.
[[noreturn]] void Fail() { throw LONG(0); }

// Widening through intptr_t keeps the sign, so a LONG of -1 becomes INVALID_HANDLE_VALUE in 64-bit
// builds too.
HANDLE ToHandle(LONG handle) { return reinterpret_cast<HANDLE>(intptr_t(handle)); }

// Bytes 01 02 read as a WORD give 0x0201 on a host of either byte order.
template <class T>
T ReadLittle(_Stream& stream) {
    BYTE bytes[sizeof(T)];
    stream.readBuffer(bytes, sizeof bytes);
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t,
                                    std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
    Bits bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= Bits(bytes[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The value's bits go into an unsigned type first, so the shifts work for floats and negative
// numbers alike: a SHORT of -2 is 0xFFFE and goes out as FE FF.
template <class T>
void WriteLittle(_Stream& stream, T value) {
    using Bits = std::conditional_t<sizeof(T) == 8, uint64_t,
                                    std::conditional_t<sizeof(T) == 4, uint32_t, uint16_t>>;
    Bits bits;
    std::memcpy(&bits, &value, sizeof bits);
    BYTE bytes[sizeof(T)];
    for (size_t i = 0; i < sizeof(T); ++i) bytes[i] = BYTE(bits >> (8 * i));
    stream.writeBuffer(bytes, sizeof bytes);
}

}  // namespace

// ---- _Stream -------------------------------------------------------------------------------

_Stream::~_Stream() = default;

// Ignored here without an error; _HandleStream and _MemoryStream do the real work.
void _Stream::setSize(DWORD) {}

DWORD _Stream::readBuffer(void* buffer, DWORD count) {
    if (count == 0) return 0;
    // The position is not put back before the throw, so the bytes of a short read are already used
    // up.
    if (!buffer || read(buffer, count) < count) Fail();
    return count;
}

DWORD _Stream::writeBuffer(const void* buffer, DWORD count) {
    if (count == 0) return 0;
    if (!buffer || write(buffer, count) < count) Fail();
    return count;
}

LONG _Stream::getSize() {
    LONG position = getPosition();
    LONG end = seekToEnd();
    seek(position, SEEK_ORIGIN_BEGIN);
    return end;
}

DWORD _Stream::remaining() {
    LONG position = getPosition();
    LONG end = getSize();
    return position >= 0 && end > position ? DWORD(end - position) : 0;
}

DWORD _Stream::copyFrom(_Stream* source, DWORD count) {
    if (!source) Fail();
    // A count of 0 means the whole source from its beginning, wherever it stood; other counts
    // start at its current position.
    if (count == 0) {
        source->seekToBegin();
        LONG size = source->getSize();
        if (size <= 0) return 0;
        count = DWORD(size);
    }
    // Only the bytes the source still holds are worth a buffer; a larger count
    // fails at the end of the source, as a short read does.
    DWORD step = std::min({count, copyStep, std::max<DWORD>(source->remaining(), 1)});
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[step]);
    if (!buffer) Fail();
    // With count 10 and 4 bytes left in the source, step is 4: the first piece is written, the
    // second read throws, and those 4 bytes stay in this stream.
    for (DWORD left = count; left > 0;) {
        DWORD piece = std::min(left, step);
        source->readBuffer(buffer.get(), piece);
        writeBuffer(buffer.get(), piece);
        left -= piece;
    }
    return count;
}

bool _Stream::readBoolean() { return readByte() != 0; }
char _Stream::readChar() { return char(readByte()); }

BYTE _Stream::readByte() {
    BYTE value;
    readBuffer(&value, 1);
    return value;
}

SHORT _Stream::readShort() { return ReadLittle<SHORT>(*this); }
WORD _Stream::readWord() { return ReadLittle<WORD>(*this); }
LONG _Stream::readLong() { return ReadLittle<LONG>(*this); }
DWORD _Stream::readLongWord() { return ReadLittle<DWORD>(*this); }
float _Stream::readFloat() { return ReadLittle<float>(*this); }
double _Stream::readDouble() { return ReadLittle<double>(*this); }

_DataString _Stream::readString() { return readText(readLongWord()); }

_DataString _Stream::readText(DWORD count) {
    if (count == 0) return _DataString::fromBytes(nullptr, 0);
    // The length may come from damaged data, so it is held against what the stream has left before
    // memory is asked for.
    if (count > remaining()) Fail();
    TextBuffer bytes(count);
    if (!bytes.get()) Fail();
    readBuffer(bytes.get(), count);
    return _DataString::fromBytes(bytes.get(), count);
}

void _Stream::writeBoolean(bool value) { writeByte(value ? 1 : 0); }
void _Stream::writeChar(char value) { writeByte(BYTE(value)); }
void _Stream::writeByte(BYTE value) { writeBuffer(&value, 1); }
void _Stream::writeShort(SHORT value) { WriteLittle(*this, value); }
void _Stream::writeWord(WORD value) { WriteLittle(*this, value); }
void _Stream::writeLong(LONG value) { WriteLittle(*this, value); }
void _Stream::writeLongWord(DWORD value) { WriteLittle(*this, value); }
void _Stream::writeFloat(float value) { WriteLittle(*this, value); }
void _Stream::writeDouble(double value) { WriteLittle(*this, value); }

void _Stream::writeString(const char* text) {
    // Null is written as an empty text: a length of 0, after which writeBuffer returns before it
    // looks at the pointer.
    DWORD n = text ? DWORD(std::strlen(text)) : 0;
    writeLongWord(n);
    writeBuffer(text, n);
}

void _Stream::writeString(const _DataString& text) {
    writeLongWord(DWORD(text.get_length()));
    writeBuffer(text.getData(), DWORD(text.get_length()));
}

// No length goes in front, so whoever reads the text back must know the count to give readText.
void _Stream::writeText(const char* text) {
    if (text) writeBuffer(text, DWORD(std::strlen(text)));
}

void _Stream::writeText(const _DataString& text) {
    writeBuffer(text.getData(), DWORD(text.get_length()));
}

// ---- _HandleStream -------------------------------------------------------------------------

_HandleStream::~_HandleStream() = default;

DWORD _HandleStream::read(void* buffer, DWORD count) {
    DWORD moved = 0;
    // An error and the end of the file both give 0, which readBuffer turns into a throw.
    return ReadFile(ToHandle(handle), buffer, count, &moved, nullptr) ? moved : 0;
}

DWORD _HandleStream::write(const void* buffer, DWORD count) {
    DWORD moved = 0;
    return WriteFile(ToHandle(handle), buffer, count, &moved, nullptr) ? moved : 0;
}

LONG _HandleStream::seek(LONG offset, DWORD origin) {
    return LONG(SetFilePointer(ToHandle(handle), offset, nullptr, origin));
}

void _HandleStream::setSize(DWORD size) {
    // SetEndOfFile cuts or extends the file at its current position, so the seek must come first;
    // the position is left at the new end.
    seek(LONG(size), SEEK_ORIGIN_BEGIN);
    SetEndOfFile(ToHandle(handle));
}

// ---- _FileStream ---------------------------------------------------------------------------

_FileStream::_FileStream(const WCHAR* path, DWORD mode) {
    handle =
        mode == createMode ? _FileUtility::fileCreate(path) : _FileUtility::fileOpen(path, mode);
    // A throw here skips the destructor, and there is no handle to close.
    if (handle < 0) Fail();
}

_FileStream::~_FileStream() {
    if (handle >= 0) _FileUtility::fileClose(handle);
}

// ---- _MemoryStream -------------------------------------------------------------------------

_MemoryStream::_MemoryStream(LONG size, LONG delta) : delta(delta) {
    setSize(DWORD(std::max<LONG>(size, 0)));
}

// Works in the caller's bytes without a copy, so they must outlive their use here. Null bytes give
// a size of 0, whatever was passed.
_MemoryStream::_MemoryStream(void* bytes, LONG size)
    : pointer(static_cast<BYTE*>(bytes)), size(bytes && size > 0 ? size : 0) {}

_MemoryStream::~_MemoryStream() { release(); }

// Frees only memory that setSize allocated, then clears the fields so that a second call finds
// nothing to free.
void _MemoryStream::release() {
    if (owned && pointer) {
        if (globalProcessMemory) {
            globalProcessMemory->heapUnallocate(pointer);
        }
    }
    pointer = nullptr;
    owned = false;
    size = 0;
    position = 0;
}

DWORD _MemoryStream::read(void* buffer, DWORD count) {
    // The difference is not negative: seek keeps position between 0 and size, and release zeroes
    // both.
    DWORD n = std::min(count, DWORD(size - position));
    if (n && buffer) std::memcpy(buffer, pointer + position, n);
    position += LONG(n);
    return n;
}

DWORD _MemoryStream::write(const void* buffer, DWORD count) {
    // Writing does not grow the stream: with 3 bytes of room a write of 5 stores 3 and returns 3,
    // on which writeBuffer throws.
    DWORD n = std::min(count, DWORD(size - position));
    if (n && buffer) std::memcpy(pointer + position, buffer, n);
    position += LONG(n);
    return n;
}

LONG _MemoryStream::seek(LONG offset, DWORD origin) {
    int64_t base;
    switch (origin) {
        case SEEK_ORIGIN_BEGIN:
            base = 0;
            break;
        case SEEK_ORIGIN_CURRENT:
            base = position;
            break;
        case SEEK_ORIGIN_END:
            base = size;
            break;
        default:
            return position;
    }
    // The sum is taken in 64 bits so that it cannot overflow before the clamp. With size 10 and
    // position 8, an offset of 5 from the current position gives 10.
    position = LONG(std::clamp<int64_t>(base + offset, 0, size));
    return position;
}

void _MemoryStream::setSize(DWORD newSize) {
    // The old bytes are dropped, not carried over, and the position returns to 0. A size too large
    // for a LONG or a failed allocation leaves the stream empty without an error.
    release();
    if (newSize == 0 || newSize > 0x7FFFFFFF || !globalProcessMemory) return;
    void* buffer = globalProcessMemory->heapAllocate(newSize, true);
    if (!buffer) return;
    pointer = static_cast<BYTE*>(buffer);
    owned = true;
    size = LONG(newSize);
}
