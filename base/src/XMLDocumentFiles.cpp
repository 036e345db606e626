// The document's statics: the charset table, splitting a tag, finding declarations, and
// loading and saving text files with charset detection.
#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>

#include "Ardavel/WideStringParser.h"
#include "Ardavel/XMLDocument.h"
#include "Iso8859Tables.h"
#include "XMLDocumentTrace.h"
#include "XMLTextOut.h"
#include "win32/time.h"

using Document = DOM::_XMLDocument;
using ardavel::Trace;
using ardavel::TraceText;

namespace {

// In charset order; written and matched in lower case.
const char16_t* const charsetNames[] = {
    u"us-ascii",        u"utf-8",       u"utf-16",      u"iso-10646-ucs-2",
    u"iso-10646-ucs-4", u"iso-8859-1",  u"iso-8859-2",  u"iso-8859-3",
    u"iso-8859-4",      u"iso-8859-5",  u"iso-8859-6",  u"iso-8859-7",
    u"iso-8859-8",      u"iso-8859-9",  u"iso-8859-10", u"iso-8859-11",
    u"iso-8859-12",     u"iso-8859-13", u"iso-8859-14", u"iso-8859-15",
    u"iso-2022-jp",     u"shift_jis",   u"euc-jp",      u"big5",
    u"gb231259-15",     u"koi6-r",      u"iso-2022-kr", u"euc-kr",
    u"iso-2022-cn",
};
constexpr DWORD charsetTotal = sizeof charsetNames / sizeof charsetNames[0];

template <class Char>
bool Contains(const Char* text, int length, const char16_t* name) {
    for (int i = 0; text && i < length; ++i) {
        int k = 0;
        while (name[k] && i + k < length && text[i + k] == Char(name[k])) ++k;
        if (!name[k]) return true;
    }
    return false;
}

// The first charset named inside one of the text's declarations, declarations in order and
// names in table order; -1 when none is.
template <class String, class Find>
LONG DeclaredCharset(const String& text, bool lowered, Find find) {
    int position = 0;
    String declaration;
    while (find(text, position, declaration)) {
        if (lowered) declaration.makeLower();
        for (DWORD c = 0; c < charsetTotal; ++c)
            if (Contains(declaration.getData(), declaration.get_length(), charsetNames[c]))
                return LONG(c);
    }
    return -1;
}

LONG DeclaredWide(const _WideString& text, bool lowered) {
    return DeclaredCharset(text, lowered, [](const _WideString& t, int& p, _WideString& d) {
        return Document::findProcessingInstructionWide(t, p, d);
    });
}

// The byte text of a load, read where it lies: the caller's buffer or the file's.
using Bytes = std::string_view;

// As the declaration search over a `_DataString`, over bytes in place; only the
// declarations found are copied.
LONG DeclaredData(Bytes bytes) {
    size_t position = 0;
    while (position < bytes.size()) {
        const size_t start = bytes.find("<?xml", position);
        if (start == Bytes::npos) break;
        const size_t end = bytes.find("?>", start);
        if (end == Bytes::npos) break;
        _DataString declaration = _DataString::fromBytes(bytes.data() + start, end + 2 - start);
        declaration.makeLower();
        for (DWORD c = 0; c < charsetTotal; ++c)
            if (Contains(declaration.getData(), declaration.get_length(), charsetNames[c]))
                return LONG(c);
        position = end + 2;
    }
    return -1;
}

// Decodes UTF-8 into `result`. Each character begins at one byte that is not a
// continuation byte and takes one unit, or two for a four-byte form, so a text has at most
// as many units as bytes, and exactly as many when it is ASCII, as most markup is: the text
// is decoded into a buffer of one unit per byte, which is the string itself unless some
// characters took more bytes than units. The decoder checks every byte and never writes
// past the count it is given.
bool DecodeUtf8(Bytes bytes, _WideString& result, _WideString& message) {
    const char* text = bytes.data() ? bytes.data() : "";
    const size_t n = bytes.size();
    _WideString decoded;
    size_t room = n;
    WCHAR* units = n <= 0x7FFFFFFE ? decoded.prepare(int(n)) : nullptr;
    if (!units) {
        // Too long for a string of one unit per byte: the units are counted first.
        room = 0;
        for (size_t i = 0; i < n; ++i)
            room += BYTE(text[i]) >= 0xF0 ? 2 : (BYTE(text[i]) & 0xC0) != 0x80;
        units = room <= 0x7FFFFFFE ? decoded.prepare(int(room)) : nullptr;
    }
    if (!units) {
        message = u"out of memory";
        return false;
    }
    DWORD converted = 0;
    if (_StringUtility::convertUTF8StringToWideString(text, n, units, DWORD(room), message,
                                                      converted) != _StringUtility::STRING_UTIL_OK)
        return false;
    if (converted < room) {
        _WideString exact;
        WCHAR* copy = exact.prepare(int(converted));
        if (!copy) {
            message = u"out of memory";
            return false;
        }
        std::copy(units, units + converted, copy);
        decoded = std::move(exact);
    }
    result = std::move(decoded);
    return true;
}

// Decodes the bytes by the charset's ISO 8859 page into `result`, as the page conversion of
// the text codecs does, from the bytes where they lie. False for a page without table.
bool DecodeLatin(Bytes bytes, DOM::XMLCharset charset, _WideString& result) {
    const WCHAR* high = ardavel::LatinPage(charset);
    if (!high || bytes.size() > 0x7FFFFFFE) return false;
    _WideString decoded;
    WCHAR* units = decoded.prepare(int(bytes.size()));
    if (!units) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const BYTE byte = BYTE(bytes[i]);
        units[i] =
            byte < ardavel::iso8859HighFirst ? WCHAR(byte) : high[byte - ardavel::iso8859HighFirst];
    }
    result = std::move(decoded);
    return true;
}

