/*
 * Keeps an ordered list of key and value items in a pointer array and searches it by linear scan.
 * Searches by key or value go through indexOf, which gives the first match, and the string getters
 * turn that index into a key or value. New items enter through add, which takes over the pointer
 * and does not look for duplicate keys. A place can hold null after setItem: searches and text
 * output skip it, while sort refuses the whole list. Sort procedures answer above zero when their
 * first argument belongs first.
 */
#include "Ardavel/Dictionary.h"

#include <algorithm>
#include <string>

_Dictionary::~_Dictionary() = default;

namespace {

// Gives a valid pointer even when the string has no buffer, so it can go to std::string::append
// with a length of 0.
const char* Bytes(const _DataString& s) { return s.getData() ? s.getData() : ""; }

// The text that the string getters return for a miss. A stored "-1" reads the same, so a caller
// that must tell them apart asks for the index instead.
_DataString NotFound() { return _DataString("-1"); }

}  // namespace

_MutableDictionary::_MutableDictionary() { data.set_deleteAll(true); }

// The default constructor runs first, so the array's delete flag is set before any item goes in.
_MutableDictionary::_MutableDictionary(_Stream* stream) : _MutableDictionary() {
    loadFromStream(stream);
}

_MutableDictionary::_MutableDictionary(const _Dictionary* other) : _MutableDictionary() {
    copy(other);
}

_MutableDictionary::~_MutableDictionary() { _uninitialize(); }

// Null means either an index out of range or a place that holds no item.
_DictionaryItem* _MutableDictionary::getItem(LONG index) const {
    if (index < 0 || index >= getCount()) return nullptr;
    return static_cast<_DictionaryItem*>(data.getItem(DWORD(index)));
}

// A text without '=' still adds an item, whose key and value stay as default constructed.
LONG _MutableDictionary::add(const char* text) { return add(new _DictionaryItem(text)); }

LONG _MutableDictionary::add(const char* key, const char* value) {
    return add(new _DictionaryItem(key, value));
}

// Takes over the item whether or not it succeeds: on failure it is deleted here, so the caller
// must not use or delete it after a -1.
LONG _MutableDictionary::add(_DictionaryItem* item) {
    if (!item) return -1;
    DWORD index = data.add(item);
    if (index == _MutableArray::noIndex || index > 0x7FFFFFFF) {
        // An index too large for LONG could never be reached again, so its place is cleared before
        // the item is deleted; otherwise the array would keep a dangling pointer.
        if (index != _MutableArray::noIndex) data.setItem(index, nullptr);
        delete item;
        return -1;
    }
    return LONG(index);
}

LONG _MutableDictionary::add(const _DictionaryItem& item) { return add(new _DictionaryItem(item)); }

// Without copyItems the same pointers end up in both lists. The result is the source's count, with
// null places counted although they are skipped.
LONG _MutableDictionary::add(const _Dictionary* other, bool copyItems) {
    if (!other) return -1;
    // The count is taken before the loop, so adding a list to itself ends: three items become six.
    LONG n = other->getCount();
    // Sharing items with itself would destroy them twice.
    if (other == this) copyItems = true;
    for (LONG i = 0; i < n; ++i) {
        _DictionaryItem* item = other->getItem(i);
        if (!item) continue;
        add(copyItems ? new _DictionaryItem(*item) : item);
    }
    return n;
}

LONG _MutableDictionary::copy(const _Dictionary* other) {
    // Copying a list onto itself must stop here, because deleteAll would empty the source too. A
    // null source simply leaves the list empty.
    if (other == this) return getCount();
    deleteAll();
    if (!other) return 0;
    return add(other, true);
}

void _MutableDictionary::deleteAll() { data.deleteAll(); }

void _MutableDictionary::deleteAt(LONG index, LONG n) {
    if (index < 0 || n <= 0 || index >= getCount()) return;
    // Cuts n to what is left: with 5 items, index 3 and n 10 it passes 2. Subtracting from the
    // count avoids the overflow that index + n could have.
    data.deleteAt(DWORD(index), DWORD(std::min(n, getCount() - index)));
}

