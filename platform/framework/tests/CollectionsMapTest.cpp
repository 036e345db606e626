// CMap and the typed maps: lookups, overwrites and removal with case-sensitive
// string keys, the hash table's size, and walks that meet every pair once.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include <map>
#include <set>

namespace {

// True when f throws CInvalidArgException, which is released with Delete. Other exceptions are not
// caught and fail the test.
template <class F>
bool ThrowsInvalidArg(F&& f) {
    try {
        f();
    } catch (CInvalidArgException* e) {
        e->Delete();
        return true;
    }
    return false;
}

// Copies the pairs into an ordered map, so a comparison does not depend on the order in which the
// hash table yields them.
std::map<CString, CString> Walk(const CMapStringToString& m) {
    std::map<CString, CString> out;
    // The position is null for an empty map, so the loop is skipped and the result is empty.
    POSITION pos = m.GetStartPosition();
    while (pos) {
        CString key, value;
        m.GetNextAssoc(pos, key, value);
        // emplace refuses a key that is already there, so a walk that returns the same pair twice
        // is reported here instead of being hidden by an overwrite.
        EXPECT_TRUE(out.emplace(key, value).second) << "met twice";
    }
    return out;
}

}  // namespace

TEST(WIDTH_SUITE(CMap), StringKeysAreCaseSensitive) {
    CMapStringToString m;
    m.SetAt(_T("Alpha"), _T("1"));
    m.SetAt(_T("alpha"), _T("2"));
    // operator[] returns a reference to the stored value, adding the key first if it is new, so
    // assigning through it does the same as SetAt.
    m[_T("ALPHA")] = _T("3");
    m.SetAt(_T(""), _T("empty"));
    m.SetAt(_T("alpha"), _T("two"));  // overwrites
    // Five writes leave four pairs, because the second write to alpha replaces its value. The
    // three spellings and the empty string are separate keys.
    EXPECT_EQ(m.GetCount(), 4);

    struct {
        const TCHAR* key;
        bool found;
        const TCHAR* value;
    } lookups[] = {
        {_T("Alpha"), true, _T("1")}, {_T("alpha"), true, _T("two")}, {_T("ALPHA"), true, _T("3")},
        {_T(""), true, _T("empty")},  {_T("aLPHA"), false, _T("")},   {_T("Alpha "), false, _T("")},
        {_T("Alph"), false, _T("")},
    };
    for (const auto& c : lookups) {
        SCOPED_TRACE(CStringA(c.key).GetString());
        // A marker value shows that a failed Lookup leaves the output alone, where a cleared
        // string could be mistaken for a stored empty one.
        CString value = _T("untouched");
        EXPECT_EQ(m.Lookup(c.key, value) != FALSE, c.found);
        EXPECT_EQ(value, c.found ? CString(c.value) : CString(_T("untouched")));
    }

    // The rows run in order against the same map and depend on each other: the first removal of
    // alpha succeeds and the second finds nothing.
    struct {
        const TCHAR* key;
        bool removed;
    } removals[] = {
        {_T("aLPHA"), false}, {_T("alpha"), true}, {_T("alpha"), false}, {_T(""), true}};
    for (const auto& c : removals) {
        SCOPED_TRACE(CStringA(c.key).GetString());
        EXPECT_EQ(m.RemoveKey(c.key) != FALSE, c.removed);
    }
    EXPECT_EQ(Walk(m),
              (std::map<CString, CString>{{_T("Alpha"), _T("1")}, {_T("ALPHA"), _T("3")}}));

    // operator[] adds an empty value for a new key.
    EXPECT_TRUE(m[_T("new")].IsEmpty());
    // Two pairs were left after the removals, and reading the missing key through operator[] added
    // a third. Code that must not change the map has to use Lookup.
    EXPECT_EQ(m.GetCount(), 3);
    m.RemoveAll();
    EXPECT_TRUE(m.IsEmpty());
    EXPECT_EQ(m.GetStartPosition(), nullptr);
    CString value;
    EXPECT_FALSE(m.Lookup(_T("Alpha"), value));
}

