// The dictionary's items, lists, lookups, texts and sorting. The archive and file
// forms are in DictionaryStreams.cpp.
#include "Dictionary.h"

#include <tchar.h>

#include <utility>

namespace {

// A null text is taken as empty.
LPCTSTR Text(LPCTSTR text) { return text != nullptr ? text : _T(""); }

// Only b needs the null check, as a CString always has a text; a null key or value searched for
// thus matches an item whose text is empty.
bool SameNoCase(const CString& a, LPCTSTR b) { return _tcsicmp(a, Text(b)) == 0; }

}  // namespace

CFetchCapabilities::~CFetchCapabilities() = default;

// ---- CDictionaryItem

CDictionaryItem::CDictionaryItem()
    : m_key(std::make_unique<CString>()), m_value(std::make_unique<CString>()) {}

// The default constructor runs first so that both strings exist before Serialize assigns through
// their pointers; the text and copy constructors below rely on the same order.
CDictionaryItem::CDictionaryItem(CArchive& ar) : CDictionaryItem() { Serialize(ar); }

CDictionaryItem::CDictionaryItem(LPCTSTR text) : CDictionaryItem() { SetKeyValue(text); }

CDictionaryItem::CDictionaryItem(LPCTSTR key, LPCTSTR value)
    : m_key(std::make_unique<CString>(Text(key))),
      m_value(std::make_unique<CString>(Text(value))) {}

CDictionaryItem::CDictionaryItem(CDictionaryItem* other) : CDictionaryItem() { Copy(other); }

CDictionaryItem::~CDictionaryItem() = default;

int CDictionaryItem::Compare(CDictionaryItem* other, TDictionarySortFilter by) {
    if (other == nullptr) return 0;
    switch (by) {
        case DSF_KEY:
            return m_key->Compare(other->GetKey());
        case DSF_VALUE:
            return m_value->Compare(other->GetValue());
    }
    return 0;
}

void CDictionaryItem::Copy(CDictionaryItem* other) {
    if (other == nullptr || other == this) return;
    *m_key = other->GetKey();
    *m_value = other->GetValue();
}

bool CDictionaryItem::Equals(CDictionaryItem* other) {
    if (other == nullptr) return false;
    return *m_key == other->GetKey() && *m_value == other->GetValue();
}

bool CDictionaryItem::EqualsNoCase(CDictionaryItem* other) {
    if (other == nullptr) return false;
    return m_key->CompareNoCase(other->GetKey()) == 0 &&
           m_value->CompareNoCase(other->GetValue()) == 0;
}

// Formatted without a fixed buffer, so a long key or value is never cut or
// overrun; texts that would have fit read the same.
CString CDictionaryItem::Value() {
    CString text;
    text.Format(_T("%s=%s"), static_cast<LPCTSTR>(*m_key), static_cast<LPCTSTR>(*m_value));
    return text;
}

CString CDictionaryItem::GetKey() { return *m_key; }

CString CDictionaryItem::GetKeyValue() { return Value(); }

CString CDictionaryItem::GetValue() { return *m_value; }

void CDictionaryItem::SetKey(LPCTSTR text) { *m_key = Text(text); }

// The cut at a quote comes before the search for "=", so an "=" behind a quote does not count. The
// first "=" left splits the text: "a=b=c" gives "a" and "b=c", while "a=1'x" gives "a" and "1".
void CDictionaryItem::SetKeyValue(LPCTSTR text) {
    if (text == nullptr) return;
    CString part(text);
    int quote = part.FindOneOf(_T("\"'"));
    if (quote >= 0) part = part.Left(quote);
    int equal = part.Find(_T('='));
    if (equal < 0) return;
    *m_key = part.Left(equal);
    // The key has already changed at this point: "a=" given to an item "b=2" leaves "a=2".
    if (equal + 1 < part.GetLength()) *m_value = part.Mid(equal + 1);
}

void CDictionaryItem::SetValue(LPCTSTR text) { *m_value = Text(text); }