// The bytes read as little-endian UTF-16 units up to the first zero unit, as the
// byte-order-mark loader reads a text without mark.
_WideString UnitsOfBytes(const BYTE* bytes, size_t size) {
    const size_t whole = size / 2;
    size_t n = 0;
    while (n < whole && (bytes[2 * n] | bytes[2 * n + 1])) ++n;
    _WideString text;
    if (n > 0x7FFFFFFE) return text;
    if (WCHAR* units = text.prepare(int(n)))
        for (size_t i = 0; i < n; ++i) units[i] = WCHAR(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return text;
}

void TraceTime(const char16_t* what, DWORD started) {
    std::u16string line = what;
    line += u": ";
    for (char c : std::to_string(LONG(GetTickCount() - started))) line += char16_t(c);
    line += u"\r\n";
    Trace(line.c_str());
}

}  // namespace

DWORD Document::charsetCount() { return charsetTotal; }

_WideString Document::charsetToWideString(XMLCharset charset) {
    LONG c = LONG(charset);
    return _WideString(c >= 0 && DWORD(c) < charsetTotal ? charsetNames[c] : charsetNames[0]);
}

DOM::XMLCharset Document::wideStringToCharset(const WCHAR* name) {
    if (!name) return CHARSET_UTF_8;
    _WideString given(name);
    for (DWORD c = 0; c < charsetTotal; ++c)
        if (given.compareNoCase(charsetNames[c]) == 0) return XMLCharset(c);
    return CHARSET_UTF_8;
}

bool Document::brokeTag(const WCHAR* tag, _WideString& name, _WideStringArray* names,
                        _WideStringArray* values) {
    if (!tag || !names || !values) return false;
    _WideStringParser parser(tag);
    _WideStringArray words;
    if (parser.parseStringsEx(&words, false) == 0) return false;
    name = words.getString(0);
    for (DWORD i = 1; i < words.get_count(); ++i) {
        _WideString word = words.getString(i);
        int equals = word.find(u'=');
        if (equals < 0) continue;
        _WideString raw = word.mid(equals + 1);
        TraceText(u"", raw.getData(), raw.get_length(), u"\r\n");
        _WideString attribute = word.left(equals);
        names->addString(attribute.getData() ? attribute.getData() : u"");
        const int n = raw.get_length();
        if (n >= 2 && isDOMQuote(raw.getAt(0)) && isDOMQuote(raw.getAt(n - 1))) {
            _WideString inner = raw.mid(1, n - 2);
            values->addString(inner.getData() ? inner.getData() : u"");
        } else {
            values->addString(u"");
        }
    }
    return names->get_count() > 0;
}

