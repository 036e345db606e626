// Ardavel's byte streams: the abstract `_Stream` with its typed reads and writes,
// `_HandleStream` and `_FileStream` over system file handles, and `_MemoryStream`
// over a byte buffer.
//
// A read or write through `readBuffer`/`writeBuffer` (and so every typed value)
// that moves fewer bytes than asked throws a 32-bit integer of value 0, which the
// library's loaders catch. Typed values are little-endian and untagged; a string
// is a 32-bit byte count and then its 8-bit characters.
#pragma once

#include "Ardavel/Object.h"

class _DataString;

class ARDAVEL_API _Stream : public _Object {
public:
    enum SeekOrigin { SEEK_ORIGIN_BEGIN = 0, SEEK_ORIGIN_CURRENT = 1, SEEK_ORIGIN_END = 2 };

    // The most `copyFrom` moves in one step.
    static constexpr DWORD copyStep = 61440;

    _Stream() = default;
    ~_Stream() override;

    virtual DWORD read(void* buffer, DWORD count) = 0;
    virtual DWORD write(const void* buffer, DWORD count) = 0;
    virtual LONG seek(LONG offset, DWORD origin) = 0;
    virtual void setSize(DWORD size);

    DWORD readBuffer(void* buffer, DWORD count);
    DWORD writeBuffer(const void* buffer, DWORD count);

    LONG getPosition() { return seek(0, SEEK_ORIGIN_CURRENT); }
    LONG setPosition(LONG position) { return seek(position, SEEK_ORIGIN_BEGIN); }
    LONG seekToBegin() { return seek(0, SEEK_ORIGIN_BEGIN); }
    LONG seekToEnd() { return seek(0, SEEK_ORIGIN_END); }
    // The position is kept.
    LONG getSize();
    // A count of 0 copies the whole source from its beginning. Returns the count.
    DWORD copyFrom(_Stream* source, DWORD count);

    bool readBoolean();
    char readChar();
    BYTE readByte();
    SHORT readShort();
    WORD readWord();
    LONG readLong();
    DWORD readLongWord();
    float readFloat();
    double readDouble();
    // A count beyond what is left in the stream throws before anything is
    // allocated: a count read from a file is not trusted.
    _DataString readString();
    _DataString readText(DWORD count);

    void writeBoolean(bool value);
    void writeChar(char value);
    void writeByte(BYTE value);
    void writeShort(SHORT value);
    void writeWord(WORD value);
    void writeLong(LONG value);
    void writeLongWord(DWORD value);
    void writeFloat(float value);
    void writeDouble(double value);
    void writeString(const char* text);
    void writeString(const _DataString& text);
    void writeText(const char* text);
    void writeText(const _DataString& text);

protected:
    // Bytes between the position and the end; 0 when the stream cannot tell.
    DWORD remaining();
};

// A stream over a system file handle that it does not own.
class ARDAVEL_API _HandleStream : public _Stream {
public:
    _HandleStream() = default;
    explicit _HandleStream(LONG handle) : handle(handle) {}
    ~_HandleStream() override;

    // The bytes moved; 0 when the system fails.
    DWORD read(void* buffer, DWORD count) override;
    DWORD write(const void* buffer, DWORD count) override;
    // The new position, or -1 when the system fails.
    LONG seek(LONG offset, DWORD origin) override;
    void setSize(DWORD size) override;

    LONG get_handle() const { return handle; }
    void set_handle(LONG value) { handle = value; }

protected:
    LONG handle = -1;
};

// A file opened (or, with `createMode`, created) for the stream's lifetime.
class ARDAVEL_API _FileStream : public _HandleStream {
public:
    static constexpr DWORD createMode = 0xFFFF;

    // Throws the integer 0 when the file cannot be opened or created.
    _FileStream(const WCHAR* path, DWORD mode);
    ~_FileStream() override;
    _FileStream(const _FileStream&) = delete;
    _FileStream& operator=(const _FileStream&) = delete;
};

// A stream over a byte buffer: its own (zero-filled, from `globalProcessMemory`,
// released with the stream) or the caller's bytes, used in place. Reads and
// writes never pass the buffer's end: they move what fits and report that count.
// The position stays between 0 and the size.
class ARDAVEL_API _MemoryStream : public _Stream {
public:
    _MemoryStream() : _MemoryStream(1024, 1024) {}
    // A buffer that cannot be had leaves the stream empty (size 0).
    _MemoryStream(LONG size, LONG delta);
    // The caller's bytes, neither copied nor released.
    _MemoryStream(void* bytes, LONG size);
    ~_MemoryStream() override;
    _MemoryStream(const _MemoryStream&) = delete;
    _MemoryStream& operator=(const _MemoryStream&) = delete;

    DWORD read(void* buffer, DWORD count) override;
    DWORD write(const void* buffer, DWORD count) override;
    // An unknown origin leaves the position; a target outside the buffer is
    // taken to its nearer end.
    LONG seek(LONG offset, DWORD origin) override;
    // A new zero-filled buffer of its own; the content is not kept.
    void setSize(DWORD size) override;

    BYTE* get_pointer() const { return pointer; }
    LONG get_delta() const { return delta; }
    LONG get_position() const { return position; }
    LONG get_size() const { return size; }

private:
    void release();

    BYTE* pointer = nullptr;
    LONG delta = 0;
    LONG position = 0;
    LONG size = 0;
    bool owned = false;
};
