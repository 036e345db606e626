#include "Ardavel/WideString.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "Ardavel/Memory.h"
#include "SharedText.h"
#include "TextOps.h"
#include "plat/Chars.h"
#include "plat/Format.h"
#include "win32/text.h"

using ardavel::Text;

namespace {

// The longest text a buffer can describe: its size in bytes is a signed 32-bit value.
constexpr size_t maxUnits = 0x3FFFFFFE;

// Every buffer has a head in front of its units that counts the strings holding it: one,
// except for the names that the document's parser gives one buffer (SharedText.h). The
// last holder releases it.
struct BufferHead {
    std::atomic<uint32_t> holders;
    uint32_t reserved;
};
static_assert(sizeof(BufferHead) == 8);

BufferHead* HeadOf(WCHAR* buffer) {
    return reinterpret_cast<BufferHead*>(reinterpret_cast<char*>(buffer) - sizeof(BufferHead));
}

// Not zero-filled: every caller writes the units it asked for, and the buffer's last
// unit is the terminating zero, written here.
WCHAR* NewBuffer(size_t units) {
    size_t bytes = sizeof(BufferHead) + units * sizeof(WCHAR);
    void* block =
        globalProcessMemory ? globalProcessMemory->heapAllocate(bytes, false) : std::malloc(bytes);
    if (!block) return nullptr;
    auto* head = new (block) BufferHead{};
    head->holders.store(1, std::memory_order_relaxed);
    auto* buffer = reinterpret_cast<WCHAR*>(head + 1);
    if (units) buffer[units - 1] = 0;
    return buffer;
}

// The library-wide memory and the fallback share one heap, so either may release.
// Every empty text without a buffer of its own shares this one: most strings of a parsed
// document (names and values of nodes not yet set) stay empty, and a heap block each would
// cost more than the parse. Nothing writes to it: every writer checks its position
// against the length, which is 0.
WCHAR sharedEmpty[1] = {0};

void FreeBuffer(WCHAR* buffer) {
    if (!buffer || buffer == sharedEmpty) return;
    BufferHead* head = HeadOf(buffer);
    // A sole holder is alone with the count: nobody else can add to it.
    if (head->holders.load(std::memory_order_acquire) != 1 &&
        head->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    head->~BufferHead();
    if (globalProcessMemory) {
        globalProcessMemory->heapUnallocate(head);
    } else {
        std::free(head);
    }
}

bool IsShared(const WCHAR* buffer) {
    return buffer && buffer != sharedEmpty &&
           HeadOf(const_cast<WCHAR*>(buffer))->holders.load(std::memory_order_acquire) != 1;
}

const WCHAR trueText[] = u"true";
const WCHAR falseText[] = u"false";

std::u16string Widen(const char* text) {
    if (!text) return {};
    return plat::FormatString(u"%S", text);
}

std::u16string IntText(int value) { return plat::FormatString(u"%d", value); }
std::u16string LongWordText(DWORD value) { return plat::FormatString(u"#%08x", value); }
std::u16string FloatText(float value) { return plat::FormatString(u"%f", double(value)); }
const WCHAR* BoolText(bool value) { return value ? trueText : falseText; }

const WCHAR emptyText[] = u"";

}  // namespace

void _WideString::own() {
    if (IsShared(data)) assign(data, size_t(length));
}

_WideString ardavel::SharedText::share(const _WideString& text) {
    _WideString result;
    if (!text.data || text.data == sharedEmpty || text.length == 0) {
        result = text;
        return result;
    }
    HeadOf(text.data)->holders.fetch_add(1, std::memory_order_relaxed);
    FreeBuffer(result.data);
    result.data = text.data;
    result.length = text.length;
    result.size = text.size;
    return result;
}

void _WideString::assign(const WCHAR* text, size_t n) {
    if (n > maxUnits) return;
    if (n == 0) {
        FreeBuffer(data);
        data = sharedEmpty;
        length = 0;
        size = int(sizeof(WCHAR));
        return;
    }
    WCHAR* buffer = NewBuffer(n + 1);
    if (!buffer) return;
    if (n) std::memcpy(buffer, text, n * sizeof(WCHAR));
    FreeBuffer(data);
    data = buffer;
    length = int(n);
    size = int((n + 1) * sizeof(WCHAR));
}

void _WideString::append(const WCHAR* text, size_t n) {
    if (!data) {
        assign(text, n);
        return;
    }
    if (n > maxUnits - size_t(length)) return;
    if (n == 0) return;
    // One new buffer for both parts; the added text may lie in the old buffer, which is
    // released only after the copy.
    const size_t total = size_t(length) + n;
    WCHAR* buffer = NewBuffer(total + 1);
    if (!buffer) return;
    if (length) std::memcpy(buffer, data, size_t(length) * sizeof(WCHAR));
    std::memcpy(buffer + length, text, n * sizeof(WCHAR));
    FreeBuffer(data);
    data = buffer;
    length = int(total);
    size = int((total + 1) * sizeof(WCHAR));
}

_WideString::_WideString() { assign(nullptr, 0); }

_WideString::_WideString(const _WideString& other) { assign(other.data, size_t(other.length)); }

_WideString::_WideString(_WideString&& other) noexcept
    : data(other.data), length(other.length), size(other.size) {
    // A string without buffer stays one; any other leaves the empty text behind.
    if (other.data) {
        other.data = sharedEmpty;
        other.length = 0;
        other.size = int(sizeof(WCHAR));
    }
}

_WideString::_WideString(WCHAR character, int count) {
    std::u16string text(count > 0 ? std::min(size_t(count), maxUnits) : 0, character);
    assign(text.data(), text.size());
}

_WideString::_WideString(const WCHAR* text, int count) {
    std::u16string joined;
    size_t n = ardavel::Length(text);
    if (n && count > 0 && size_t(count) <= maxUnits / n) {
        for (int i = 0; i < count; ++i) joined.append(text, n);
    }
    assign(joined.data(), joined.size());
}

_WideString::_WideString(const char* text) {
    std::u16string wide = Widen(text);
    assign(wide.data(), wide.size());
}

_WideString::_WideString(const WCHAR* text) { assign(text, ardavel::Length(text)); }

_WideString::_WideString(int value) { *this = value; }
_WideString::_WideString(DWORD value) { *this = value; }
_WideString::_WideString(bool value) { *this = value; }
_WideString::_WideString(float value) { *this = value; }

_WideString::~_WideString() { empty(); }

_WideString _WideString::createStr(const WCHAR* text) { return _WideString(text); }

void _WideString::empty() {
    FreeBuffer(data);
    data = nullptr;
    length = 0;
    size = 0;
}

_WideString& _WideString::operator=(const _WideString& other) {
    // assign copies before it releases, so assigning a string to itself is harmless.
    if (&other != this) assign(other.data, size_t(other.length));
    return *this;
}

_WideString& _WideString::operator=(_WideString&& other) noexcept {
    if (&other == this) return *this;
    FreeBuffer(data);
    data = other.data;
    length = other.length;
    size = other.size;
    if (other.data) {
        other.data = sharedEmpty;
        other.length = 0;
        other.size = int(sizeof(WCHAR));
    }
    return *this;
}

_WideString& _WideString::operator=(WCHAR character) {
    assign(&character, 1);
    return *this;
}

_WideString& _WideString::operator=(const WCHAR* text) {
    assign(text, ardavel::Length(text));
    return *this;
}

_WideString& _WideString::operator=(const char* text) {
    std::u16string wide = Widen(text);
    assign(wide.data(), wide.size());
    return *this;
}

_WideString& _WideString::operator=(int value) {
    std::u16string text = IntText(value);
    assign(text.data(), text.size());
    return *this;
}

_WideString& _WideString::operator=(DWORD value) {
    std::u16string text = LongWordText(value);
    assign(text.data(), text.size());
    return *this;
}

_WideString& _WideString::operator=(bool value) { return *this = BoolText(value); }

_WideString& _WideString::operator=(float value) {
    std::u16string text = FloatText(value);
    assign(text.data(), text.size());
    return *this;
}

_WideString& _WideString::add(const _WideString& other) {
    // A string without buffer adds nothing; a copy guards against adding to itself.
    // append copies before it releases, so adding a string to itself is harmless.
    if (!other.data) return *this;
    append(other.data, size_t(other.length));
    return *this;
}

_WideString& _WideString::add(WCHAR character, int count) {
    if (count <= 0) return *this;
    std::u16string text(std::min(size_t(count), maxUnits), character);
    append(text.data(), text.size());
    return *this;
}

_WideString& _WideString::add(const char* text) {
    if (!text) return *this;
    std::u16string wide = Widen(text);
    append(wide.data(), wide.size());
    return *this;
}

_WideString& _WideString::add(const WCHAR* text) {
    if (!text) return *this;
    append(text, ardavel::Length(text));
    return *this;
}

_WideString& _WideString::add(DWORD value) {
    std::u16string text = LongWordText(value);
    append(text.data(), text.size());
    return *this;
}

_WideString& _WideString::add(bool value) { return add(BoolText(value)); }

_WideString& _WideString::add(float value) {
    std::u16string text = FloatText(value);
    append(text.data(), text.size());
    return *this;
}

WCHAR* _WideString::prepare(int units) {
    if (units <= 0) {
        assign(nullptr, 0);
        return data;
    }
    if (size_t(units) > maxUnits) return nullptr;
    WCHAR* buffer = NewBuffer(size_t(units) + 1);
    if (!buffer) return nullptr;
    FreeBuffer(data);
    data = buffer;
    length = units;
    size = int((size_t(units) + 1) * sizeof(WCHAR));
    return data;
}

void _WideString::format(const WCHAR* format, ...) {
    va_list args;
    va_start(args, format);
    formatArgList(format, args);
    va_end(args);
}

void _WideString::formatArgList(const WCHAR* format, va_list args) {
    std::vector<WCHAR> buffer(formatBufferUnits, 0);
    int n = 0;
    if (format) {
        va_list copy;
        va_copy(copy, args);
        n = plat::FormatV(buffer.data(), formatBufferUnits - 1, format, copy);
        va_end(copy);
        // A result longer than the buffer keeps what fits.
        if (n < 0) n = formatBufferUnits - 1;
    }
    assign(buffer.data(), size_t(n));
}

WCHAR _WideString::getAt(int index) const {
    return data && index >= 0 && index < length ? data[index] : 0;
}

void _WideString::setAt(int index, WCHAR character) {
    own();
    if (data && index >= 0 && index < length) data[index] = character;
}

int _WideString::compare(const WCHAR* text) const {
    const WCHAR* a = data ? data : emptyText;
    const WCHAR* b = text ? text : emptyText;
    while (*a && *a == *b) ++a, ++b;
    return int(*a) - int(*b);
}

int _WideString::compare(const char* text) const {
    std::u16string wide = Widen(text);
    return compare(wide.c_str());
}

int _WideString::compareStr(const _WideString& other) const { return compare(other.data); }

int _WideString::compareNoCase(const WCHAR* text) const {
    return plat::CompareFoldedW(data ? data : emptyText, text ? text : emptyText, SIZE_MAX);
}

int _WideString::find(WCHAR character, int start) const {
    return ardavel::FindChar(Text<WCHAR>{data, size_t(length)}, character, start);
}

int _WideString::find(const WCHAR* text, int start) const {
    return ardavel::FindText(Text<WCHAR>{data, size_t(length)}, text, start);
}

int _WideString::findOneOf(const WCHAR* set) const {
    return ardavel::FindOneOf(Text<WCHAR>{data, size_t(length)}, set);
}

int _WideString::reverseFind(WCHAR character) const {
    return ardavel::ReverseFind(Text<WCHAR>{data, size_t(length)}, character);
}

_WideString _WideString::mid(int first, int count) const {
    _WideString piece;
    size_t from = 0, n = 0;
    if (data && ardavel::ClampPiece(size_t(length), first, count, from, n))
        piece.assign(data + from, n);
    return piece;
}

_WideString _WideString::right(int n) const {
    if (n <= 0) return _WideString();
    return n >= length ? mid(0, length) : mid(length - n, n);
}

int _WideString::insert(int position, WCHAR character) {
    WCHAR text[2] = {character, 0};
    if (!character) return length;
    return insert(position, text);
}

int _WideString::insert(int position, const WCHAR* text) {
    size_t at = ardavel::ClampPosition(size_t(length), position);
    std::u16string built(data ? data : emptyText, size_t(length));
    if (text) built.insert(at, text, ardavel::Length(text));
    assign(built.data(), built.size());
    return length;
}

int _WideString::deleteArray(int position, int count) {
    size_t at = ardavel::ClampPosition(size_t(length), position);
    std::u16string built(data ? data : emptyText, size_t(length));
    if (count > 0) built.erase(at, size_t(count));
    assign(built.data(), built.size());
    return length;
}

int _WideString::remove(WCHAR character) {
    if (!data) return 0;
    std::u16string built(data, size_t(length));
    size_t before = built.size();
    std::erase(built, character);
    int removed = int(before - built.size());
    if (removed) assign(built.data(), built.size());
    return removed;
}

int _WideString::remove(const WCHAR* text) { return replace(text, emptyText); }

int _WideString::replace(WCHAR oldCharacter, WCHAR newCharacter) {
    own();
    int replaced = 0;
    for (int i = 0; data && i < length; ++i) {
        if (data[i] == oldCharacter) {
            data[i] = newCharacter;
            ++replaced;
        }
    }
    return replaced;
}

int _WideString::replace(const WCHAR* oldText, const WCHAR* newText) {
    // An empty old text is found everywhere; replacing it would never end.
    if (!oldText || !*oldText || !data) return 0;
    std::u16string built;
    int replaced = ardavel::ReplaceText(Text<WCHAR>{data, size_t(length)}, oldText,
                                        newText ? newText : emptyText, maxUnits, built);
    if (replaced) assign(built.data(), built.size());
    return replaced;
}

int _WideString::replaceAll(WCHAR character) {
    own();
    for (int i = 0; data && i < length; ++i) data[i] = character;
    return length;
}

void _WideString::makeUpper() {
    own();
    for (int i = 0; data && i < length; ++i) data[i] = plat::UpperW(data[i]);
}

void _WideString::makeLower() {
    own();
    for (int i = 0; data && i < length; ++i) data[i] = plat::LowerW(data[i]);
}

void _WideString::makeReverse() {
    own();
    if (data) std::reverse(data, data + length);
}

void _WideString::bigEndian() {
    own();
    for (int i = 0; data && i < length; ++i) data[i] = WCHAR((data[i] >> 8) | (data[i] << 8));
}

bool _WideString::toBoolean() const { return compareNoCase(trueText) == 0; }

int _WideString::toInteger() const { return isDecimalNumber() ? _wtoi(data) : 0; }

float _WideString::toFloat() const { return float(toDouble()); }

double _WideString::toDouble() const { return isFloatNumber() ? wcstod(data, nullptr) : 0.0; }

DWORD _WideString::toLongWord() const {
    return ardavel::LongWord(Text<WCHAR>{data, size_t(length)});
}

_DataString _WideString::toDataString() const {
    // As many bytes as units; what the code page cannot give stays blank.
    std::string narrow = data ? plat::FormatString("%S", data) : std::string();
    std::string bytes(size_t(length), ' ');
    std::memcpy(bytes.data(), narrow.data(), std::min(narrow.size(), bytes.size()));
    _DataString result;
    result = bytes.c_str();
    return result;
}

bool _WideString::isDecimalNumber() const {
    return ardavel::IsDecimal(Text<WCHAR>{data, size_t(length)});
}

bool _WideString::isFloatNumber() const {
    return ardavel::IsFloat(Text<WCHAR>{data, size_t(length)});
}

bool _WideString::isHexNumber() const { return ardavel::IsHex(Text<WCHAR>{data, size_t(length)}); }

bool _WideString::startsWith(const char* ascii) const {
    size_t n = std::strlen(ascii);
    if (!data || n > size_t(length)) return false;
    for (size_t i = 0; i < n; ++i)
        if (data[i] != WCHAR(ascii[i])) return false;
    return true;
}

bool _WideString::endsWith(const char* ascii) const {
    size_t n = std::strlen(ascii);
    if (!data || n > size_t(length)) return false;
    const WCHAR* tail = data + length - n;
    for (size_t i = 0; i < n; ++i)
        if (tail[i] != WCHAR(ascii[i])) return false;
    return true;
}

bool _WideString::isDOMTag() const { return length > 1 && startsWith("<") && endsWith(">"); }

bool _WideString::isDOMElement(TagStatus status) const {
    switch (status) {
        case TAG_STATUS_EMPTY:
            return length > 2 && startsWith("<") && endsWith("/>");
        case TAG_STATUS_BEGINNING:
            return length > 1 && startsWith("<") && endsWith(">");
        case TAG_STATUS_ENDING:
            return length > 2 && startsWith("</") && endsWith(">");
    }
    return false;
}

bool _WideString::isDOMComment() const {
    return length > 6 && startsWith("<!--") && endsWith("-->");
}

bool _WideString::isDOMProcessingInstruction() const {
    return length > 3 && startsWith("<?") && endsWith("?>");
}

bool _WideString::isDOMCDATASection() const {
    return length > 11 && startsWith("<![CDATA[") && endsWith("]]>");
}

bool _WideString::isDOMDocumentType() const {
    return length > 10 && startsWith("<!DOCTYPE") && endsWith("]>");
}
