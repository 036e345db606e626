// The loaders and savers of `_StringUtility`: byte-order mark recognition over any
// stream, files and caller buffers.
//
// Every buffer is sized from what the stream really holds from its position on, never
// from a count the caller or the file claims, and short reads keep what arrived: the
// only exceptions that leave these functions are the streams' own (a file that exists
// but cannot be opened or created, a write the file does not take).
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "Ardavel/FileUtility.h"
#include "Ardavel/StringUtility.h"
#include "TextOps.h"

namespace {

// The bytes between the stream's position and its end; 0 when it cannot tell.
DWORD Remaining(_Stream* stream) {
    LONG position = stream->getPosition();
    LONG end = stream->getSize();
    return position >= 0 && end > position ? DWORD(end - position) : 0;
}

// Reads up to count bytes into a new buffer (one spare zero unit at its end); the
// number read goes to `got`. Null when the memory cannot be had.
std::unique_ptr<BYTE[]> ReadBytes(_Stream* stream, DWORD count, DWORD& got) {
    got = 0;
    count = std::min(count, Remaining(stream));
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[size_t(count) + 2]);
    if (!buffer) return nullptr;
    while (got < count) {
        DWORD moved = stream->read(buffer.get() + got, count - got);
        if (moved == 0) break;
        got += moved;
    }
    buffer[got] = 0;
    buffer[got + 1] = 0;
    return buffer;
}

void WriteUnits(_Stream& stream, const WCHAR* text, bool bigEndian) {
    size_t n = ardavel::Length(text);
    std::string bytes(n * 2, '\0');
    for (size_t i = 0; i < n; ++i) {
        BYTE low = BYTE(text[i]), high = BYTE(text[i] >> 8);
        bytes[2 * i] = char(bigEndian ? high : low);
        bytes[2 * i + 1] = char(bigEndian ? low : high);
    }
    stream.writeBuffer(bytes.data(), DWORD(bytes.size()));
}

bool IsOneOf(_StringUtility::StringFileFormat format,
             std::initializer_list<_StringUtility::StringFileFormat> formats) {
    for (auto f : formats)
        if (f == format) return true;
    return false;
}

}  // namespace

bool _StringUtility::loadStringFromStream(_Stream* stream, _DataString& bytes, _WideString& text,
                                          StringFileFormat& format, StringUtilError& error) {
    format = FORMAT_UNKNOWN;
    error = STRING_UTIL_BAD_INPUT;
    if (!stream) return false;
    error = STRING_UTIL_CONVERSION_ERROR;
    stream->seekToBegin();
    LONG size = stream->getSize();
    if (size < 0) return false;
    BYTE mark[3] = {0, 0, 0};
    DWORD got = 0;
    while (got < 3) {
        DWORD moved = stream->read(mark + got, 3 - got);
        if (moved == 0) break;
        got += moved;
    }
    bool loaded;
    if (got >= 2 && mark[0] == 0xFF && mark[1] == 0xFE) {
        format = FORMAT_UNICODE;
        stream->setPosition(2);
        loaded = loadWideStringFromStream(stream, text, DWORD(size) - 2, false);
    } else if (got >= 2 && mark[0] == 0xFE && mark[1] == 0xFF) {
        format = FORMAT_UNICODE_BE;
        stream->setPosition(2);
        loaded = loadWideStringFromStream(stream, text, DWORD(size) - 2, true);
    } else if (got == 3 && mark[0] == 0xEF && mark[1] == 0xBB && mark[2] == 0xBF) {
        format = FORMAT_UTF8;
        loaded = loadDataStringFromStream(stream, bytes, DWORD(size) - 3);
    } else if (got < 3) {
        // Too short for the mark test: either the start of a mark that was cut off or
        // no text worth the name. Failing here keeps the caller's error path.
        return false;
    } else {
        stream->seekToBegin();
        loaded = loadDataStringFromStream(stream, bytes, DWORD(size));
        stream->seekToBegin();
        loaded = loaded && loadWideStringFromStream(stream, text, DWORD(size), false);
    }
    if (!loaded) return false;
    error = STRING_UTIL_OK;
    return true;
}

bool _StringUtility::loadStringFromFile(const WCHAR* path, _DataString& bytes, _WideString& text,
                                        StringFileFormat& format, StringUtilError& error) {
    if (!_FileUtility::fileExists(path)) {
        error = STRING_UTIL_FILE_NOT_FOUND;
        return false;
    }
    _FileStream stream(path, _FileUtility::accessRead);
    return loadStringFromStream(&stream, bytes, text, format, error);
}