// The sizes cover the shapes a table can take. Size 1 puts all 5 pairs in one chain, 1000 pairs in
// 7 buckets force long chains, and 10 pairs in 4099 buckets leave long empty stretches for the
// walk to skip.
TEST(WIDTH_SUITE(CMap), WalksMeetEveryPairOnce) {
    struct {
        UINT tableSize;
        int count;
    } cases[] = {{1, 5}, {7, 1000}, {17, 3}, {211, 1000}, {4099, 10}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tableSize);
        CMap<UINT, UINT, CObject*, CObject*&> m;  // as the suite keys tasks by timer id
        m.InitHashTable(c.tableSize);
        EXPECT_EQ(m.GetHashTableSize(), c.tableSize);
        for (int i = 0; i < c.count; ++i) {
            // These are made-up addresses that are stored and compared but must not be
            // dereferenced. Adding 16 keeps the first one from being null.
            CObject* p = reinterpret_cast<CObject*>(static_cast<UINT_PTR>(i * 16 + 16));
            m.SetAt(static_cast<UINT>(i * 7), p);
        }
        EXPECT_EQ(m.GetCount(), c.count);

        std::set<UINT> seen;
        POSITION pos = m.GetStartPosition();
        while (pos) {
            UINT key = 0;
            CObject* value = nullptr;
            m.GetNextAssoc(pos, key, value);
            EXPECT_TRUE(seen.insert(key).second) << key;
            // Key and value both come from i, so each can be checked against the other. For i = 2
            // the key is 14 and the value 48, and 14 / 7 * 16 + 16 gives 48 again.
            EXPECT_EQ(reinterpret_cast<UINT_PTR>(value), (key / 7) * 16 + 16);
        }
        // Together with the duplicate check above, this shows that the walk missed no pair.
        EXPECT_EQ(seen.size(), static_cast<size_t>(c.count));

        // Removing each pair as the walk passes it empties the map.
        int walked = 0;
        pos = m.GetStartPosition();
        while (pos) {
            UINT key = 0;
            CObject* value = nullptr;
            m.GetNextAssoc(pos, key, value);
            // GetNextAssoc has already moved pos to the next pair and copied the key out, so
            // removing the current pair does not disturb the rest of the walk. Removing it before
            // moving on would leave pos on a pair that is gone.
            EXPECT_TRUE(m.RemoveKey(key));
            ++walked;
        }
        EXPECT_EQ(walked, c.count);
        EXPECT_TRUE(m.IsEmpty());
    }
}

TEST(WIDTH_SUITE(CMap), HashTableSize) {
    CMapStringToPtr m;
    EXPECT_EQ(m.GetHashTableSize(), 17u);
    // FALSE puts off allocating the buckets until a pair is added, but the new size is reported at
    // once.
    m.InitHashTable(101, FALSE);
    EXPECT_EQ(m.GetHashTableSize(), 101u);
    int x = 0;
    m[_T("x")] = &x;
    // A null value is still a stored pair. Lookup's return value, not the pointer it fills in,
    // tells whether the key exists.
    m.SetAt(_T("y"), nullptr);
    // A new size keeps the pairs (the framework wants an empty map here).
    m.InitHashTable(3);
    EXPECT_EQ(m.GetHashTableSize(), 3u);
    void* p = nullptr;
    EXPECT_TRUE(m.Lookup(_T("x"), p));
    EXPECT_EQ(p, &x);
    EXPECT_TRUE(m.Lookup(_T("y"), p));
    // p held &x from the lookup before, so null here shows that the stored null was really written
    // to it.
    EXPECT_EQ(p, nullptr);
    m.RemoveAll();
    // Emptying the map keeps the chosen table size; it does not fall back to the default of 17.
    EXPECT_EQ(m.GetHashTableSize(), 3u);

    // A table needs at least one bucket for keys to be placed in, so a size of zero is refused.
    EXPECT_TRUE(ThrowsInvalidArg([&] { m.InitHashTable(0); }));
    // A walk has to stop as soon as its position is null; asking for one more pair throws.
    EXPECT_TRUE(ThrowsInvalidArg([&] {
        POSITION pos = nullptr;
        CString key;
        m.GetNextAssoc(pos, key, p);
    }));
    EXPECT_FALSE(m.RemoveKey(_T("x")));
}