// ---- CDictionary: the list

CDictionary::CDictionary() = default;

// The destructor does not run for an object whose constructor fails, so the
// items read before a damaged part of the archive are deleted here.
CDictionary::CDictionary(CArchive& ar) {
    try {
        Serialize(ar);
    } catch (...) {
        Clear();
        throw;
    }
}

CDictionary::~CDictionary() { Clear(); }

// A text without "=" still adds an item, with key and value empty.
int CDictionary::Add(LPCTSTR text) { return Add(new CDictionaryItem(text)); }

int CDictionary::Add(LPCTSTR key, LPCTSTR value) { return Add(new CDictionaryItem(key, value)); }

int CDictionary::Add(CDictionaryItem* item) {
    // Owned from the call on: an item that cannot be stored is not leaked.
    std::unique_ptr<CDictionaryItem> owned(item);
    // The base class is named because the Add overloads here hide its own; a plain call would come
    // back to this method without end.
    int index = static_cast<int>(CPtrArray::Add(item));
    owned.release();
    return index;
}

int CDictionary::Add(CDictionary* other) {
    if (other == nullptr) return -1;
    // Moving a dictionary's items onto its own end and then forgetting them all
    // would lose every item.
    if (other == this) return 0;
    int count = other->GetCount();
    for (int i = 0; i < count; ++i) CPtrArray::Add(other->GetItem(i));
    // The pointers now belong to this list, so the other must forget them without deleting; with
    // true, this list would be left holding deleted items.
    other->RemoveAll(false);
    return 0;
}

int CDictionary::Insert(LPCTSTR text, int index) {
    return Insert(new CDictionaryItem(text), index);
}

int CDictionary::Insert(LPCTSTR key, LPCTSTR value, int index) {
    return Insert(new CDictionaryItem(key, value), index);
}

int CDictionary::Insert(CDictionaryItem* item, int index) {
    std::unique_ptr<CDictionaryItem> owned(item);
    // The sorted place relies on a list already in key order; in an unsorted one the item lands
    // before the first greater key.
    if (index == -1) index = GetCount() == 0 ? 0 : SortItems(KeyCompareProc, item);
    // The index must lie within 0..GetCount(): beyond that the array fills the gap with null
    // places, which KeyIndex would dereference.
    InsertAt(index, item);
    owned.release();
    return index;
}

int CDictionary::GetCount() { return static_cast<int>(GetSize()); }

CDictionaryItem* CDictionary::GetItem(int index) {
    // The index lookups return -1 for no match, so their result can be passed straight in, as
    // KeyValue does.
    if (index == -1) return nullptr;
    return static_cast<CDictionaryItem*>(GetAt(index));
}

void CDictionary::SetItem(int index, CDictionaryItem* item) { SetAt(index, item); }

void CDictionary::Clear() {
    while (GetCount() > 0) DeleteAt(0);
}

void CDictionary::DeleteAll() { Clear(); }

void CDictionary::DeleteAt(int index) {
    CDictionaryItem* item = GetItem(index);
    RemoveAt(index, 1);
    delete item;
}

void CDictionary::RemoveAt(int index, int count) { CPtrArray::RemoveAt(index, count); }

void CDictionary::RemoveAll(bool deleteItems) {
    if (deleteItems)
        Clear();
    else
        CPtrArray::RemoveAll();
}

void CDictionary::Copy(CDictionary* other) {
    // Clearing first would empty the source too.
    if (other == this) return;
    Clear();
    if (other == nullptr) return;
    int count = other->GetCount();
    // Each dictionary needs items of its own, since both delete what they hold.
    for (int i = 0; i < count; ++i) Add(new CDictionaryItem(other->GetItem(i)));
}

bool CDictionary::Permute(int a, int b) {
    int count = GetCount();
    if (a < 0 || a >= count || b < 0 || b >= count) return false;
    // SetItem overwrites without deleting, so the first pointer is kept here until the second
    // write; afterwards each item is again stored once.
    CDictionaryItem* first = GetItem(a);
    SetItem(a, GetItem(b));
    SetItem(b, first);
    return true;
}

