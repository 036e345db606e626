#include "Ardavel/DataString.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Ardavel/Stream.h"
#include "TextOps.h"
#include "plat/Format.h"
#include "win32/text.h"

using ardavel::Text;

namespace {

constexpr size_t maxBytes = 0x7FFFFFFE;

const char emptyText[] = "";

std::string LongWordText(DWORD value) { return plat::FormatString("#%08x", value); }
std::string FloatText(float value) { return plat::FormatString("%f", double(value)); }
const char* BoolText(bool value) { return value ? "true" : "false"; }

}  // namespace

void _DataString::assign(const char* text, size_t n) {
    if (n > maxBytes) return;
    char* buffer = static_cast<char*>(std::calloc(1, n + 1));
    if (!buffer) return;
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
    if (n > maxBytes - size_t(length)) return;
    std::string joined(data, size_t(length));
    joined.append(text, n);
    assign(joined.data(), joined.size());
}

_DataString::_DataString(const _DataString& other) : _Object() {
    assign(other.data ? other.data : emptyText, size_t(other.length));
}

_DataString::_DataString(char character, int count) {
    std::string text(count > 0 ? std::min(size_t(count), maxBytes) : 0, character);
    assign(text.data(), text.size());
}

_DataString::_DataString(const char* text) {
    if (text) assign(text, std::strlen(text));
}

_DataString::_DataString(DWORD value) { *this = value; }
_DataString::_DataString(bool value) { *this = value; }
_DataString::_DataString(float value) { *this = value; }

_DataString::~_DataString() { empty(); }

_DataString _DataString::createStr(const char* text) { return _DataString(text); }

_DataString _DataString::fromBytes(const char* bytes, size_t n) {
    _DataString result;
    result.assign(n ? bytes : emptyText, n);
    return result;
}

void _DataString::empty() {
    std::free(data);
    data = nullptr;
    length = 0;
}

_DataString& _DataString::operator=(const _DataString& other) {
    if (&other != this) assign(other.data ? other.data : emptyText, size_t(other.length));
    return *this;
}

_DataString& _DataString::operator=(char character) {
    assign(&character, 1);
    return *this;
}

_DataString& _DataString::operator=(const char* text) {
    if (!text) {
        empty();
    } else {
        // The text may lie in this string's own buffer; assign copies before it releases.
        assign(text, std::strlen(text));
    }
    return *this;
}

_DataString& _DataString::operator=(DWORD value) {
    std::string text = LongWordText(value);
    assign(text.data(), text.size());
    return *this;
}

_DataString& _DataString::operator=(bool value) { return *this = BoolText(value); }

_DataString& _DataString::operator=(float value) {
    std::string text = FloatText(value);
    assign(text.data(), text.size());
    return *this;
}

_DataString& _DataString::add(const _DataString& other) {
    if (!other.data) return *this;
    std::string text(other.data, size_t(other.length));
    append(text.data(), text.size());
    return *this;
}

_DataString& _DataString::add(char character, int count) {
    if (count <= 0) return *this;
    std::string text(std::min(size_t(count), maxBytes), character);
    append(text.data(), text.size());
    return *this;
}

_DataString& _DataString::add(const char* text) {
    if (!text) return *this;
    std::string copy(text);
    append(copy.data(), copy.size());
    return *this;
}

_DataString& _DataString::add(DWORD value) { return add(LongWordText(value).c_str()); }
_DataString& _DataString::add(bool value) { return add(BoolText(value)); }
_DataString& _DataString::add(float value) { return add(FloatText(value).c_str()); }
_DataString& _DataString::add(LONG value) {
    return add(plat::FormatString("%d", int(value)).c_str());
}

void _DataString::format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    formatArgList(format, args);
    va_end(args);
}

void _DataString::formatArgList(const char* format, va_list args) {
    std::vector<char> buffer(formatBufferBytes, 0);
    int n = 0;
    if (format) {
        va_list copy;
        va_copy(copy, args);
        n = plat::FormatV(buffer.data(), formatBufferBytes - 1, format, copy);
        va_end(copy);
        if (n < 0) n = formatBufferBytes - 1;
    }
    assign(buffer.data(), size_t(n));
}

char _DataString::getAt(int index) const {
    return data && index >= 0 && index < length ? data[index] : 0;
}

void _DataString::setAt(int index, char character) {
    if (data && index >= 0 && index < length) data[index] = character;
}

int _DataString::compare(const char* text) const {
    auto a = reinterpret_cast<const unsigned char*>(data ? data : emptyText);
    auto b = reinterpret_cast<const unsigned char*>(text ? text : emptyText);
    while (*a && *a == *b) ++a, ++b;
    return *a < *b ? -1 : (*a > *b ? 1 : 0);
}