namespace {

template <class String, class Char>
bool FindDeclaration(const String& text, int& position, String& declaration, const Char* open,
                     const Char* close) {
    if (position < 0) return false;
    int start = text.find(open, position);
    if (start < 0) return false;
    // The end is looked for after the start, so each declaration is whole and a search
    // never passes the same text twice.
    int end = text.find(close, start);
    if (end < 0) return false;
    declaration = text.mid(start, end + 2 - start);
    position = end + 2;
    return true;
}

}  // namespace

bool Document::findProcessingInstructionWide(const _WideString& text, int& position,
                                             _WideString& declaration) {
    return FindDeclaration(text, position, declaration, u"<?xml", u"?>");
}

bool Document::findProcessingInstructionData(const _DataString& text, int& position,
                                             _DataString& declaration) {
    return FindDeclaration(text, position, declaration, "<?xml", "?>");
}

namespace {

// `loadString` with the UTF-16 reading of the text made only when it is used: a text
// without mark that declares a byte charset never needs it.
template <class Wide>
bool LoadText(_StringUtility::StringFileFormat format, Bytes bytes, Wide&& wide, _WideString& error,
              DOM::XMLCharset& charset, _WideString& result) {
    using XMLCharset = DOM::XMLCharset;
    using enum DOM::XMLCharset;
    const DWORD started = GetTickCount();
    _WideString message;
    // Each way assigns `result` only once it has succeeded, so a failure leaves it as it was.
    switch (format) {
        case _StringUtility::FORMAT_UNICODE:
        case _StringUtility::FORMAT_UNICODE_BE: {
            Trace(u"Unicode XML Format\r\n");
            const _WideString& text = wide();
            LONG declared = DeclaredWide(text, false);
            charset = declared < 0 ? CHARSET_UTF_16 : XMLCharset(declared);
            result = text;
            break;
        }
        case _StringUtility::FORMAT_UTF8:
            Trace(u"UTF-8 XML Format\r\n");
            charset = CHARSET_UTF_8;
            if (!DecodeUtf8(bytes, result, message)) {
                error = u"utf-8 convertion error";
                return false;
            }
            break;
        case _StringUtility::FORMAT_UNKNOWN: {
            Trace(u"Unknown XML Format\r\n");
            LONG declared = DeclaredData(bytes);
            if (declared < 0) declared = DeclaredWide(wide(), true);
            charset = declared < 0 ? CHARSET_UTF_8 : XMLCharset(declared);
            TraceTime(u"IdentifyTime", started);
            if (charset == CHARSET_US_ASCII) {
                Trace(u"ASCII XML Format Identified\r\n");
                _WideString ascii;
                if (WCHAR* units = ascii.prepare(int(bytes.size())))
                    for (size_t i = 0; i < bytes.size(); ++i) units[i] = BYTE(bytes[i]);
                result = std::move(ascii);
            } else if (charset == CHARSET_UTF_8) {
                Trace(u"UTF-8 XML Format Identified\r\n");
                if (!DecodeUtf8(bytes, result, message)) {
                    TraceText(u"", message.getData(), message.get_length(), u"\r\n");
                    error = u"utf-8 convertion error";
                    return false;
                }
            } else if (charset == CHARSET_UTF_16 || charset == CHARSET_ISO_10646_UCS_2) {
                Trace(u"UTF-16 XML Format Identified\r\n");
                result = wide();
            } else if (charset == CHARSET_ISO_10646_UCS_4) {
                Trace(u"UCS XML Format Identified\r\n");
                result.empty();
            } else if (ardavel::IsLatinWithTable(charset) ||
                       ardavel::IsLatinWithoutTable(charset)) {
                Trace(u"ISO LATIN XML Format Identified\r\n");
                if (!DecodeLatin(bytes, charset, result)) {
                    error = u"charset conversion error";
                    return false;
                }
            } else {
                Trace(u"Unknown: Not Implemented\r\n");
                result.empty();
            }
            break;
        }
        default:
            error = u"unknown file";
            return false;
    }
    TraceTime(u"TotalTime", started);
    return true;
}

// A text without byte-order mark, of at least the mark's length: its bytes up to the first
// zero are the byte text, and its UTF-16 reading is made from the same bytes when asked.
bool LoadUnmarked(const BYTE* bytes, DWORD size, bool traced, _WideString& error,
                  DOM::XMLCharset& charset, _WideString& result) {
    const size_t whole = std::min<DWORD>(size, 0x7FFFFFFF);
    const char* text = reinterpret_cast<const char*>(bytes);
    const Bytes narrow(text, strnlen(text, whole));
    _WideString wide;
    bool made = false;
    auto reading = [&]() -> const _WideString& {
        if (!made) wide = UnitsOfBytes(bytes, whole);
        made = true;
        return wide;
    };
    if (traced) Trace(u"loadString...\r\n");
    return LoadText(_StringUtility::FORMAT_UNKNOWN, narrow, reading, error, charset, result);
}

bool IsMarked(const BYTE* b, DWORD size) {
    return (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) ||
           (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF);
}

}  // namespace