// ---- lookups

bool CDictionary::KeyExists(LPCTSTR key) { return KeyIndex(key) != -1; }

int CDictionary::KeyIndex(LPCTSTR key) {
    int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (SameNoCase(GetItem(i)->GetKey(), key)) return i;
    return -1;
}

CDictionaryItem* CDictionary::Key(LPCTSTR key) {
    if (!KeyExists(key)) return nullptr;
    return GetItem(KeyIndex(key));
}

CString CDictionary::ValueOf(LPCTSTR key) {
    // This "-1" is a text, so a stored value of "-1" reads the same as a missing key; KeyExists
    // tells the two apart.
    if (!KeyExists(key)) return _T("-1");
    return GetItem(KeyIndex(key))->GetValue();
}

bool CDictionary::ValueExists(LPCTSTR value) { return ValueIndex(value) != -1; }

int CDictionary::ValueIndex(LPCTSTR value) {
    int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (SameNoCase(GetItem(i)->GetValue(), value)) return i;
    return -1;
}

CDictionaryItem* CDictionary::Value(LPCTSTR value) {
    if (!ValueExists(value)) return nullptr;
    return GetItem(ValueIndex(value));
}

CString CDictionary::KeyOf(LPCTSTR value) {
    if (!ValueExists(value)) return _T("-1");
    return GetItem(ValueIndex(value))->GetKey();
}

// Later items with the same key are not tried: with a=1 followed by a=2, Find("a", "2") gives -1.
// Case is ignored in the value as well as in the key.
int CDictionary::Find(LPCTSTR key, LPCTSTR value) {
    int index = KeyIndex(key);
    if (index == -1) return -1;
    return SameNoCase(ValueOf(key), value) ? index : -1;
}

bool CDictionary::Exists(LPCTSTR key, LPCTSTR value) { return Find(key, value) != -1; }

bool CDictionary::Contains(LPCTSTR key, LPCTSTR value) { return Find(key, value) != -1; }

CDictionaryItem* CDictionary::KeyValue(LPCTSTR key, LPCTSTR value) {
    return GetItem(Find(key, value));
}

void CDictionary::SetValueForKey(LPCTSTR key, LPCTSTR value) {
    int index = KeyIndex(key);
    if (index != -1) GetItem(index)->SetValue(value);
}

CString CDictionary::FetchData(LPCTSTR key) { return ValueOf(key); }

// Items are compared place by place and, unlike in the lookups, with case: the same pairs in
// another order are unequal. The count is checked first so that i is valid in both lists.
bool CDictionary::Equals(CDictionary* other) {
    if (other == nullptr) return false;
    int count = GetCount();
    if (count != other->GetCount()) return false;
    for (int i = 0; i < count; ++i)
        if (!GetItem(i)->Equals(other->GetItem(i))) return false;
    return true;
}

bool CDictionary::EqualsNoCase(CDictionary* other) {
    if (other == nullptr) return false;
    int count = GetCount();
    if (count != other->GetCount()) return false;
    for (int i = 0; i < count; ++i)
        if (!GetItem(i)->EqualsNoCase(other->GetItem(i))) return false;
    return true;
}

// ---- texts

CString CDictionary::CustomString(LPCTSTR separator, LPCTSTR lineEnd) {
    if (separator == nullptr) separator = _T("=");
    if (lineEnd == nullptr) lineEnd = _T("\r\n");
    CString text;
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CDictionaryItem* item = GetItem(i);
        text += item->GetKey();
        text += separator;
        text += item->GetValue();
        // The last item gets its line end too, and AddSeparated needs it: "a;1\r\n" becomes
        // "a;1;", whose second ";" closes the value. Without it the last item would be dropped on
        // reading.
        text += lineEnd;
    }
    return text;
}