TEST(WIDTH_SUITE(CMap), TypedMaps) {
    int a = 0, b = 0;
    CMapPtrToWord ptrToWord;
    ptrToWord[&a] = 1;
    ptrToWord.SetAt(&b, 2);
    // Writes &a a second time, so its value goes from 1 to 3 while the count stays at 2.
    ptrToWord.SetAt(&a, 3);
    WORD w = 0;
    EXPECT_TRUE(ptrToWord.Lookup(&a, w));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(ptrToWord.GetCount(), 2);

    CMapWordToPtr wordToPtr;
    wordToPtr.SetAt(0, &a);
    // 0 and 0xFFFF are the two ends of the WORD range, and both must work as ordinary keys.
    wordToPtr.SetAt(0xFFFF, &b);
    void* p = nullptr;
    EXPECT_TRUE(wordToPtr.Lookup(0xFFFF, p));
    EXPECT_EQ(p, &b);
    EXPECT_FALSE(wordToPtr.Lookup(1, p));

    CMapPtrToPtr ptrToPtr;
    ptrToPtr.SetAt(&a, &b);
    EXPECT_TRUE(ptrToPtr.Lookup(&a, p));
    EXPECT_EQ(p, &b);

    // Declared before the two object maps, so it outlives them. They hold its address without
    // owning it, which lets one object sit in both.
    CStringList owned;
    CMapWordToOb wordToOb;
    wordToOb.SetAt(7, &owned);
    CMapStringToOb stringToOb;
    stringToOb.SetAt(_T("list"), &owned);
    CObject* ob = nullptr;
    EXPECT_TRUE(wordToOb.Lookup(7, ob));
    EXPECT_EQ(ob, &owned);
    EXPECT_TRUE(stringToOb.Lookup(_T("list"), ob));
    EXPECT_FALSE(stringToOb.Lookup(_T("List"), ob));

    // The maps are reached through CObject pointers, so the class name and the serializable answer
    // come from the virtual calls. Maps that hold bare pointers refuse serialization; those that
    // hold objects allow it.
    struct {
        CObject* map;
        const char* name;
        bool serializable;
    } classes[] = {
        {&ptrToWord, "CMapPtrToWord", false},  {&wordToPtr, "CMapWordToPtr", false},
        {&ptrToPtr, "CMapPtrToPtr", false},    {&wordToOb, "CMapWordToOb", true},
        {&stringToOb, "CMapStringToOb", true},
    };
    for (const auto& c : classes) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.map->GetRuntimeClass()->m_lpszClassName, c.name);
        EXPECT_EQ(c.map->IsSerializable() != FALSE, c.serializable);
    }
}

TEST(WIDTH_SUITE(CMap), KeysOfEachKind) {
    // Text keys passed as CString references, and as pointers of either width.
    CMap<CString, const CString&, int, int> byName;
    byName[CString(_T("Tray"))] = 1;
    byName.SetAt(CString(_T("tray")), 2);
    int n = 0;
    EXPECT_TRUE(byName.Lookup(CString(_T("Tray")), n));
    EXPECT_EQ(n, 1);
    // Removes just the lower-case key, and the lookup that follows must not fall back to the
    // capitalised one.
    EXPECT_TRUE(byName.RemoveKey(CString(_T("tray"))));
    EXPECT_FALSE(byName.Lookup(CString(_T("tray")), n));

    // These maps store a string object but take a bare pointer as the key argument, so hashing and
    // comparing must go by the text and not by the address.
    CMap<CStringA, LPCSTR, int, int> narrow;
    CMap<CStringW, LPCWSTR, int, int> wide;
    // The narrow key spells the accented letter as two UTF-8 bytes, the wide one as a single
    // UTF-16 unit. Bytes above 0x7F must hash the same way on storing and on lookup.
    narrow["caf\xc3\xa9"] = 1;
    wide[u"caf\u00e9"] = 2;
    EXPECT_TRUE(narrow.Lookup("caf\xc3\xa9", n));
    EXPECT_TRUE(wide.Lookup(u"caf\u00e9", n));
    EXPECT_FALSE(wide.Lookup(u"cafe", n));

    // Signed integers, negative ones included.
    CMap<int, int, int, int> numbers;
    // Negative keys and both ends of the int range must land in a valid bucket. Division truncates
    // towards zero, so -1, 0 and 1 all store 0, yet they remain three separate keys.
    for (int key : {-1, 0, 1, INT_MIN, INT_MAX}) numbers[key] = key / 2;
    EXPECT_EQ(numbers.GetCount(), 5);
    for (int key : {-1, 0, 1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(numbers.Lookup(key, n));
        EXPECT_EQ(n, key / 2);
    }
}
