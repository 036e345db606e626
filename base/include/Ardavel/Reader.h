// A buffered reader of typed values over a `_Stream` it does not own. It reads
// ahead into its buffer and, when destroyed, moves the stream back by what it
// read ahead, so the stream stands right after the last value taken.
#pragma once

#include "Ardavel/DataString.h"
#include "Ardavel/Stream.h"

class ARDAVEL_API _Reader : public _Object {
public:
    // The kinds of value `readValue` announces.
    enum DataType : DWORD {
        dataNone = 0,
        dataBoolean = 1,
        dataByte = 2,
        dataShort = 3,
        dataLong = 4,
        dataFloat = 5,
        dataDouble = 6,
        dataString = 7,
    };

    // Fills the buffer from the stream's position; a buffer that cannot be had
    // leaves the reader without one, and every read then goes to the stream.
    _Reader(_Stream* stream, DWORD bufferSize);
    ~_Reader() override;
    _Reader(const _Reader&) = delete;
    _Reader& operator=(const _Reader&) = delete;

    // The next `count` bytes; fewer left in buffer and stream together throws the
    // integer 0, as a stream's short read does.
    void read(void* buffer, DWORD count);

    bool readBoolean();
    char readChar();
    BYTE readByte();
    SHORT readShort();
    WORD readWord();
    LONG readLong();
    DWORD readLongWord();
    DataType readValue();
    float readFloat();
    double readDouble();
    // A count beyond the bytes left throws before anything is allocated.
    _DataString readString();
    _DataString readText(DWORD count);

    DWORD get_bufferSize() const { return bufferSize; }
    DWORD get_loaded() const { return loaded; }
    DWORD get_consumed() const { return consumed; }
    _Stream* get_stream() const { return stream; }

private:
    DWORD left();
    void refill();

    [[maybe_unused]] LONG counter = 0;
    BYTE* buffer = nullptr;
    DWORD loaded = 0;
    DWORD consumed = 0;
    DWORD bufferSize = 0;
    _Stream* stream;
};
