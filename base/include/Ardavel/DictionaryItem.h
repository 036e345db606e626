// One key and value pair of 8-bit text, the element of Ardavel's dictionaries.
#pragma once

#include "Ardavel/DataString.h"
#include "Ardavel/Stream.h"

class ARDAVEL_API _DictionaryItem : public _Object {
public:
    enum DictionarySortFilter { sortByKey = 0, sortByValue = 1 };

    _DictionaryItem() = default;
    // "key=value"; see `setKeyAndValue`.
    explicit _DictionaryItem(const char* text);
    // Reads the key and the value; a short stream throws the stream's integer 0.
    explicit _DictionaryItem(_Stream* stream);
    _DictionaryItem(const char* key, const char* value);
    _DictionaryItem(const _DictionaryItem& other);
    // A null item gives an empty pair.
    explicit _DictionaryItem(const _DictionaryItem* other);
    _DictionaryItem& operator=(const _DictionaryItem& other);
    ~_DictionaryItem() override;

    _DataString getKey() const { return key; }
    _DataString getValue() const { return value; }
    void setKey(const char* text) { key = text; }
    void setValue(const char* text) { value = text; }
    // The key before the first "=", the value after it; no "=" changes nothing.
    void setKeyAndValue(const char* text);
    // Key, separator and value run together.
    _DataString customString(char separator) const;
    _DataString getKeyAndValue() const { return customString('='); }

    // -1, 0 or 1 by key (filter 0) or value (1); any other filter, or no other
    // item, gives 0.
    virtual LONG compare(const _DictionaryItem* other, LONG filter) const;
    virtual void copy(const _DictionaryItem* other);
    virtual bool equals(const _DictionaryItem* other) const;
    virtual bool equalsNoCase(const _DictionaryItem* other) const;
    // The key and then the value, each as a 32-bit count and its bytes.
    virtual bool loadFromStream(_Stream* stream);
    virtual bool saveToStream(_Stream* stream) const;
    virtual _DataString toString() const { return customString('='); }

private:
    _DataString key;
    _DataString value;
};
