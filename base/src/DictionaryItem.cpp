/*
 * Holds one key and value pair, made from two strings, from "key=value" text, from a stream or
 * from another item. The methods that take a pointer accept null, leaving the item unchanged or
 * returning a neutral result. Streams carry the key first and the value second, so loading and
 * saving must keep the same order.
 */
#include "Ardavel/DictionaryItem.h"

#include <cstring>
#include <string>

_DictionaryItem::_DictionaryItem(const char* text) { setKeyAndValue(text); }

_DictionaryItem::_DictionaryItem(_Stream* stream) { loadFromStream(stream); }

_DictionaryItem::_DictionaryItem(const char* key, const char* value) : key(key), value(value) {}

// The base starts afresh; only the key and value are taken from the other item.
_DictionaryItem::_DictionaryItem(const _DictionaryItem& other)
    : _Object(), key(other.key), value(other.value) {}

_DictionaryItem::_DictionaryItem(const _DictionaryItem* other) { copy(other); }

_DictionaryItem& _DictionaryItem::operator=(const _DictionaryItem& other) {
    copy(&other);
    return *this;
}

_DictionaryItem::~_DictionaryItem() = default;

// Splits at the first '=', so "a=b=c" gives key "a" and value "b=c". Without an '=' the old key
// and value stay.
void _DictionaryItem::setKeyAndValue(const char* text) {
    if (!text) return;
    const char* equal = std::strchr(text, '=');
    if (!equal) return;
    key = _DataString::fromBytes(text, size_t(equal - text));
    value = equal + 1;
}

_DataString _DictionaryItem::customString(char separator) const {
    std::string joined(key.getData() ? key.getData() : "", size_t(key.get_length()));
    joined += separator;
    joined.append(value.getData() ? value.getData() : "", size_t(value.get_length()));
    return _DataString::fromBytes(joined.data(), joined.size());
}

// A null item or an unknown filter also gives 0, so 0 alone does not prove that the items are
// equal.
LONG _DictionaryItem::compare(const _DictionaryItem* other, LONG filter) const {
    if (!other) return 0;
    if (filter == sortByKey) return key.compare(other->key);
    if (filter == sortByValue) return value.compare(other->value);
    return 0;
}

void _DictionaryItem::copy(const _DictionaryItem* other) {
    if (!other || other == this) return;
    key = other->key;
    value = other->value;
}

bool _DictionaryItem::equals(const _DictionaryItem* other) const {
    return other && key.compare(other->key) == 0 && value.compare(other->value) == 0;
}

bool _DictionaryItem::equalsNoCase(const _DictionaryItem* other) const {
    return other && key.compareNoCase(other->key) == 0 && value.compareNoCase(other->value) == 0;
}

bool _DictionaryItem::loadFromStream(_Stream* stream) {
    if (!stream) return false;
    // Both strings are read before either field changes, so an exception from the second read
    // leaves the item as it was.
    _DataString newKey = stream->readString();
    _DataString newValue = stream->readString();
    key = newKey;
    value = newValue;
    return true;
}

bool _DictionaryItem::saveToStream(_Stream* stream) const {
    if (!stream) return false;
    stream->writeString(key);
    stream->writeString(value);
    return true;
}
