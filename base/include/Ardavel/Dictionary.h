// Ardavel's dictionaries: ordered lists of key and value pairs of 8-bit text.
// Duplicate keys are allowed and every lookup takes the first match in list order.
#pragma once

#include "Ardavel/Array.h"
#include "Ardavel/DictionaryItem.h"

class ARDAVEL_API _Dictionary : public _Object {
public:
    _Dictionary() = default;
    _Dictionary(const _Dictionary&) = default;
    _Dictionary& operator=(const _Dictionary&) = default;
    ~_Dictionary() override;

    virtual LONG getCount() const = 0;
    // Null outside the list.
    virtual _DictionaryItem* getItem(LONG index) const = 0;
    _DictionaryItem* operator[](LONG index) const { return getItem(index); }
};

// A positive answer puts the first item before the second.
typedef LONG (*DictionaryCompareProc)(_DictionaryItem* a, _DictionaryItem* b);

// A dictionary that owns its items and destroys them with itself.
//
// Slots emptied by `removeAt`, `removeAll` or `deleteAt` keep the count; lookups,
// texts and comparisons pass over them, and sorting refuses a list that has them.
class ARDAVEL_API _MutableDictionary : public _Dictionary {
public:
    _MutableDictionary();
    // Dictionaries have no stream form: nothing is read.
    explicit _MutableDictionary(_Stream* stream);
    explicit _MutableDictionary(const _Dictionary* other);
    ~_MutableDictionary() override;
    // Two owners of one set of items would destroy them twice.
    _MutableDictionary(const _MutableDictionary&) = delete;
    _MutableDictionary& operator=(const _MutableDictionary&) = delete;

    LONG getCount() const override { return LONG(data.get_count()); }
    _DictionaryItem* getItem(LONG index) const override;
    virtual bool loadFromStream(_Stream*) { return true; }
    virtual bool saveToStream(_Stream*) { return true; }
    virtual _DataString toString() const { return customString(nullptr, nullptr); }

    // Each answers the new item's index, or -1 when the list cannot grow (an item
    // handed over is then destroyed, as the dictionary owned it).
    LONG add(const char* text);
    LONG add(const char* key, const char* value);
    LONG add(_DictionaryItem* item);
    LONG add(const _DictionaryItem& item);
    // Appends the other dictionary's items: copies, or with `copyItems` false the
    // same objects (the caller keeps one owner). A dictionary appended to itself
    // is always copied. The other's count, or -1 for null.
    LONG add(const _Dictionary* other, bool copyItems);
    // Copies of the other's items in place of this one's; the other's count (0 for null).
    LONG copy(const _Dictionary* other);

    void deleteAll();
    void deleteAt(LONG index, LONG n);
    void removeAll();
    void removeAt(LONG index, LONG n);
    // Writes a slot inside the list; the item it held is destroyed. False outside.
    bool setItem(LONG index, _DictionaryItem* item);

    LONG keyIndex(const char* key) const;
    LONG valueIndex(const char* value) const;
    LONG keyIndexNoCase(const char* key) const;
    LONG valueIndexNoCase(const char* value) const;
    bool keyExists(const char* key) const { return keyIndex(key) != -1; }
    bool valueExists(const char* value) const { return valueIndex(value) != -1; }
    bool keyExistsNoCase(const char* key) const { return keyIndexNoCase(key) != -1; }
    bool valueExistsNoCase(const char* value) const { return valueIndexNoCase(value) != -1; }

    bool exists(const char* key, const char* value) const { return _find(key, value) != -1; }
    bool contains(const char* key, const char* value) const { return _find(key, value) != -1; }
    bool existsNoCase(const char* key, const char* value) const {
        return _findNoCase(key, value) != -1;
    }
    bool containsNoCase(const char* key, const char* value) const {
        return _findNoCase(key, value) != -1;
    }

    // "-1" when there is no such item.
    _DataString keyOf(const char* value) const;
    _DataString valueOf(const char* key) const;
    _DataString keyOfNoCase(const char* value) const;
    _DataString valueOfNoCase(const char* key) const;
    _DataString getKeyForValue(const char* value) const { return keyOf(value); }
    _DataString getValueForKey(const char* key) const { return valueOf(key); }
    void setValueForKey(const char*, const char*) {}
    void setKeyForValue(const char*, const char*) {}
    void removeKey(const char*) {}
    void removeValue(const char*) {}

    bool permute(LONG a, LONG b);
    bool sortBy(LONG filter);
    // A null procedure sorts by key.
    bool sort(DictionaryCompareProc proc);

    // For each item: key, separator, value, line end ("=" and "\r\n" for null).
    _DataString customString(const char* separator, const char* lineEnd) const;
    bool equals(const _Dictionary* other) const;
    bool equalsNoCase(const _Dictionary* other) const;

    // The item list, for reading; the dictionary stays its owner.
    const _Container& get_data() const { return data; }
    void _initialize() {}
    void _uninitialize() { data.deleteAll(); }

protected:
    LONG _find(const char* key, const char* value) const;
    LONG _findNoCase(const char* key, const char* value) const;

private:
    LONG _sortItems(DictionaryCompareProc proc, _DictionaryItem* item) const;
    static LONG keyCompareProc(_DictionaryItem* a, _DictionaryItem* b);
    static LONG valueCompareProc(_DictionaryItem* a, _DictionaryItem* b);
    void quickSort(DictionaryCompareProc proc, LONG lo, LONG hi);
    // The first item whose key (or value) matches, with or without case; -1.
    LONG indexOf(const char* text, bool byValue, bool noCase) const;

    _Container data;
};
