// `_StringUtility`: static functions that turn bytes into text and back: the names of
// the text file formats, number parsing, numeric character references, the nine
// ISO 8859 code pages, UTF-8 and UTF-16, and loaders and savers that recognise a
// byte-order mark. `UCS` is an empty shell of script names.
//
// Bytes from files are not trusted: the UTF-8 decoder refuses malformed sequences,
// references that name no 16-bit unit are refused, and every buffer is sized from
// what the input really holds.
#pragma once

#include "Ardavel/DataString.h"
#include "Ardavel/Object.h"
#include "Ardavel/Stream.h"
#include "Ardavel/WideString.h"

class ARDAVEL_API _StringUtility {
public:
    enum StringFileFormat : LONG {
        // The loader's answer for a stream without byte-order mark.
        FORMAT_UNKNOWN = -1,
        FORMAT_ANSI = 0,
        FORMAT_ASCII = 1,
        FORMAT_ASCII_EXTENDED = 2,
        FORMAT_ISO_8859 = 3,
        FORMAT_UNICODE_RAW = 4,
        FORMAT_UNICODE = 5,
        FORMAT_UNICODE_BE_RAW = 6,
        FORMAT_UNICODE_BE = 7,
        FORMAT_UTF8_RAW = 8,
        FORMAT_UTF8 = 9,
        FORMAT_UTF16_RAW = 10,
        FORMAT_UTF16 = 11,
        FORMAT_UTF16BE_RAW = 12,
        FORMAT_UTF16BE = 13,
        FORMAT_UTF16LE_RAW = 14,
        FORMAT_UTF16LE = 15,
        FORMAT_LATIN1 = 16,
        FORMAT_LATIN2 = 17,
        FORMAT_LATIN3 = 18,
        FORMAT_LATIN4 = 19,
        FORMAT_CYRILLIC = 20,
        FORMAT_ARABIC = 21,
        FORMAT_GREEK = 22,
        FORMAT_HEBREW = 23,
        FORMAT_LATIN5 = 24,
    };

    enum StringUtilError : LONG {
        STRING_UTIL_OK = 0,
        STRING_UTIL_CONVERSION_ERROR = 1,
        STRING_UTIL_FILE_NOT_FOUND = 3,
        STRING_UTIL_BAD_INPUT = 4,
    };

    enum StringOperation : LONG {
        STRING_OPERATION_ESCAPE = 0,
        STRING_OPERATION_UNESCAPE = 1,
    };

    // The table of formats. A format outside -1..24 gives the empty text (and flags 0).
    static _WideString formatName(StringFileFormat format);
    static _WideString formatDescription(StringFileFormat format);
    static DWORD formatFlags(StringFileFormat format);

    // True for the empty text too.
    static bool isDecimalWideString(const WCHAR* text);
    // "0x"/"0X" and 1..8 digits, or "x" and 1..8 digits; the lowered digits go to
    // `digits` when it is not null.
    static bool isHexWideString(const WCHAR* text, _WideString* digits);
    // 0 for a text that is not decimal; a value beyond 32 bits is held at the largest.
    static LONG decWideStringToLong(const WCHAR* text);
    // -1 for null, 0 for a text that is not hexadecimal.
    static LONG hexWideStringToLong(const WCHAR* text);
    // -1 for null and for a text that is neither decimal nor hexadecimal.
    static LONG numWideStringToLong(const WCHAR* text);
    // Lowercase "%x" without leading zeros.
    static _WideString wideCharToHexWideString(WCHAR unit);
    static _DataString wideCharToHexDataString(WCHAR unit);
    // The unit of "&#ddd;" or "&#xhh;", or 0xFFFF when the text is no reference or
    // names a value that does not fit one unit.
    static WCHAR wideStringCodeToWideChar(const WCHAR* reference);

    // Escapes every unit above `highest` as "&#xhh;", or decodes the numeric
    // references of the source (other "&...;" spans are dropped).
    static bool convertWideStringToWideString(const WCHAR* source, _WideString& destination,
                                              StringOperation operation, WCHAR highest);

