// `_WideString`: UTF-16 text in an exact-size buffer from `globalProcessMemory`,
// with searches, pieces, editing, fixed text forms of numbers and truth values,
// and the markup tests that the tag tokenizer and the XML parsers use. Inside the library
// a string may also read units it does not hold (the values of a parsed document, which
// read the document's own text); any write or copy gives it a buffer of its own.
//
// Positions and counts are in 16-bit units. Every position and count from a caller
// is checked: searches outside the text answer -1, pieces outside it are cut to the
// text (or are empty), and reads and writes of single units outside it answer 0 or
// change nothing. A string without buffer (after `empty()`) reads as the empty text.
#pragma once

#include <cstdarg>

#include "Ardavel/Object.h"

class _DataString;
namespace ardavel {
class SharedText;
template <class Char>
class StringEngine;
}  // namespace ardavel

class ARDAVEL_API _WideString {
public:
    enum TagStatus {
        TAG_STATUS_EMPTY = 0,
        TAG_STATUS_BEGINNING = 1,
        TAG_STATUS_ENDING = 2,
    };

    // The longest text `format` produces: the buffer it formats into.
    static constexpr int formatBufferUnits = 32768;

    _WideString();
    _WideString(const _WideString& other);
    // Takes the other's buffer; the other is left as the empty text (or without buffer,
    // when it had none).
    _WideString(_WideString&& other) noexcept;
    _WideString(WCHAR character, int count);
    // The text repeated count times.
    _WideString(const WCHAR* text, int count);
    // From 8-bit text in the system code page.
    _WideString(const char* text);
    _WideString(const WCHAR* text);
    explicit _WideString(int value);
    explicit _WideString(DWORD value);
    explicit _WideString(bool value);
    explicit _WideString(float value);
    ~_WideString();

    static _WideString createStr(const WCHAR* text);
    // Releases the buffer: `data` null, `length` and `size` 0.
    void empty();

    _WideString& operator=(const _WideString& other);
    _WideString& operator=(_WideString&& other) noexcept;
    _WideString& operator=(WCHAR character);
    _WideString& operator=(const WCHAR* text);
    _WideString& operator=(const char* text);
    _WideString& operator=(int value);
    _WideString& operator=(DWORD value);
    _WideString& operator=(bool value);
    _WideString& operator=(float value);

    _WideString& add(const _WideString& other);
    _WideString& add(WCHAR character, int count);
    _WideString& add(const char* text);
    _WideString& add(const WCHAR* text);
    _WideString& add(DWORD value);
    _WideString& add(bool value);
    _WideString& add(float value);
    _WideString& operator+=(const _WideString& other) { return add(other); }
    _WideString& operator+=(WCHAR character) { return add(character, 1); }
    _WideString& operator+=(const char* text) { return add(text); }
    _WideString& operator+=(const WCHAR* text) { return add(text); }
    _WideString& operator+=(DWORD value) { return add(value); }
    _WideString& operator+=(bool value) { return add(value); }
    _WideString& operator+=(float value) { return add(value); }

    // Replaces the text with `units` units in an exact-size buffer, terminated, and answers
    // that buffer for the caller to write every one of them in place: their values are not
    // set. A count of 0 or less gives the empty text. Null, with the text unchanged, when
    // the memory cannot be had.
    WCHAR* prepare(int units);

    // A longer result is cut to the buffer (32767 units).
    void format(const WCHAR* format, ...);
    void formatArgList(const WCHAR* format, va_list args);

    const WCHAR* getData() const { return data; }
    operator const WCHAR*() const { return data; }
    const WCHAR* arg() const { return data; }
    const WCHAR* get_data() const { return data; }
    int get_length() const { return length; }
    // A borrowed text (kept negative inside, see SharedText.h) answers the size it spans.
    int get_size() const { return size < 0 ? -size : size; }
    // 0 outside the text.
    WCHAR getAt(int index) const;
    WCHAR getChar(int index) const { return getAt(index); }
    WCHAR operator[](int index) const { return getAt(index); }
    WCHAR firstChar() const { return getAt(0); }
    WCHAR lastChar() const { return getAt(length - 1); }
    // Nothing outside the text.
    void setAt(int index, WCHAR character);
    bool isEmpty() const { return length == 0; }

    int compare(const WCHAR* text) const;
    int compare(const char* text) const;
    int compareStr(const _WideString& other) const;
    int compareNoCase(const WCHAR* text) const;

    int find(WCHAR character) const { return find(character, 0); }
    int find(WCHAR character, int start) const;
    int find(const WCHAR* text) const { return find(text, 0); }
    int find(const WCHAR* text, int start) const;
    int findOneOf(const WCHAR* set) const;
    int reverseFind(WCHAR character) const;

    _WideString mid(int first, int count) const;
    _WideString mid(int first) const { return mid(first, length - first); }
    _WideString left(int n) const { return mid(0, n); }
    _WideString right(int n) const;
    _WideString extract(int first, int last) const { return mid(first, last - first + 1); }

    // Each returns the new length; a position beyond the text is taken as its end.
    int insert(int position, WCHAR character);
    int insert(int position, const WCHAR* text);
    int deleteArray(int position, int count);
    int remove(WCHAR character);
    int remove(const WCHAR* text);
    int replace(WCHAR oldCharacter, WCHAR newCharacter);
    // A null or empty old text replaces nothing.
    int replace(const WCHAR* oldText, const WCHAR* newText);
    int replaceAll(WCHAR character);
    void makeUpper();
    void makeLower();
    void makeReverse();
    void bigEndian();

    bool toBoolean() const;
    int toInteger() const;
    float toFloat() const;
    double toDouble() const;
    DWORD toLongWord() const;
    _DataString toDataString() const;
    _WideString toUniString() const { return *this; }

    bool isDecimalNumber() const;
    bool isFloatNumber() const;
    bool isHexNumber() const;

    bool isDOMTag() const;
    bool isDOMElement(TagStatus status) const;
    bool isDOMComment() const;
    bool isDOMProcessingInstruction() const;
    bool isDOMCDATASection() const;
    bool isDOMDocumentType() const;
    bool isDOMText() const { return true; }
    bool isDOMAttribute() const { return true; }
    bool isDOMEntityReference() const { return true; }

private:
    // The operations both widths share (StringEngine.h).
    template <class Char>
    friend class ardavel::StringEngine;
    // Hands out strings that share one buffer or read units they do not hold, for the
    // document's parser (see SharedText.h).
    friend class ardavel::SharedText;

    // A buffer shared with other strings is copied before it is written in place.
    void own();
    // Replaces the buffer with an exact-size copy of n units (the source may lie
    // in the old buffer).
    void assign(const WCHAR* text, size_t n);
    void append(const WCHAR* text, size_t n);
    bool startsWith(const char* ascii) const;
    bool endsWith(const char* ascii) const;

    WCHAR* data = nullptr;
    int length = 0;
    int size = 0;
};

#include "Ardavel/DataString.h"