void _MutableDictionary::removeAll() { data.removeAll(); }

void _MutableDictionary::removeAt(LONG index, LONG n) {
    if (index < 0 || n <= 0 || index >= getCount()) return;
    data.removeAt(DWORD(index), DWORD(std::min(n, getCount() - index)));
}

// Takes over the new item, which may be null. The old one is deleted only if it is a different
// pointer, since putting the same item back would otherwise leave a freed one in the list.
bool _MutableDictionary::setItem(LONG index, _DictionaryItem* item) {
    if (index < 0 || index >= getCount()) return false;
    _DictionaryItem* old = getItem(index);
    data.setItem(DWORD(index), item);
    if (old != item) delete old;
    return true;
}

// Null places are skipped, so an index from here always has an item behind it; the callers below
// use getItem on it without a null check.
LONG _MutableDictionary::indexOf(const char* text, bool byValue, bool noCase) const {
    if (!text) return -1;
    for (LONG i = 0, n = getCount(); i < n; ++i) {
        const _DictionaryItem* item = getItem(i);
        if (!item) continue;
        _DataString field = byValue ? item->getValue() : item->getKey();
        if ((noCase ? field.compareNoCase(text) : field.compare(text)) == 0) return i;
    }
    return -1;
}

LONG _MutableDictionary::keyIndex(const char* key) const { return indexOf(key, false, false); }
LONG _MutableDictionary::valueIndex(const char* value) const { return indexOf(value, true, false); }
LONG _MutableDictionary::keyIndexNoCase(const char* key) const { return indexOf(key, false, true); }
LONG _MutableDictionary::valueIndexNoCase(const char* value) const {
    return indexOf(value, true, true);
}

// Looks only at the first item with the key: with a=1 followed by a=2, asking for a and 2 gives
// -1. A null value accepts any value.
LONG _MutableDictionary::_find(const char* key, const char* value) const {
    LONG index = keyIndex(key);
    if (index == -1) return -1;
    if (!value || getItem(index)->getValue().compare(value) == 0) return index;
    return -1;
}

LONG _MutableDictionary::_findNoCase(const char* key, const char* value) const {
    LONG index = keyIndexNoCase(key);
    if (index == -1) return -1;
    if (!value || getItem(index)->getValue().compareNoCase(value) == 0) return index;
    return -1;
}

_DataString _MutableDictionary::keyOf(const char* value) const {
    LONG index = valueIndex(value);
    return index == -1 ? NotFound() : getItem(index)->getKey();
}

_DataString _MutableDictionary::valueOf(const char* key) const {
    LONG index = keyIndex(key);
    return index == -1 ? NotFound() : getItem(index)->getValue();
}

_DataString _MutableDictionary::keyOfNoCase(const char* value) const {
    LONG index = valueIndexNoCase(value);
    return index == -1 ? NotFound() : getItem(index)->getKey();
}

_DataString _MutableDictionary::valueOfNoCase(const char* key) const {
    LONG index = keyIndexNoCase(key);
    return index == -1 ? NotFound() : getItem(index)->getValue();
}

bool _MutableDictionary::permute(LONG a, LONG b) {
    LONG n = getCount();
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    void* first = data.getItem(DWORD(a));
    data.setItem(DWORD(a), data.getItem(DWORD(b)));
    data.setItem(DWORD(b), first);
    return true;
}

// The arguments are swapped to suit quickSort, which keeps an item in front when the answer is
// above zero. For a "apple" and b "pear", b compares greater, so apple comes first and the order
// is ascending.
LONG _MutableDictionary::keyCompareProc(_DictionaryItem* a, _DictionaryItem* b) {
    return b->compare(a, _DictionaryItem::sortByKey);
}

LONG _MutableDictionary::valueCompareProc(_DictionaryItem* a, _DictionaryItem* b) {
    return b->compare(a, _DictionaryItem::sortByValue);
}