CString CDictionary::Params() {
    CString text;
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        text += _T(" ");
        text += GetItem(i)->Value();
    }
    return text;
}

CString CDictionary::ValueParams() {
    CString text;
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        text += GetItem(i)->GetValue();
        text += _T(";");
    }
    return text;
}

CString CDictionary::ExtendedParams() {
    CString text;
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CDictionaryItem* item = GetItem(i);
        text.AppendFormat(_T(" %s='%s'"), static_cast<LPCTSTR>(item->GetKey()),
                          static_cast<LPCTSTR>(item->GetValue()));
    }
    return text;
}

// ---- sorting

int CALLBACK CDictionary::KeyCompareProc(CDictionaryItem* a, CDictionaryItem* b) {
    // The operands are swapped because Compare is positive when its own item sorts after the
    // other, while a compare procedure is positive when a belongs first: for a "A" and b "B", "B"
    // compared with "A" is positive.
    return b->Compare(a, DSF_KEY);
}

int CALLBACK CDictionary::ValueCompareProc(CDictionaryItem* a, CDictionaryItem* b) {
    return b->Compare(a, DSF_VALUE);
}

// Items that compare equal may change places, which matters because lookups take the first match:
// a=1, a=2 sorted by key becomes a=2, a=1, and ValueOf("a") then gives "2".
bool CDictionary::Sort(TDictionaryCompareProc proc) {
    if (GetCount() == 0) return false;
    if (proc == nullptr) return SortBy(DSF_KEY);
    QuickSort(this, 0, GetCount() - 1, proc);
    return true;
}

bool CDictionary::SortBy(TDictionarySortFilter by) {
    if (GetCount() == 0) return false;
    TDictionaryCompareProc proc;
    switch (by) {
        case DSF_KEY:
            proc = KeyCompareProc;
            break;
        case DSF_VALUE:
            proc = ValueCompareProc;
            break;
        default:
            return false;
    }
    QuickSort(this, 0, GetCount() - 1, proc);
    return true;
}

// The two parts left after a partition are sorted independently of each other,
// so the smaller one is sorted by the recursive call and the larger one by the
// loop: the result is the same, and the depth of the recursion stays logarithmic
// whatever order the items came in. The scans stop at the range's ends, so a
// procedure that never answers 0 or negative cannot walk off the list.
void CDictionary::QuickSort(CDictionary* target, int low, int high, TDictionaryCompareProc proc) {
    if (target == nullptr || proc == nullptr) return;
    while (low < high) {
        // Held as a pointer, the pivot stays the same item when swaps move it. This form of the
        // middle also cannot overflow as low + high could.
        CDictionaryItem* pivot = target->GetItem(low + (high - low) / 2);
        int i = low;
        int j = high;
        // The left scan passes items that belong before the pivot, the right scan those that
        // belong after it; equal ones stop both. With C, A, B the pivot is A: i stays at 0, j goes
        // down to 1, and the swap gives A, C, B with i at 1 and j at 0.
        do {
            while (i < high && proc(GetItem(i), pivot) > 0) ++i;
            while (j > low && proc(GetItem(j), pivot) < 0) --j;
            // When i and j meet, the item swaps with itself, but both indexes still move on, which
            // ends the loop.
            if (i <= j) {
                target->Permute(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // With low 0, high 9, j 2 and i 4 the spans are 2 and 5, so the call sorts 0..2 and the
        // loop goes on with 4..9; place 3 already holds its final item.
        if (j - low < high - i) {
            if (low < j) QuickSort(target, low, j, proc);
            low = i;
        } else {
            if (i < high) QuickSort(target, i, high, proc);
            high = j;
        }
    }
}

// Finds the first item that belongs behind the new one; an equal key answers 0 and is passed over.
// With A, C, C in the list, a new B gets place 1 and a new C gets 3, the end.
int CDictionary::SortItems(TDictionaryCompareProc proc, CDictionaryItem* item) {
    int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (proc(item, GetItem(i)) > 0) return i;
    return count;
}