bool Document::loadString(_StringUtility::StringFileFormat format, const _DataString& bytes,
                          const _WideString& text, _WideString& error, XMLCharset& charset,
                          _WideString& result) {
    // Read up to the first zero byte, as a terminated text would be.
    const char* data = bytes.getData() ? bytes.getData() : "";
    const Bytes view(data, strnlen(data, size_t(std::max(bytes.get_length(), 0))));
    return LoadText(
        format, view, [&]() -> const _WideString& { return text; }, error, charset, result);
}

bool Document::loadStringFromFile(const WCHAR* path, _WideString& error, XMLCharset& charset,
                                  _WideString& text) {
    // The file is read once; a text with a mark goes the loader's way, from memory.
    _DataString file;
    if (_StringUtility::loadDataStringFromFile(path, file) != _StringUtility::STRING_UTIL_OK) {
        error = u"binary stream error";
        return false;
    }
    const auto* bytes = reinterpret_cast<const BYTE*>(file.getData() ? file.getData() : "");
    const DWORD size = DWORD(std::max(file.get_length(), 0));
    if (size >= 3 && !IsMarked(bytes, size))
        return LoadUnmarked(bytes, size, false, error, charset, text);
    _DataString narrow;
    _WideString wide;
    _StringUtility::StringFileFormat format;
    _StringUtility::StringUtilError status;
    if (!_StringUtility::loadStringFromBinary(bytes, size, narrow, wide, format, status)) {
        error = u"binary stream error";
        return false;
    }
    return loadString(format, narrow, wide, error, charset, text);
}

bool Document::loadStringFromBinary(const void* bytes, DWORD size, _WideString& error,
                                    XMLCharset& charset, _WideString& text) {
    if (bytes && size >= 3 && !IsMarked(static_cast<const BYTE*>(bytes), size))
        return LoadUnmarked(static_cast<const BYTE*>(bytes), size, true, error, charset, text);
    _DataString narrow;
    _WideString wide;
    _StringUtility::StringFileFormat format;
    _StringUtility::StringUtilError status;
    if (!bytes ||
        !_StringUtility::loadStringFromBinary(bytes, size, narrow, wide, format, status)) {
        error = u"binary stream error";
        return false;
    }
    Trace(u"loadString...\r\n");
    return loadString(format, narrow, wide, error, charset, text);
}

bool Document::saveStringToFile(const WCHAR* path, _WideString& error, XMLCharset charset,
                                const WCHAR* text) {
    if (!text) return false;
    // Converted and written piece by piece, never as a whole copy of the text.
    return ardavel::SaveText(path, error, charset,
                             [text](ardavel::TextOut& out) { out.appendTerminated(text); });
}