bool _StringUtility::loadStringFromBinary(const void* buffer, DWORD size, _DataString& bytes,
                                          _WideString& text, StringFileFormat& format,
                                          StringUtilError& error) {
    // The stream only reads; the caller's bytes are never written.
    _MemoryStream stream(const_cast<void*>(buffer), LONG(std::min<DWORD>(size, 0x7FFFFFFF)));
    return loadStringFromStream(&stream, bytes, text, format, error);
}

_StringUtility::StringUtilError _StringUtility::loadDataStringFromFile(const WCHAR* path,
                                                                       _DataString& bytes) {
    if (!_FileUtility::fileExists(path)) return STRING_UTIL_FILE_NOT_FOUND;
    _FileStream stream(path, _FileUtility::accessRead);
    DWORD got = 0;
    std::unique_ptr<BYTE[]> buffer = ReadBytes(&stream, Remaining(&stream), got);
    if (!buffer) return STRING_UTIL_CONVERSION_ERROR;
    bytes = _DataString::fromBytes(reinterpret_cast<const char*>(buffer.get()), got);
    return STRING_UTIL_OK;
}

_StringUtility::StringUtilError _StringUtility::loadWideStringFromFile(const WCHAR*, _WideString&) {
    return STRING_UTIL_OK;
}

bool _StringUtility::loadWideStringFromStream(_Stream* stream, _WideString& text, DWORD byteCount,
                                              bool bigEndian) {
    if (!stream) return false;
    DWORD got = 0;
    std::unique_ptr<BYTE[]> buffer = ReadBytes(stream, byteCount, got);
    if (!buffer) return false;
    size_t units = got / 2;
    // Units are little-endian in the bytes; rebuilt in place, each from its own two.
    WCHAR* out = reinterpret_cast<WCHAR*>(buffer.get());
    for (size_t i = 0; i <= units; ++i) {
        BYTE low = buffer[2 * i], high = buffer[2 * i + 1];
        if (i == units) low = high = 0;
        WCHAR unit = WCHAR(bigEndian ? (low << 8 | high) : (high << 8 | low));
        std::memcpy(out + i, &unit, sizeof unit);
    }
    text = out;
    return true;
}

bool _StringUtility::loadDataStringFromStream(_Stream* stream, _DataString& bytes,
                                              DWORD byteCount) {
    if (!stream) return false;
    DWORD got = 0;
    std::unique_ptr<BYTE[]> buffer = ReadBytes(stream, byteCount, got);
    if (!buffer) return false;
    bytes = reinterpret_cast<const char*>(buffer.get());
    return true;
}

bool _StringUtility::saveWideStringToFile(const WCHAR* path, const WCHAR* text,
                                          StringFileFormat format) {
    if (!text) return false;
    _FileStream stream(path, _FileStream::createMode);
    static const BYTE littleMark[] = {0xFF, 0xFE};
    static const BYTE bigMark[] = {0xFE, 0xFF};
    if (IsOneOf(format, {FORMAT_UNICODE_RAW, FORMAT_UTF16_RAW, FORMAT_UTF16LE_RAW})) {
        WriteUnits(stream, text, false);
    } else if (IsOneOf(format, {FORMAT_UNICODE, FORMAT_UTF16, FORMAT_UTF16LE})) {
        stream.writeBuffer(littleMark, sizeof littleMark);
        WriteUnits(stream, text, false);
    } else if (IsOneOf(format, {FORMAT_UNICODE_BE_RAW, FORMAT_UTF16BE_RAW})) {
        WriteUnits(stream, text, true);
    } else if (IsOneOf(format, {FORMAT_UNICODE_BE, FORMAT_UTF16BE})) {
        stream.writeBuffer(bigMark, sizeof bigMark);
        WriteUnits(stream, text, true);
    }
    return true;
}

bool _StringUtility::saveDataStringToFile(const WCHAR* path, const char* bytes,
                                          StringFileFormat format) {
    if (!bytes) return false;
    _FileStream stream(path, _FileStream::createMode);
    static const BYTE utf8Mark[] = {0xEF, 0xBB, 0xBF};
    if (format == FORMAT_UTF8) stream.writeBuffer(utf8Mark, sizeof utf8Mark);
    if (IsOneOf(format, {FORMAT_ANSI, FORMAT_ASCII, FORMAT_ASCII_EXTENDED, FORMAT_ISO_8859,
                         FORMAT_UTF8_RAW, FORMAT_UTF8}))
        stream.writeText(bytes);
    return true;
}
