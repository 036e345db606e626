/*
 * Holds a counted text of 16-bit units and manages the memory behind it, while most searching,
 * editing and number conversion goes to `StringEngine`. `data` and `size` tell four states apart:
 * no buffer (null), the shared empty text, a counted heap buffer, and borrowed units with a
 * negative size. `assign` and `append` fill a new buffer before they release the old one, so their
 * source may lie inside the string itself and a failed allocation leaves the old text. Code that
 * writes units in place calls `own` first, since the buffer may have other holders.
 */
#include "Ardavel/WideString.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "Ardavel/Memory.h"
#include "SharedText.h"
#include "StringEngine.h"

template class ardavel::StringEngine<WCHAR>;

namespace {

using Engine = ardavel::StringEngine<WCHAR>;

constexpr size_t maxUnits = Engine::maxUnits;

// Every buffer has a head in front of its units that counts the strings holding it: one,
// except for the names that the document's parser gives one buffer (SharedText.h). The
// last holder releases it.
struct BufferHead {
    std::atomic<uint32_t> holders;
    uint32_t reserved;
};
// HeadOf steps back by this size and the units begin directly behind the head, so a new field here
// moves the units of every heap buffer.
static_assert(sizeof(BufferHead) == 8);

BufferHead* HeadOf(WCHAR* buffer) {
    return reinterpret_cast<BufferHead*>(reinterpret_cast<char*>(buffer) - sizeof(BufferHead));
}

// Not zero-filled: every caller writes the units it asked for, and the buffer's last
// unit is the terminating zero, written here.
WCHAR* NewBuffer(size_t units) {
    // The units include the terminating zero: "abc" asks for 4, which takes 8 + 4 * 2 = 16 bytes.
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

// A string whose size is negative reads units it does not hold (SharedText::borrow): there
// is no head in front of them and nothing to release.
bool Borrowed(int size) { return size < 0; }

// Gives up one hold on the buffer. With two holders, the first call finds 2, lowers it and
// returns; the second finds 1 and releases the block. If two threads both read 2, fetch_sub still
// answers 1 to just one of them. The caller has to replace its pointer afterwards, as the buffer
// may be gone.
void FreeBuffer(WCHAR* buffer, int size) {
    if (!buffer || buffer == sharedEmpty || Borrowed(size)) return;
    BufferHead* head = HeadOf(buffer);
    // A sole holder is alone with the count: nobody else can add to it.
    if (head->holders.load(std::memory_order_acquire) != 1 &&
        head->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    head->~BufferHead();
    if (globalProcessMemory) {
        // The block begins at the head, not at the units, so the head's address is what goes back
        // to the heap.
        globalProcessMemory->heapUnallocate(head);
    } else {
        std::free(head);
    }
}

// True when the units must not be written in place, because they are borrowed or have further
// holders. Borrowed is tested before the count is read, since there is no head to read it from.
bool IsShared(const WCHAR* buffer, int size) {
    if (!buffer || buffer == sharedEmpty) return false;
    return Borrowed(size) ||
           HeadOf(const_cast<WCHAR*>(buffer))->holders.load(std::memory_order_acquire) != 1;
}

// 8-bit text in the system code page, as the formatter's %S reads it.
std::u16string Widen(const char* text) {
    if (!text) return {};
    return Engine::printed(u"%S", text);
}

}  // namespace

// Exchanges shared or borrowed units for a private copy of the same text; assign copies first and
// then drops this string's hold on the old buffer. A sole holder, a null buffer and the shared
// empty text stay as they are.
void _WideString::own() {
    if (IsShared(data, size)) assign(data, size_t(length));
}

_WideString ardavel::SharedText::share(const _WideString& text) {
    _WideString result;
    // Borrowed units have no head to count in and an empty text needs no count, so these take the
    // ordinary copy.
    if (!text.data || text.data == sharedEmpty || text.length == 0 || Borrowed(text.size)) {
        result = text;
        return result;
    }
    // Relaxed order is enough here: `text` holds the buffer during the call, so the count cannot
    // fall to zero meanwhile.
    HeadOf(text.data)->holders.fetch_add(1, std::memory_order_relaxed);
    FreeBuffer(result.data, result.size);
    result.data = text.data;
    result.length = text.length;
    result.size = text.size;
    return result;
}

// Points s at units it does not own, without copying them. They have to stay alive until s gets
// another text or own copies them, and they must not lie in the buffer s holds now, because that
// is released first.
void ardavel::SharedText::borrowReplacing(_WideString& s, const WCHAR* units, int n) {
    if (n <= 0 || !units) {
        s.assign(nullptr, 0);
        return;
    }
    FreeBuffer(s.data, s.size);
    s.data = const_cast<WCHAR*>(units);
    s.length = n;
    // For n = 3 this is -(3 + 1) * 2 = -8: the usual byte size with its terminator, and the sign
    // marks the units as borrowed.
    s.size = -int((size_t(n) + 1) * sizeof(WCHAR));
}

// Writes through the result have to stay within the length. An empty text may answer with the one
// buffer that other empty texts share, and a string without buffer answers null.
WCHAR* ardavel::SharedText::writable(_WideString& s) {
    s.own();
    return s.data;
}

// A text that is too long, or a failed allocation, leaves the string unchanged without a report,
// so a caller who must know has to look at the length. The end is given by n and not by a zero, so
// zero units inside the text are kept.
void _WideString::assign(const WCHAR* text, size_t n) {
    if (n > maxUnits) return;
    if (n == 0) {
        FreeBuffer(data, size);
        data = sharedEmpty;
        length = 0;
        size = int(sizeof(WCHAR));
        return;
    }
    WCHAR* buffer = NewBuffer(n + 1);
    if (!buffer) return;
    if (n) std::memcpy(buffer, text, n * sizeof(WCHAR));
    // The release waits until the copy is done because `text` may point into this very buffer, as
    // it does when own calls.
    FreeBuffer(data, size);
    data = buffer;
    length = int(n);
    size = int((n + 1) * sizeof(WCHAR));
}

void _WideString::append(const WCHAR* text, size_t n) {
    // Even with n = 0 this turns a string without buffer into one with the shared empty text.
    if (!data) {
        assign(text, n);
        return;
    }
    // Subtracting from the limit avoids the wrap that length + n could suffer for a huge n.
    if (n > maxUnits - size_t(length)) return;
    if (n == 0) return;
    // One new buffer for both parts; the added text may lie in the old buffer, which is
    // released only after the copy.
    const size_t total = size_t(length) + n;
    // Adding "cde" to "ab" gives a total of 5, a buffer of 6 units and a size of 12 bytes.
    WCHAR* buffer = NewBuffer(total + 1);
    if (!buffer) return;
    if (length) std::memcpy(buffer, data, size_t(length) * sizeof(WCHAR));
    std::memcpy(buffer + length, text, n * sizeof(WCHAR));
    FreeBuffer(data, size);
    data = buffer;
    length = int(total);
    size = int((total + 1) * sizeof(WCHAR));
}

_WideString::_WideString() : data(sharedEmpty), length(0), size(int(sizeof(WCHAR))) {}

// Copies the units even when the other string shares or borrows them, so the new string does not
// depend on their lifetime. A source without buffer gives the shared empty text, not another null.
_WideString::_WideString(const _WideString& other) { assign(other.data, size_t(other.length)); }

// The hold on the buffer moves along, so the count stays the same. Borrowed units stay borrowed,
// and their owner must now outlive this string.
_WideString::_WideString(_WideString&& other) noexcept
    : data(other.data), length(other.length), size(other.size) {
    // A string without buffer stays one; any other leaves the empty text behind.
    if (other.data) {
        other.data = sharedEmpty;
        other.length = 0;
        other.size = int(sizeof(WCHAR));
    }
}

_WideString::_WideString(WCHAR character, int count) { Engine::fill(*this, character, count); }

_WideString::_WideString(const WCHAR* text, int count) {
    std::u16string joined;
    size_t n = ardavel::Length(text);
    // Dividing tests n * count against the limit without overflow. "ab" with a count of 3 gives 6
    // units; a count below 1 or a result beyond the limit gives the empty text.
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

// Leaves the string with a null buffer, unlike assigning an empty text, which points it at
// sharedEmpty. Code that reads `data` has to allow for both.
void _WideString::empty() {
    FreeBuffer(data, size);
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
    // Without this test a string moved to itself would release its buffer and then go on using it.
    if (&other == this) return *this;
    FreeBuffer(data, size);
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

_WideString& _WideString::operator=(WCHAR character) { return Engine::set(*this, character); }

_WideString& _WideString::operator=(const WCHAR* text) {
    assign(text, ardavel::Length(text));
    return *this;
}

_WideString& _WideString::operator=(const char* text) {
    std::u16string wide = Widen(text);
    assign(wide.data(), wide.size());
    return *this;
}

_WideString& _WideString::operator=(int value) { return Engine::setValue(*this, value); }

_WideString& _WideString::operator=(DWORD value) { return Engine::setValue(*this, value); }

_WideString& _WideString::operator=(bool value) { return Engine::setValue(*this, value); }

_WideString& _WideString::operator=(float value) { return Engine::setValue(*this, value); }

_WideString& _WideString::add(const _WideString& other) { return Engine::add(*this, other); }

_WideString& _WideString::add(WCHAR character, int count) {
    return Engine::add(*this, character, count);
}

_WideString& _WideString::add(const char* text) {
    // Returning here keeps a string without buffer as it is; append would give it the shared empty
    // text.
    if (!text) return *this;
    std::u16string wide = Widen(text);
    append(wide.data(), wide.size());
    return *this;
}

_WideString& _WideString::add(const WCHAR* text) { return Engine::add(*this, text); }

_WideString& _WideString::add(DWORD value) { return Engine::addValue(*this, value); }

_WideString& _WideString::add(bool value) { return Engine::addValue(*this, value); }

_WideString& _WideString::add(float value) { return Engine::addValue(*this, value); }

// Replaces the text by room for the given number of units and returns it for the caller to fill.
// The length counts at once, although the units are still undefined; only the terminator is set.
// For 5 units the buffer has 6 and the size is 12. Null means that the request was too large or
// memory ran out, and the old text then remains.
WCHAR* _WideString::prepare(int units) {
    if (units <= 0) {
        // A request for nothing answers the shared empty buffer, not null, and there is no unit in
        // it to write.
        assign(nullptr, 0);
        return data;
    }
    if (size_t(units) > maxUnits) return nullptr;
    WCHAR* buffer = NewBuffer(size_t(units) + 1);
    if (!buffer) return nullptr;
    FreeBuffer(data, size);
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
    Engine::formatArgList(*this, format, args);
}

WCHAR _WideString::getAt(int index) const { return Engine::getAt(*this, index); }

void _WideString::setAt(int index, WCHAR character) { Engine::setAt(*this, index, character); }

int _WideString::compare(const WCHAR* text) const { return Engine::compare(*this, text); }

int _WideString::compare(const char* text) const {
    // A null text widens to an empty one, so it compares as "".
    std::u16string wide = Widen(text);
    return compare(wide.c_str());
}

int _WideString::compareStr(const _WideString& other) const { return compare(other.data); }

// Only the sign, as the library's folded comparison gives it.
int _WideString::compareNoCase(const WCHAR* text) const {
    return ardavel::Sign(Engine::compareNoCase(*this, text));
}

int _WideString::find(WCHAR character, int start) const {
    return Engine::find(*this, character, start);
}

int _WideString::find(const WCHAR* text, int start) const {
    return Engine::find(*this, text, start);
}

int _WideString::findOneOf(const WCHAR* set) const { return Engine::findOneOf(*this, set); }

int _WideString::reverseFind(WCHAR character) const {
    return Engine::reverseFind(*this, character);
}

_WideString _WideString::mid(int first, int count) const {
    return Engine::mid(*this, first, count);
}

_WideString _WideString::right(int n) const { return Engine::right(*this, n); }

int _WideString::insert(int position, WCHAR character) {
    return Engine::insert(*this, position, character);
}

int _WideString::insert(int position, const WCHAR* text) {
    return Engine::insert(*this, position, text);
}

int _WideString::deleteArray(int position, int count) {
    return Engine::deleteArray(*this, position, count);
}

int _WideString::remove(WCHAR character) { return Engine::remove(*this, character); }

int _WideString::remove(const WCHAR* text) { return Engine::remove(*this, text); }

int _WideString::replace(WCHAR oldCharacter, WCHAR newCharacter) {
    return Engine::replace(*this, oldCharacter, newCharacter);
}

int _WideString::replace(const WCHAR* oldText, const WCHAR* newText) {
    return Engine::replace(*this, oldText, newText);
}

int _WideString::replaceAll(WCHAR character) { return Engine::replaceAll(*this, character); }

void _WideString::makeUpper() { Engine::makeUpper(*this); }

void _WideString::makeLower() { Engine::makeLower(*this); }

void _WideString::makeReverse() { Engine::makeReverse(*this); }

// Swaps the two bytes of each unit, so 0x0041 becomes 0x4100 and a second call restores the text.
// own comes first because the loop writes in place.
void _WideString::bigEndian() {
    own();
    for (int i = 0; data && i < length; ++i) data[i] = WCHAR((data[i] >> 8) | (data[i] << 8));
}

bool _WideString::toBoolean() const { return Engine::toBoolean(*this); }

int _WideString::toInteger() const { return Engine::toInteger(*this); }

float _WideString::toFloat() const { return float(toDouble()); }

double _WideString::toDouble() const { return Engine::toDouble(*this); }

DWORD _WideString::toLongWord() const { return Engine::toLongWord(*this); }

_DataString _WideString::toDataString() const {
    // As many bytes as units; what the code page cannot give stays blank.
    std::string narrow = data ? ardavel::StringEngine<char>::printed("%S", data) : std::string();
    std::string bytes(size_t(length), ' ');
    // The result is cut or padded to the number of units: 5 units that convert to 7 bytes keep the
    // first 5, and 3 units that convert to 2 bytes end in one space.
    std::memcpy(bytes.data(), narrow.data(), std::min(narrow.size(), bytes.size()));
    _DataString result;
    result = bytes.c_str();
    return result;
}

bool _WideString::isDecimalNumber() const { return Engine::isDecimalNumber(*this); }

bool _WideString::isFloatNumber() const { return Engine::isFloatNumber(*this); }

bool _WideString::isHexNumber() const { return Engine::isHexNumber(*this); }

// The prefix must not be null and should be plain ASCII, since each char is widened by value and
// not through the code page. An empty prefix matches any string that has a buffer, but not one
// whose buffer is null.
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
    // The length test above keeps this start inside the buffer: for "<a/>" and "/>" it is 4 - 2 =
    // 2.
    const WCHAR* tail = data + length - n;
    for (size_t i = 0; i < n; ++i)
        if (tail[i] != WCHAR(ascii[i])) return false;
    return true;
}

// Looks at the two ends and not at what lies between, so "<>", "<a><b>" and a whole comment also
// pass.
bool _WideString::isDOMTag() const { return length > 1 && startsWith("<") && endsWith(">"); }

bool _WideString::isDOMElement(TagStatus status) const {
    // The kinds overlap: "<a/>" is both EMPTY and BEGINNING, and "</a>" both ENDING and BEGINNING.
    // A caller who wants one kind has to test BEGINNING last.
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
    // The opening has 4 units and the close 3, so at least 7 are needed. Without the length test
    // "<!-->" would pass, with the same two dashes counted for both ends.
    return length > 6 && startsWith("<!--") && endsWith("-->");
}

bool _WideString::isDOMProcessingInstruction() const {
    return length > 3 && startsWith("<?") && endsWith("?>");
}

bool _WideString::isDOMCDATASection() const {
    // The 9 units of the opening and the 3 of the close make 12 the shortest section, one without
    // content.
    return length > 11 && startsWith("<![CDATA[") && endsWith("]]>");
}

bool _WideString::isDOMDocumentType() const {
    // The text has to end in "]>", so a declaration with an internal subset passes and "<!DOCTYPE
    // html>" does not.
    return length > 10 && startsWith("<!DOCTYPE") && endsWith("]>");
}