// Finds where an item would go in a list already sorted by proc: the index of the first item that
// belongs after it, or the count if there is none. Equal items are passed over, so the place is
// behind them.
LONG _MutableDictionary::_sortItems(DictionaryCompareProc proc, _DictionaryItem* item) const {
    LONG n = getCount();
    for (LONG i = 0; i < n; ++i) {
        if (getItem(i) && proc(item, getItem(i)) > 0) return i;
    }
    return n;
}

bool _MutableDictionary::sortBy(LONG filter) {
    if (filter == _DictionaryItem::sortByKey) return sort(keyCompareProc);
    if (filter == _DictionaryItem::sortByValue) return sort(valueCompareProc);
    return false;
}

bool _MutableDictionary::sort(DictionaryCompareProc proc) {
    LONG n = getCount();
    if (n == 0) return false;
    for (LONG i = 0; i < n; ++i) {
        // The sort procedures dereference their arguments, so one null place makes the sort fail
        // before anything has moved.
        if (!getItem(i)) return false;
    }
    quickSort(proc ? proc : keyCompareProc, 0, n - 1);
    return true;
}

// The scans stop at the bounds, so a procedure that contradicts itself still ends
// the sort inside the list; the smaller side is the one sorted by a call, which
// keeps the depth logarithmic without changing the order the sort gives.
void _MutableDictionary::quickSort(DictionaryCompareProc proc, LONG lo, LONG hi) {
    while (lo < hi) {
        // The pivot is held as a pointer, not an index, because the swaps below may move it to
        // another place.
        _DictionaryItem* pivot = getItem(lo + ((hi - lo) >> 1));
        LONG i = lo, j = hi;
        do {
            while (i < hi && proc(getItem(i), pivot) > 0) ++i;
            while (j > lo && proc(getItem(j), pivot) < 0) --j;
            // Equal items are swapped too, so both indexes move on in each round and the loop
            // ends.
            if (i <= j) {
                permute(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - lo < hi - i) {
            if (lo < j) quickSort(proc, lo, j);
            lo = i;
        } else {
            if (i < hi) quickSort(proc, i, hi);
            hi = j;
        }
    }
}

// Writes the line end after the last item as well: a=1 and b=2 give "a=1\r\nb=2\r\n" with the
// defaults. Lengths are passed explicitly, so zero bytes inside a key or value are kept.
_DataString _MutableDictionary::customString(const char* separator, const char* lineEnd) const {
    if (!separator) separator = "=";
    if (!lineEnd) lineEnd = "\r\n";
    std::string text;
    for (LONG i = 0, n = getCount(); i < n; ++i) {
        const _DictionaryItem* item = getItem(i);
        if (!item) continue;
        _DataString key = item->getKey(), value = item->getValue();
        text.append(Bytes(key), size_t(key.get_length()));
        text += separator;
        text.append(Bytes(value), size_t(value.get_length()));
        text += lineEnd;
    }
    return _DataString::fromBytes(text.data(), text.size());
}

// Compares place by place, so the same items in another order are not equal. Two null places
// match; a null and an item do not.
bool _MutableDictionary::equals(const _Dictionary* other) const {
    if (!other || other->getCount() != getCount()) return false;
    for (LONG i = 0, n = getCount(); i < n; ++i) {
        const _DictionaryItem* mine = getItem(i);
        const _DictionaryItem* theirs = other->getItem(i);
        if (mine ? !mine->equals(theirs) : theirs != nullptr) return false;
    }
    return true;
}

bool _MutableDictionary::equalsNoCase(const _Dictionary* other) const {
    if (!other || other->getCount() != getCount()) return false;
    for (LONG i = 0, n = getCount(); i < n; ++i) {
        const _DictionaryItem* mine = getItem(i);
        const _DictionaryItem* theirs = other->getItem(i);
        if (mine ? !mine->equalsNoCase(theirs) : theirs != nullptr) return false;
    }
    return true;
}
