/*
 * Holds 8-bit text as an owned heap buffer and a length. Searching, editing, formatting and number
 * conversion are handed to the string engine for char, which gets the string itself as its first
 * argument. The ownership of the buffer is handled here: assign builds a new zero-terminated block
 * before it frees the old one, append joins the texts and goes through assign, and empty frees the
 * block. A string without a buffer has null data and length zero, and copying one gives the copy a
 * buffer of its own.
 */
#include "Ardavel/DataString.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Ardavel/Stream.h"
#include "StringEngine.h"

template class ardavel::StringEngine<char>;

namespace {

using Engine = ardavel::StringEngine<char>;

const char emptyText[] = "";

}  // namespace

// Copies exactly n bytes, zeros among them included. The extra byte from calloc is the terminator,
// so three bytes of text take a block of four. If the text is too long or there is no memory, the
// old contents stay and the caller is not told.
void _DataString::assign(const char* text, size_t n) {
    if (n > Engine::maxUnits) return;
    char* buffer = static_cast<char*>(std::calloc(1, n + 1));
    if (!buffer) return;
    // The test keeps memcpy from being called with a null source, which is not allowed even for
    // zero bytes.
    if (n) std::memcpy(buffer, text, n);
    std::free(data);
    data = buffer;
    length = int(n);
}

void _DataString::append(const char* text, size_t n) {
    if (!data) {
        assign(text, n);
        return;
    }
    // Subtracting from the limit avoids the sum of length and n, which could wrap for a huge n and
    // pass the test. The subtraction itself cannot wrap while length stays within maxUnits, as
    // assign ensures.
    if (n > Engine::maxUnits - size_t(length)) return;
    // The added text may lie in this string's own buffer: joined before assign releases it.
    std::string joined(data, size_t(length));
    joined.append(text, n);
    assign(joined.data(), joined.size());
}

_DataString::_DataString(const _DataString& other) : _Object() {
    assign(other.data ? other.data : emptyText, size_t(other.length));
}

_DataString::_DataString(char character, int count) { Engine::fill(*this, character, count); }

_DataString::_DataString(const char* text) {
    if (text) assign(text, std::strlen(text));
}

// The value constructors go through the matching assignment operators, so constructing from a
// value and assigning it give the same text.
_DataString::_DataString(DWORD value) { *this = value; }
_DataString::_DataString(bool value) { *this = value; }
_DataString::_DataString(float value) { *this = value; }

_DataString::~_DataString() { empty(); }

_DataString _DataString::createStr(const char* text) { return _DataString(text); }

// Unlike createStr, which stops at the first zero, this keeps every byte: the three bytes 'a', 0,
// 'b' give length 3 here and length 1 there. A null pointer is accepted when n is zero.
_DataString _DataString::fromBytes(const char* bytes, size_t n) {
    _DataString result;
    result.assign(n ? bytes : emptyText, n);
    return result;
}

// May be called repeatedly, since free ignores null and the pointer is cleared after it.
void _DataString::empty() {
    std::free(data);
    data = nullptr;
    length = 0;
}

// The self test only spares a needless new block, because assign copies before it frees.
_DataString& _DataString::operator=(const _DataString& other) {
    if (&other != this) assign(other.data ? other.data : emptyText, size_t(other.length));
    return *this;
}

_DataString& _DataString::operator=(char character) { return Engine::set(*this, character); }

// Null and zero-length text end differently: null releases the buffer and leaves data null, while
// zero-length text still gets a one-byte block holding the terminator.
_DataString& _DataString::operator=(const char* text) {
    if (!text) {
        empty();
    } else {
        // The text may lie in this string's own buffer; assign copies before it releases.
        assign(text, std::strlen(text));
    }
    return *this;
}

_DataString& _DataString::operator=(DWORD value) { return Engine::setValue(*this, value); }

_DataString& _DataString::operator=(bool value) { return Engine::setValue(*this, value); }

_DataString& _DataString::operator=(float value) { return Engine::setValue(*this, value); }

_DataString& _DataString::add(const _DataString& other) { return Engine::add(*this, other); }

_DataString& _DataString::add(char character, int count) {
    return Engine::add(*this, character, count);
}

_DataString& _DataString::add(const char* text) { return Engine::add(*this, text); }

_DataString& _DataString::add(DWORD value) { return Engine::addValue(*this, value); }

