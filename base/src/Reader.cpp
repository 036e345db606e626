/*
 * Reads little-endian numbers, text and raw bytes from a stream through a buffer. The typed reads
 * go through read, which empties the buffer and calls refill for more; running out of bytes throws
 * a LONG. While a buffer is in use the stream stands ahead of the reader by the unread bytes, so
 * reading the stream directly in between would skip them. The destructor moves it back.
 */
#include "TextBuffer.h"
#include "Ardavel/Reader.h"

#include "Ardavel/Memory.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

[[noreturn]] void Fail() { throw LONG(0); }

// Builds the value by shifts, so the host's byte order does not matter: bytes 34 12 give 0x1234.
template <class T>
T Little(_Reader& reader) {
    BYTE bytes[sizeof(T)];
    reader.read(bytes, sizeof bytes);
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i) bits |= uint64_t(bytes[i]) << (8 * i);
    T value;
    if constexpr (sizeof(T) == 8) {
        std::memcpy(&value, &bits, 8);
    } else if constexpr (sizeof(T) == 4) {
        uint32_t narrow = uint32_t(bits);
        std::memcpy(&value, &narrow, 4);
    } else {
        uint16_t narrow = uint16_t(bits);
        std::memcpy(&value, &narrow, 2);
    }
    return value;
}

// Bytes from the stream's position to its end.
DWORD StreamLeft(_Stream* stream) {
    LONG position = stream->getPosition();
    LONG end = stream->getSize();
    return position >= 0 && end > position ? DWORD(end - position) : 0;
}

}  // namespace

_Reader::_Reader(_Stream* stream, DWORD bufferSize) : stream(stream) {
    if (!stream || bufferSize == 0) return;
    buffer = static_cast<BYTE*>(std::malloc(bufferSize));
    // A failed malloc is no error: read then goes straight to the stream.
    if (!buffer) return;
    this->bufferSize = bufferSize;
    refill();
}

_Reader::~_Reader() {
    // With 100 bytes loaded and 30 consumed this seeks back 70, so the stream's next user starts
    // at the first unread byte.
    if (stream && loaded > consumed)
        stream->seek(-LONG(loaded - consumed), _Stream::SEEK_ORIGIN_CURRENT);
    std::free(buffer);
}

void _Reader::refill() {
    DWORD want = std::min(bufferSize, StreamLeft(stream));
    loaded = want ? stream->read(buffer, want) : 0;
    consumed = 0;
}

DWORD _Reader::left() {
    if (!stream) return 0;
    DWORD inStream = StreamLeft(stream);
    DWORD inBuffer = loaded - consumed;
    // Capped at 0xFFFFFFFF, since a sum that wrapped to a small number would make readText refuse
    // a valid count.
    return inStream > 0xFFFFFFFF - inBuffer ? 0xFFFFFFFF : inStream + inBuffer;
}

void _Reader::read(void* destination, DWORD count) {
    if (count == 0) return;
    if (!stream || !destination) Fail();
    BYTE* out = static_cast<BYTE*>(destination);
    while (count > 0) {
        if (consumed == loaded) {
            if (!buffer) {
                stream->readBuffer(out, count);
                return;
            }
            refill();
            // The stream ended early; pieces already copied stay in the destination.
            if (loaded == 0) Fail();
        }
        DWORD piece = std::min(count, loaded - consumed);
        std::memcpy(out, buffer + consumed, piece);
        consumed += piece;
        out += piece;
        count -= piece;
    }
}

bool _Reader::readBoolean() { return readByte() != 0; }
char _Reader::readChar() { return char(readByte()); }

BYTE _Reader::readByte() {
    BYTE value;
    read(&value, 1);
    return value;
}

SHORT _Reader::readShort() { return Little<SHORT>(*this); }
WORD _Reader::readWord() { return Little<WORD>(*this); }
LONG _Reader::readLong() { return Little<LONG>(*this); }
DWORD _Reader::readLongWord() { return Little<DWORD>(*this); }
_Reader::DataType _Reader::readValue() { return DataType(readLongWord()); }
float _Reader::readFloat() { return Little<float>(*this); }
double _Reader::readDouble() { return Little<double>(*this); }

_DataString _Reader::readString() { return readText(readLongWord()); }

_DataString _Reader::readText(DWORD count) {
    if (count == 0) return _DataString::fromBytes(nullptr, 0);
    // Checked before allocating, so a damaged length throws instead of asking for up to 4 GB.
    if (count > left()) Fail();
    TextBuffer bytes(count);
    if (!bytes.get()) Fail();
    read(bytes.get(), count);
    return _DataString::fromBytes(bytes.get(), count);
}