    // Formats 16..24 only.
    static bool convertDataStringToWideString(const char* bytes, _WideString& destination,
                                              StringFileFormat format);
    // A unit the page does not hold becomes "?".
    static bool convertWideStringToDataString(const WCHAR* text, _DataString& destination,
                                              StringFileFormat format);

    // Decodes zero-terminated UTF-8 into `units`, which holds at least as many units as
    // the text has bytes, or is null to count only. A four-byte form becomes its surrogate
    // pair; a pair written as two three-byte forms, as older files hold it, decodes to
    // the same two units.
    static StringUtilError convertUTF8StringToWideString(const char* text, WCHAR* units,
                                                         _WideString& message, DWORD& count);
    // The same into a buffer of `capacity` units; a text that needs more fails.
    static StringUtilError convertUTF8StringToWideString(const char* text, WCHAR* units,
                                                         DWORD capacity, _WideString& message,
                                                         DWORD& count);
    // The same over exactly `length` bytes, which need no terminating zero; a zero byte
    // among them is decoded as a zero unit.
    static StringUtilError convertUTF8StringToWideString(const char* text, size_t length,
                                                         WCHAR* units, DWORD capacity,
                                                         _WideString& message, DWORD& count);
    // Encodes a surrogate pair as its character's four-byte form and every other unit on
    // its own (a lone surrogate in three bytes) into `bytes`, which holds three bytes per
    // unit, or is null to count only. No terminator.
    static bool convertWideStringToUTF8String(const WCHAR* text, char* bytes, DWORD& count);
    // The same into `capacity` bytes; false, with the bytes that fitted, when more are
    // needed.
    static bool convertWideStringToUTF8String(const WCHAR* text, char* bytes, DWORD capacity,
                                              DWORD& count);
    static StringUtilError convertUTF16StringToWideString(const WCHAR* text,
                                                          _WideString& destination);
    static bool convertWideStringToUTF16String(const WCHAR* text, _WideString& destination);

    // Recognises the byte-order mark: UTF-16 with either mark goes to `text`, UTF-8
    // with its mark to `bytes` (undecoded); without a mark the whole stream goes to
    // both and `format` is FORMAT_UNKNOWN. A stream too short to hold the mark it
    // starts with (or, without one, shorter than three bytes) fails with
    // STRING_UTIL_CONVERSION_ERROR.
    static bool loadStringFromStream(_Stream* stream, _DataString& bytes, _WideString& text,
                                     StringFileFormat& format, StringUtilError& error);
    // False for a missing file; a file that exists but cannot be opened throws the
    // stream's integer.
    static bool loadStringFromFile(const WCHAR* path, _DataString& bytes, _WideString& text,
                                   StringFileFormat& format, StringUtilError& error);
    static bool loadStringFromBinary(const void* buffer, DWORD size, _DataString& bytes,
                                     _WideString& text, StringFileFormat& format,
                                     StringUtilError& error);
    // The whole file, zero bytes included.
    static StringUtilError loadDataStringFromFile(const WCHAR* path, _DataString& bytes);
    // Kept for callers of the library's interface: does nothing.
    static StringUtilError loadWideStringFromFile(const WCHAR* path, _WideString& text);

    // Both create (or truncate) the file; a format they do not write leaves it empty.
    static bool saveWideStringToFile(const WCHAR* path, const WCHAR* text, StringFileFormat format);
    static bool saveDataStringToFile(const WCHAR* path, const char* bytes, StringFileFormat format);

protected:
    // `byteCount` bytes from the stream's position (no more than it holds), cut to
    // whole units and at the first zero unit.
    static bool loadWideStringFromStream(_Stream* stream, _WideString& text, DWORD byteCount,
                                         bool bigEndian);
    // `byteCount` bytes (no more than the stream holds), cut at the first zero byte.
    static bool loadDataStringFromStream(_Stream* stream, _DataString& bytes, DWORD byteCount);
};

// Script names of the universal character set: none are kept.
class ARDAVEL_API UCS {
public:
    static DWORD scriptCount();
    static void scriptArray(DWORD index, WCHAR& first, WCHAR& last);
    static _WideString scriptName(DWORD index);
    static _WideString scriptDescription(DWORD index);
};
