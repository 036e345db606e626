// The library's parameter bag: an ordered list of key and value strings in which
// keys may repeat and every lookup ignores case and takes the first match.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

class CDictionaryItem;

// The file form of CDictionary::LoadFromFile, LoadFromFileEx and StoreToFile.
// Of a fixed width: values read from files or passed by callers beyond the listed
// ones (-1 for none, a form not known) stay values of the type, handled as unknown.
enum TDictionaryStream : int {
    DS_ARCHIVE = 0,    // the framework archive
    DS_SEPARATED = 1,  // separated text
};

// What CDictionaryItem::Compare and CDictionary::SortBy order by.
// Of a fixed width: values read from files or passed by callers beyond the listed
// ones (-1 for none, a form not known) stay values of the type, handled as unknown.
enum TDictionarySortFilter : int {
    DSF_KEY = 0,
    DSF_VALUE = 1,
};

// The compare procedure of CDictionary::Sort and QuickSort: positive when the first
// item belongs before the second, negative when after it, 0 when either will do.
typedef int(CALLBACK* TDictionaryCompareProc)(CDictionaryItem* first, CDictionaryItem* second);

// Answers the text kept under a key (a dictionary, to the fetch specification).
class BASEWERK_API CFetchCapabilities {
public:
    CFetchCapabilities() = default;
    // An interface carries no state: copies copy nothing.
    CFetchCapabilities(const CFetchCapabilities&) {}
    CFetchCapabilities& operator=(const CFetchCapabilities&) { return *this; }
    virtual ~CFetchCapabilities();
    virtual CString FetchData(LPCTSTR key) = 0;
};

// One key and one value.
class BASEWERK_API CDictionaryItem : public CObject {
public:
    CDictionaryItem();
    explicit CDictionaryItem(CArchive& ar);
    explicit CDictionaryItem(LPCTSTR text);
    CDictionaryItem(LPCTSTR key, LPCTSTR value);
    explicit CDictionaryItem(CDictionaryItem* other);
    ~CDictionaryItem() override;

    void Serialize(CArchive& ar) override;

    // By key or by value, exactly (code unit by code unit): negative, 0 or positive
    // as this item sorts before, with or after the other; 0 for any other filter.
    virtual int Compare(CDictionaryItem* other, TDictionarySortFilter by);
    virtual void Copy(CDictionaryItem* other);
    virtual bool Equals(CDictionaryItem* other);
    virtual bool EqualsNoCase(CDictionaryItem* other);
    // The key and the value as counted UTF-16 strings.
    virtual void SerializeUnicode(CArchive& ar);
    // "key=value".
    virtual CString Value();
    virtual CString GetKey();
    virtual CString GetKeyValue();
    virtual CString GetValue();
    virtual void SetKey(LPCTSTR text);
    // Splits "key=value", the text cut at its first quote or apostrophe; without
    // "=" nothing changes, and a value left empty keeps the one held.
    virtual void SetKeyValue(LPCTSTR text);
    virtual void SetValue(LPCTSTR text);

private:
    std::unique_ptr<CString> m_key;
    std::unique_ptr<CString> m_value;
};

// Owns its items; Delete operations and Clear delete them, RemoveAt and
// RemoveAll(false) only forget them. Every operation reaches the others through
// the virtual table, so a derived class that overrides GetCount, GetItem, KeyIndex
// and the like changes every lookup built on them.
class BASEWERK_API CDictionary : public CPtrArray, public CFetchCapabilities {
public:
    CDictionary();
    explicit CDictionary(CArchive& ar);
    ~CDictionary() override;

    void Serialize(CArchive& ar) override;