int _DataString::compareNoCase(const char* text) const {
    return _stricmp(data ? data : emptyText, text ? text : emptyText);
}

int _DataString::find(char character, int start) const {
    return ardavel::FindChar(Text<char>{data, size_t(length)}, character, start);
}

int _DataString::find(const char* text, int start) const {
    return ardavel::FindText(Text<char>{data, size_t(length)}, text, start);
}

int _DataString::findOneOf(const char* set) const {
    return ardavel::FindOneOf(Text<char>{data, size_t(length)}, set);
}

int _DataString::reverseFind(char character) const {
    return ardavel::ReverseFind(Text<char>{data, size_t(length)}, character);
}

_DataString _DataString::mid(int first, int count) const {
    _DataString piece(emptyText);
    size_t from = 0, n = 0;
    if (data && ardavel::ClampPiece(size_t(length), first, count, from, n))
        piece.assign(data + from, n);
    return piece;
}

_DataString _DataString::right(int n) const {
    if (n <= 0) return _DataString(emptyText);
    return n >= length ? mid(0, length) : mid(length - n, n);
}

int _DataString::insert(int position, char character) {
    char text[2] = {character, 0};
    if (!character) return length;
    return insert(position, text);
}

int _DataString::insert(int position, const char* text) {
    size_t at = ardavel::ClampPosition(size_t(length), position);
    std::string built(data ? data : emptyText, size_t(length));
    if (text) built.insert(at, text);
    assign(built.data(), built.size());
    return length;
}

int _DataString::deleteArray(int position, int count) {
    size_t at = ardavel::ClampPosition(size_t(length), position);
    std::string built(data ? data : emptyText, size_t(length));
    if (count > 0) built.erase(at, size_t(count));
    assign(built.data(), built.size());
    return length;
}

int _DataString::remove(char character) {
    if (!data) return 0;
    std::string built(data, size_t(length));
    size_t before = built.size();
    std::erase(built, character);
    int removed = int(before - built.size());
    if (removed) assign(built.data(), built.size());
    return removed;
}

int _DataString::remove(const char* text) { return replace(text, emptyText); }

int _DataString::replace(char oldCharacter, char newCharacter) {
    int replaced = 0;
    for (int i = 0; data && i < length; ++i) {
        if (data[i] == oldCharacter) {
            data[i] = newCharacter;
            ++replaced;
        }
    }
    return replaced;
}

int _DataString::replace(const char* oldText, const char* newText) {
    // An empty old text is found everywhere; replacing it would never end.
    if (!oldText || !*oldText || !data) return 0;
    std::string built;
    int replaced = ardavel::ReplaceText(Text<char>{data, size_t(length)}, oldText,
                                        newText ? newText : emptyText, maxBytes, built);
    if (replaced) assign(built.data(), built.size());
    return replaced;
}

int _DataString::replaceAll(char character) {
    for (int i = 0; data && i < length; ++i) data[i] = character;
    return length;
}

void _DataString::makeUpper() {
    if (data) _strupr(data);
}

void _DataString::makeLower() {
    if (data) _strlwr(data);
}

void _DataString::makeReverse() {
    if (data) std::reverse(data, data + length);
}

bool _DataString::toBoolean() const { return compareNoCase("true") == 0; }

LONG _DataString::toInteger() const {
    if (!isDecimalNumber()) return 0;
    // The run-time's 32-bit reading: out-of-range values stop at the limit.
    long long value = std::strtoll(data, nullptr, 10);
    return LONG(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

float _DataString::toFloat() const { return float(toDouble()); }

double _DataString::toDouble() const { return isFloatNumber() ? std::strtod(data, nullptr) : 0.0; }

DWORD _DataString::toLongWord() const {
    return ardavel::LongWord(Text<char>{data, size_t(length)});
}

_WideString _DataString::toWideString() const {
    std::u16string wide(size_t(length), u'\0');
    for (int i = 0; i < length; ++i) wide[size_t(i)] = WCHAR(static_cast<unsigned char>(data[i]));
    _WideString result;
    result = wide.c_str();
    return result;
}

bool _DataString::isDecimalNumber() const {
    return ardavel::IsDecimal(Text<char>{data, size_t(length)});
}

bool _DataString::isFloatNumber() const {
    return ardavel::IsFloat(Text<char>{data, size_t(length)});
}

bool _DataString::isHexNumber() const { return ardavel::IsHex(Text<char>{data, size_t(length)}); }

bool _DataString::equals(const _Object*) { return true; }

bool _DataString::loadFromStream(_Stream*) { return true; }

bool _DataString::saveToStream(_Stream* stream) {
    if (!stream) return false;
    stream->writeLongWord(DWORD(length));
    if (length) stream->writeBuffer(data, DWORD(length));
    return true;
}

_DataString _DataString::toString() { return _DataString(); }
