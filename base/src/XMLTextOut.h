// The document writer's output in a charset: UTF-16 units are encoded as they are written,
// in one pass, into bytes: the whole text in one growing buffer, or, for a file, a buffer of
// bounded size that goes to the file each time it fills. So a saved document is neither built
// as UTF-16 text first nor held whole on its way to the file, and a text saved to a file is
// converted piece by piece.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "Ardavel/DOM.h"
#include "Ardavel/WideString.h"

class _Stream;

namespace ardavel {

// Every form ends the text at its first zero unit, where the codecs stop reading a terminated
// text, and encodes each piece of the text as the whole would be:
// - utf8 as the text codec does (a surrogate pair as its character's four-byte form, a lone
//   surrogate in three bytes; a high surrogate at the end of one write waits for the next);
// - ascii: units up to 127 as their bytes, every other unit as a hexadecimal character
//   reference ("&#x" and its lowercase digits without leading zeros, then ";"), as the
//   escaping of the text codecs writes it;
// - utf16: each unit in two bytes, the low one first;
// - page: each unit as the byte of the ISO 8859 page that the first of its 256 entries
//   with that unit gives, or "?" when none does.
class TextOut {
public:
    enum Form { utf8, ascii, utf16, page };

    // Into memory (`take`), or into `file` in pieces (`finish`); `high` is the page's units
    // of its bytes from 0xA0 on, for the page form.
    explicit TextOut(Form form = utf8, const WCHAR* high = nullptr, _Stream* file = nullptr);
    TextOut(const TextOut&) = delete;
    TextOut& operator=(const TextOut&) = delete;

    void append(const WCHAR* units, size_t n) {
        // A short run of ASCII, which is most of what markup writes piece by piece,
        // straight into the buffer when there is room.
        if (form != utf16 && !pending && !stopped && n <= shortRun && bytes.size() - used >= n) {
            char* const p = bytes.data() + used;
            size_t i = 0;
            while (i < n && WCHAR(units[i] - 1) < 0x7F) {
                p[i] = char(units[i]);
                ++i;
            }
            used += i;
            if (i == n) return;
            units += i;
            n -= i;
        }
        appendLong(units, n);
    }
    // A zero-terminated text, read as it is encoded.
    void appendTerminated(const WCHAR* text);
    void append(const _WideString& s) {
        if (s.getData()) append(s.getData(), size_t(s.get_length()));
    }
    void append(const std::u16string& s) { append(s.data(), s.size()); }
    TextOut& operator+=(const _WideString& s) {
        append(s);
        return *this;
    }
    TextOut& operator+=(const std::u16string& s) {
        append(s);
        return *this;
    }
    TextOut& operator+=(const char16_t* s) {
        append(s, std::char_traits<char16_t>::length(s));
        return *this;
    }
    TextOut& operator+=(char16_t c) {
        append(&c, 1);
        return *this;
    }

    // The bytes written into memory, a surrogate still held back included.
    std::string take();
    // Writes to the file what is still held, a surrogate held back included; the stream's
    // exception when the file takes fewer bytes.
    void finish();

private:
    // The most units encoded at once, and the file's buffer, which holds their bytes in any
    // form (eight for a reference, three more for a surrogate held back).
    static constexpr size_t slice = 4096;
    static constexpr size_t fileBuffer = size_t(64) << 10;
    static constexpr size_t shortRun = 32;

    void appendLong(const WCHAR* units, size_t n);
    void appendSlice(const WCHAR* units, size_t n);
    // Room for `n` more bytes: the memory buffer grows, the file's buffer is emptied into
    // the file.
    char* room(size_t n);
    void flush();
    void endPending();

    Form form;
    const WCHAR* high;
    _Stream* file;
    std::string bytes;
    size_t used = 0;
    WCHAR pending = 0;
    bool stopped = false;
};

// The ISO 8859 charsets: -1 to -9 have a page table, -10 to -15 none.
inline bool IsLatinWithTable(DOM::XMLCharset c) {
    return c >= DOM::CHARSET_ISO_8859_1 && c <= DOM::CHARSET_ISO_8859_9;
}
inline bool IsLatinWithoutTable(DOM::XMLCharset c) {
    return c >= DOM::CHARSET_ISO_8859_10 && c <= DOM::CHARSET_ISO_8859_15;
}
// The page's units of its bytes from 0xA0 on, for a charset with a table; null for others.
const WCHAR* LatinPage(DOM::XMLCharset c);

// Writes what `node->toString(depth)` gives, as an element, text, comment, CDATA section or
// attribute is written, into `out`.
void WriteNode(const DOM::_XMLNode* node, int depth, TextOut& out);

// Creates the file and writes into it, through `write`, a text in the charset as the
// document's saves write it: US-ASCII with references beyond 127; UTF-8 after its mark
// EF BB BF; UTF-16 and UCS-2 as UTF-16 after the mark FF FE; ISO-8859-1 to -9 through their
// pages. Other charsets write nothing and answer false, ISO-8859-10 to -15 with the error
// text "charset convertion error". The stream's exception when the file cannot be created
// or does not take the bytes.
bool SaveText(const WCHAR* path, _WideString& error, DOM::XMLCharset charset,
              const std::function<void(TextOut&)>& write);

}  // namespace ardavel