    // Sorts the places low..high: items read here, the pivot read from and the
    // swaps made in the target.
    virtual void QuickSort(CDictionary* target, int low, int high, TDictionaryCompareProc proc);
    virtual void Clear();
    virtual bool Contains(LPCTSTR key, LPCTSTR value);
    // Replaces the items by copies of the other's; a dictionary given itself keeps
    // its items.
    virtual void Copy(CDictionary* other);
    // key, separator, value and line end per item; null means "=" and "\r\n".
    virtual CString CustomString(LPCTSTR separator, LPCTSTR lineEnd);
    virtual void DeleteAt(int index);
    virtual void DeleteAll();
    virtual bool Equals(CDictionary* other);
    virtual bool EqualsNoCase(CDictionary* other);
    virtual bool Exists(LPCTSTR key, LPCTSTR value);
    // " key='value'" per item.
    virtual CString ExtendedParams();
    // The first item with the key, when its value equals the value; else -1.
    virtual int Find(LPCTSTR key, LPCTSTR value);
    virtual int GetCount();
    virtual CDictionaryItem* Key(LPCTSTR key);
    virtual bool KeyExists(LPCTSTR key);
    virtual int KeyIndex(LPCTSTR key);
    // The key of the first item with the value; "-1" when none.
    virtual CString KeyOf(LPCTSTR value);
    virtual CDictionaryItem* KeyValue(LPCTSTR key, LPCTSTR value);
    // Appends what the file holds; a file that cannot be opened adds nothing.
    // The separator of the text form is ";" when none is given.
    virtual void LoadFromFile(LPCTSTR path, TDictionaryStream form, LPCTSTR separator);
    // " key=value" per item.
    virtual CString Params();
    virtual bool Permute(int a, int b);
    virtual void RemoveAll(bool deleteItems);
    virtual void RemoveAt(int index, int count);
    virtual void SerializeUnicode(CArchive& ar);
    // Changes the first item with the key; never adds one.
    virtual void SetValueForKey(LPCTSTR key, LPCTSTR value);
    virtual void StoreToFile(LPCTSTR path, TDictionaryStream form, LPCTSTR separator);
    virtual CDictionaryItem* Value(LPCTSTR value);
    virtual bool ValueExists(LPCTSTR value);
    virtual int ValueIndex(LPCTSTR value);
    // The value of the first item with the key; "-1" when none.
    virtual CString ValueOf(LPCTSTR key);
    // "value;" per item.
    virtual CString ValueParams();
    // Null for -1; any other index must lie within the list.
    virtual CDictionaryItem* GetItem(int index);
    // Stores the pointer; the item that was there is neither deleted nor returned.
    virtual void SetItem(int index, CDictionaryItem* item);

    CString FetchData(LPCTSTR key) override;

    int Add(LPCTSTR text);
    int Add(LPCTSTR key, LPCTSTR value);
    // The dictionary owns the item from now on.
    int Add(CDictionaryItem* item);
    // Moves the other's items to the end of this one (not copied); 0, or -1 for
    // null. A dictionary given itself keeps its items.
    int Add(CDictionary* other);
    // Index -1 means the sorted place by key: behind the items with an equal key.
    int Insert(LPCTSTR text, int index);
    int Insert(LPCTSTR key, LPCTSTR value, int index);
    int Insert(CDictionaryItem* item, int index);

    // Reads the separated text form from an 8-bit or a UTF-16 (byte-order mark)
    // text file; the archive form as LoadFromFile.
    void LoadFromFileEx(LPCTSTR path, TDictionaryStream form, LPCTSTR separator);

    // False for an empty dictionary; a null procedure sorts by key.
    bool Sort(TDictionaryCompareProc proc);
    // False for an empty dictionary or an unknown filter.
    bool SortBy(TDictionarySortFilter by);

    // Positive when a's key (value) sorts before b's.
    static int CALLBACK KeyCompareProc(CDictionaryItem* a, CDictionaryItem* b);
    static int CALLBACK ValueCompareProc(CDictionaryItem* a, CDictionaryItem* b);

private:
    int SortItems(TDictionaryCompareProc proc, CDictionaryItem* item);
    // Splits the separated text form into items, appending them.
    void AddSeparated(CString text, LPCTSTR separator);
};
