// `_DataString`: 8-bit text in an exact-size buffer from the general heap, with
// the same operations as `_WideString` for 8-bit texts. A default-constructed or
// emptied string has no buffer and reads as the empty text; a copy always has one.
// Positions and counts from callers are checked as in `_WideString`.
#pragma once

#include <cstdarg>
#include <cstddef>

#include "Ardavel/Object.h"

class _WideString;
class _Stream;
namespace ardavel {
template <class Char>
class StringEngine;
}

class ARDAVEL_API _DataString : public _Object {
public:
    static constexpr int formatBufferBytes = 32768;

    _DataString() = default;
    _DataString(const _DataString& other);
    _DataString(char character, int count);
    _DataString(const char* text);
    explicit _DataString(DWORD value);
    explicit _DataString(bool value);
    explicit _DataString(float value);
    ~_DataString() override;

    static _DataString createStr(const char* text);
    // Exactly n bytes, zero bytes included (the stream form of a text).
    static _DataString fromBytes(const char* bytes, size_t n);
    void empty();

    _DataString& operator=(const _DataString& other);
    _DataString& operator=(char character);
    _DataString& operator=(const char* text);
    _DataString& operator=(DWORD value);
    _DataString& operator=(bool value);
    _DataString& operator=(float value);

    _DataString& add(const _DataString& other);
    _DataString& add(char character, int count);
    _DataString& add(const char* text);
    _DataString& add(DWORD value);
    _DataString& add(bool value);
    _DataString& add(float value);
    _DataString& add(LONG value);
    _DataString& operator+=(const _DataString& other) { return add(other); }
    _DataString& operator+=(char character) { return add(character, 1); }
    _DataString& operator+=(const char* text) { return add(text); }
    _DataString& operator+=(DWORD value) { return add(value); }
    _DataString& operator+=(bool value) { return add(value); }
    _DataString& operator+=(float value) { return add(value); }

    void format(const char* format, ...);
    void formatArgList(const char* format, va_list args);

    explicit operator bool() const { return toBoolean(); }
    explicit operator double() const { return toDouble(); }
    explicit operator float() const { return toFloat(); }
    explicit operator LONG() const { return toInteger(); }
    explicit operator DWORD() const { return toLongWord(); }
    operator const char*() const { return data; }
    const char* getData() const { return data; }
    const char* get_data() const { return data; }
    int get_length() const { return length; }
    char getAt(int index) const;
    char getChar(int index) const { return getAt(index); }
    char operator[](int index) const { return getAt(index); }
    void setAt(int index, char character);
    bool isEmpty() const { return length == 0; }

    // -1, 0 or 1, bytes compared as unsigned values.
    int compare(const char* text) const;
    int compare(const _DataString& other) const { return compare(other.data); }
    int compareNoCase(const char* text) const;

    int find(char character) const { return find(character, 0); }
    int find(char character, int start) const;
    int find(const char* text) const { return find(text, 0); }
    int find(const char* text, int start) const;
    int findOneOf(const char* set) const;
    int reverseFind(char character) const;

    _DataString mid(int first, int count) const;
    _DataString mid(int first) const { return mid(first, length - first); }
    _DataString left(int n) const { return mid(0, n); }
    _DataString right(int n) const;
    _DataString extract(int first, int last) const { return mid(first, last - first + 1); }

    int insert(int position, char character);
    int insert(int position, const char* text);
    int deleteArray(int position, int count);
    int remove(char character);
    int remove(const char* text);
    int replace(char oldCharacter, char newCharacter);
    int replace(const char* oldText, const char* newText);
    int replaceAll(char character);
    void makeUpper();
    void makeLower();
    void makeReverse();

    bool toBoolean() const;
    LONG toInteger() const;
    float toFloat() const;
    double toDouble() const;
    DWORD toLongWord() const;
    // Each byte widened to the unit of the same value.
    _WideString toWideString() const;

    bool isDecimalNumber() const;
    bool isFloatNumber() const;
    bool isHexNumber() const;

    // Kept for the library's stream interface: they do nothing and report success.
    virtual bool equals(const _Object* other);
    virtual bool loadFromStream(_Stream* stream);
    // The length as a 32-bit little-endian count, then the bytes.
    virtual bool saveToStream(_Stream* stream);
    virtual _DataString toString();

private:
    // The operations both widths share (StringEngine.h).
    template <class Char>
    friend class ardavel::StringEngine;

    void assign(const char* text, size_t n);
    void append(const char* text, size_t n);

    char* data = nullptr;
    int length = 0;
};

#include "Ardavel/WideString.h"