_DataString& _DataString::add(bool value) { return Engine::addValue(*this, value); }

_DataString& _DataString::add(float value) { return Engine::addValue(*this, value); }

_DataString& _DataString::add(LONG value) { return Engine::addValue(*this, int(value)); }

// The variadic front of formatArgList. The va_end belongs here because it must run in the same
// function as va_start.
void _DataString::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatArgList(format, args);
    va_end(args);
}

void _DataString::formatArgList(const char* format, va_list args) {
    Engine::formatArgList(*this, format, args);
}

char _DataString::getAt(int index) const { return Engine::getAt(*this, index); }

void _DataString::setAt(int index, char character) { Engine::setAt(*this, index, character); }

// Only the sign: the 8-bit string's own rule.
int _DataString::compare(const char* text) const {
    return ardavel::Sign(Engine::compare(*this, text));
}

int _DataString::compareNoCase(const char* text) const {
    return Engine::compareNoCase(*this, text);
}

int _DataString::find(char character, int start) const {
    return Engine::find(*this, character, start);
}

int _DataString::find(const char* text, int start) const {
    return Engine::find(*this, text, start);
}

int _DataString::findOneOf(const char* set) const { return Engine::findOneOf(*this, set); }

int _DataString::reverseFind(char character) const { return Engine::reverseFind(*this, character); }

_DataString _DataString::mid(int first, int count) const {
    return Engine::mid(*this, first, count);
}

_DataString _DataString::right(int n) const { return Engine::right(*this, n); }

int _DataString::insert(int position, char character) {
    return Engine::insert(*this, position, character);
}

int _DataString::insert(int position, const char* text) {
    return Engine::insert(*this, position, text);
}

int _DataString::deleteArray(int position, int count) {
    return Engine::deleteArray(*this, position, count);
}

int _DataString::remove(char character) { return Engine::remove(*this, character); }

int _DataString::remove(const char* text) { return Engine::remove(*this, text); }

int _DataString::replace(char oldCharacter, char newCharacter) {
    return Engine::replace(*this, oldCharacter, newCharacter);
}

int _DataString::replace(const char* oldText, const char* newText) {
    return Engine::replace(*this, oldText, newText);
}

int _DataString::replaceAll(char character) { return Engine::replaceAll(*this, character); }

void _DataString::makeUpper() { Engine::makeUpper(*this); }

void _DataString::makeLower() { Engine::makeLower(*this); }

void _DataString::makeReverse() { Engine::makeReverse(*this); }

bool _DataString::toBoolean() const { return Engine::toBoolean(*this); }

LONG _DataString::toInteger() const { return Engine::toInteger(*this); }

// Narrowing from double rounds whole numbers beyond 24 bits: 16777217 comes out as 16777216.
float _DataString::toFloat() const { return float(toDouble()); }

double _DataString::toDouble() const { return Engine::toDouble(*this); }

DWORD _DataString::toLongWord() const { return Engine::toLongWord(*this); }

// Widens byte by byte without decoding, so a multi-byte UTF-8 character becomes several units.
// Only a pointer reaches the assignment, so the result ends at the first zero byte even when
// length goes further.
_WideString _DataString::toWideString() const {
    std::u16string wide(size_t(length), u'\0');
    // The step through unsigned char prevents sign extension where char is signed: 0xE9 becomes
    // 0x00E9, not 0xFFE9.
    for (int i = 0; i < length; ++i) wide[size_t(i)] = WCHAR(static_cast<unsigned char>(data[i]));
    _WideString result;
    result = wide.c_str();
    return result;
}

bool _DataString::isDecimalNumber() const { return Engine::isDecimalNumber(*this); }

bool _DataString::isFloatNumber() const { return Engine::isFloatNumber(*this); }

bool _DataString::isHexNumber() const { return Engine::isHexNumber(*this); }

bool _DataString::equals(const _Object*) { return true; }

bool _DataString::loadFromStream(_Stream*) { return true; }

// Writes the length first and then the bytes without their terminator, so a reader must take the
// size from the prefix. An empty string writes the length alone.
bool _DataString::saveToStream(_Stream* stream) {
    if (!stream) return false;
    stream->writeLongWord(DWORD(length));
    if (length) stream->writeBuffer(data, DWORD(length));
    return true;
}

_DataString _DataString::toString() { return _DataString(); }
