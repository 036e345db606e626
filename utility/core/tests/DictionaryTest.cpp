// The dictionary: items from text, lookups over repeated keys, its texts, sorting,
// ownership when dictionaries meet, and equality.
#include <gtest/gtest.h>
#include <tchar.h>

#include <algorithm>
#include <vector>

#include "CollectionsTestSupport.h"
#include "Dictionary.h"

namespace {

// Holds pointers only; the tests fill it with string literals, which outlive any use.
struct Pair {
    LPCTSTR key;
    LPCTSTR value;
};

// Goes through Add, which appends and does not merge repeated keys, so the pairs keep the order
// given.
void Fill(CDictionary& dictionary, std::initializer_list<Pair> pairs) {
    for (const Pair& pair : pairs) dictionary.Add(pair.key, pair.value);
}

// "key=value|key=value|..." of the items in order.
CString Listing(CDictionary& dictionary) {
    // Comparing this one text checks the count, the order and the content of the items together.
    CString text;
    for (int i = 0; i < dictionary.GetCount(); ++i) {
        if (i > 0) text += _T("|");
        text += dictionary.GetItem(i)->Value();
    }
    return text;
}

// The held texts tell "set to empty" apart from "left alone": "x=" over an empty item cannot show
// the difference, "k2=" over the value "old" can.
struct SplitCase {
    LPCTSTR text;
    LPCTSTR heldKey, heldValue;  // what the item held before
    LPCTSTR key, value;          // what it holds after SetKeyValue
};

// clang-format off
const SplitCase kSplits[] = {
    {_T("a=b=c"),    _T(""),  _T(""),   _T("a"),    _T("b=c")},
    {_T("x="),       _T(""),  _T(""),   _T("x"),    _T("")},
    {_T("flag"),     _T(""),  _T(""),   _T(""),     _T("")},
    {_T("name='x'"), _T(""),  _T(""),   _T("name"), _T("")},
    {_T("k=\"v\""),  _T(""),  _T(""),   _T("k"),    _T("")},
    {_T("=v"),       _T("k"), _T("old"),_T(""),     _T("v")},
    // The "=" as the last character leaves the value held; no "=" leaves both.
    {_T("k2="),      _T("k"), _T("old"),_T("k2"),   _T("old")},
    {_T("plain"),    _T("k"), _T("old"),_T("k"),    _T("old")},
    // Only the text before the first quote counts, so its "=" is not seen.
    {_T("'a=b'"),    _T("k"), _T("old"),_T("k"),    _T("old")},
};
// clang-format on

class WIDTH_SUITE(DictionaryItem) : public testing::TestWithParam<SplitCase> {};

TEST_P(WIDTH_SUITE(DictionaryItem), SplitsKeyAndValue) {
    const SplitCase& c = GetParam();
    CDictionaryItem item(c.heldKey, c.heldValue);
    item.SetKeyValue(c.text);
    EXPECT_TEXT(item.GetKey(), c.key);
    EXPECT_TEXT(item.GetValue(), c.value);

    // A text handed to Add and one handed to the item's constructor must be split the same way.
    CDictionary dictionary;
    dictionary.Add(c.text);
    CDictionaryItem fresh(c.text);
    EXPECT_TRUE(dictionary.GetItem(0)->Equals(&fresh));
}

WIDTH_INSTANTIATE(Texts, WIDTH_SUITE(DictionaryItem), testing::ValuesIn(kSplits));

TEST(WIDTH_SUITE(DictionaryItemForms), FormatsComparesAndCopies) {
    CDictionaryItem item(_T("Key"), _T("Value"));
    EXPECT_TEXT(item.Value(), _T("Key=Value"));
    EXPECT_TEXT(item.GetKeyValue(), _T("Key=Value"));
    // A null text changes nothing, neither key nor value.
    item.SetKeyValue(nullptr);
    EXPECT_TEXT(item.Value(), _T("Key=Value"));

    // A text longer than any fixed buffer comes out whole.
    CString key(_T('k'), 300);
    CString value(_T('v'), 300);
    // 300 + 1 + 300 characters, so the formatted text is 601 long.
    CDictionaryItem longItem(key, value);
    EXPECT_EQ(longItem.Value(), key + _T("=") + value);

    CDictionaryItem lower(_T("key"), _T("value"));
    EXPECT_FALSE(item.Equals(&lower));
    EXPECT_TRUE(item.EqualsNoCase(&lower));
    EXPECT_LT(item.Compare(&lower, DSF_KEY), 0);  // "K" before "k"
    EXPECT_GT(lower.Compare(&item, DSF_VALUE), 0);
    // A filter that is neither key nor value compares everything as equal.
    EXPECT_EQ(item.Compare(&lower, static_cast<TDictionarySortFilter>(2)), 0);

    CDictionaryItem copy(&item);
    EXPECT_TRUE(copy.Equals(&item));
    // Copying an item onto itself must not lose its texts.
    copy.Copy(&copy);
    EXPECT_TRUE(copy.Equals(&item));
    // Null key and value count as empty texts, which leaves just the "=".
    CDictionaryItem empty(static_cast<LPCTSTR>(nullptr), nullptr);
    EXPECT_TEXT(empty.Value(), _T("="));
}

// The items (Mode, 1) and (mode, 2): every lookup ignores case and takes the first.
TEST(WIDTH_SUITE(Dictionary), LooksUpTheFirstOfRepeatedKeys) {
    CDictionary d;
    Fill(d, {{_T("Mode"), _T("1")}, {_T("mode"), _T("2")}});

    EXPECT_TEXT(d.ValueOf(_T("MODE")), _T("1"));
    EXPECT_EQ(d.KeyIndex(_T("mode")), 0);
    // Find stops at the first item with the key and only then compares the value: "mode" leads to
    // item 0, whose value is "1", so the matching item 1 is never reached. Exists, Contains and
    // KeyValue answer alike.
    EXPECT_EQ(d.Find(_T("mode"), _T("2")), -1);
    EXPECT_EQ(d.Find(_T("MODE"), _T("1")), 0);
    EXPECT_TRUE(d.Exists(_T("mode"), _T("1")));
    EXPECT_FALSE(d.Contains(_T("mode"), _T("2")));
    EXPECT_EQ(d.KeyValue(_T("mode"), _T("1")), d.GetItem(0));
    EXPECT_EQ(d.KeyValue(_T("mode"), _T("2")), nullptr);
    EXPECT_EQ(d.Key(_T("MoDe")), d.GetItem(0));
    // Searching by value runs over the values instead, so here the second item can be found.
    EXPECT_TEXT(d.KeyOf(_T("2")), _T("mode"));
    EXPECT_EQ(d.ValueIndex(_T("2")), 1);
    EXPECT_EQ(d.Value(_T("2")), d.GetItem(1));
    EXPECT_TEXT(d.FetchData(_T("mode")), _T("1"));

    // A failed lookup answers the text "-1" where a text is returned, and null where an item is.
    EXPECT_TEXT(d.ValueOf(_T("none")), _T("-1"));
    EXPECT_TEXT(d.KeyOf(_T("none")), _T("-1"));
    EXPECT_EQ(d.Key(_T("none")), nullptr);
    EXPECT_EQ(d.Value(_T("none")), nullptr);
    EXPECT_FALSE(d.KeyExists(nullptr));
    EXPECT_EQ(d.GetItem(-1), nullptr);

    // Only the first match changes and it keeps its own spelling of the key; a key that is not
    // there is not added.
    d.SetValueForKey(_T("MODE"), _T("3"));
    d.SetValueForKey(_T("missing"), _T("4"));
    EXPECT_TEXT(Listing(d), _T("Mode=3|mode=2"));
}

TEST(WIDTH_SUITE(Dictionary), WritesItsTexts) {
    CDictionary d;
    Fill(d, {{_T("a"), _T("1")}, {_T("b"), _T("2")}});
    // Params and ExtendedParams put a space before every pair, ValueParams a ";" behind every
    // value, so none of them trims its outer separator.
    EXPECT_TEXT(d.Params(), _T(" a=1 b=2"));
    EXPECT_TEXT(d.ValueParams(), _T("1;2;"));
    EXPECT_TEXT(d.ExtendedParams(), _T(" a='1' b='2'"));
    // Null separators stand for "=" and CR LF.
    EXPECT_TEXT(d.CustomString(nullptr, nullptr), _T("a=1\r\nb=2\r\n"));
    EXPECT_TEXT(d.CustomString(_T(": "), _T(",")), _T("a: 1,b: 2,"));

    CDictionary empty;
    EXPECT_TEXT(empty.Params(), _T(""));
    EXPECT_TEXT(empty.ValueParams(), _T(""));
    EXPECT_TEXT(empty.ExtendedParams(), _T(""));
    EXPECT_TEXT(empty.CustomString(nullptr, nullptr), _T(""));
}

struct EqualsCase {
    // The lists do not own their pairs. The arrays behind them live as long as the cases array
    // that is initialized with them, so a case must not be kept beyond it.
    std::initializer_list<Pair> first, second;
    bool equals, equalsNoCase;
};

TEST(WIDTH_SUITE(Dictionary), ComparesItemByItem) {
    // clang-format off
    const EqualsCase cases[] = {
        {{}, {}, true, true},
        {{{_T("A"), _T("x")}}, {{_T("a"), _T("X")}}, false, true},
        {{{_T("a"), _T("x")}}, {{_T("a"), _T("x")}, {_T("b"), _T("y")}}, false, false},
        {{{_T("a"), _T("x")}, {_T("b"), _T("y")}}, {{_T("b"), _T("y")}, {_T("a"), _T("x")}},
         false, false},
    };
    // clang-format on
    for (const EqualsCase& c : cases) {
        // Items are compared position by position: the same pairs in another order are unequal,
        // and so is a list that merely begins like the other.
        CDictionary a, b;
        Fill(a, c.first);
        Fill(b, c.second);
        EXPECT_EQ(a.Equals(&b), c.equals) << Shown(Listing(a));
        EXPECT_EQ(a.EqualsNoCase(&b), c.equalsNoCase) << Shown(Listing(a));
    }
    CDictionary a;
    EXPECT_FALSE(a.Equals(nullptr));
}

TEST(WIDTH_SUITE(Dictionary), SortsByKeyOrValue) {
    CDictionary d;
    // With nothing to sort the answer is false, even for a valid filter.
    EXPECT_FALSE(d.Sort(nullptr));
    EXPECT_FALSE(d.SortBy(DSF_KEY));

    Fill(d, {{_T("c"), _T("1")}, {_T("a"), _T("3")}, {_T("B"), _T("2")}, {_T("b"), _T("0")}});
    // An unknown filter is refused before any item moves.
    EXPECT_FALSE(d.SortBy(static_cast<TDictionarySortFilter>(2)));
    EXPECT_TEXT(Listing(d), _T("c=1|a=3|B=2|b=0"));

    ASSERT_TRUE(d.Sort(nullptr));  // by key, exactly: upper case first
    EXPECT_TEXT(Listing(d), _T("B=2|a=3|b=0|c=1"));
    ASSERT_TRUE(d.SortBy(DSF_VALUE));
    EXPECT_TEXT(Listing(d), _T("b=0|c=1|B=2|a=3"));
    ASSERT_TRUE(d.Sort(CDictionary::KeyCompareProc));
    EXPECT_TEXT(Listing(d), _T("B=2|a=3|b=0|c=1"));

    // GetCount is one past the last index. A bad index on either side leaves the order untouched.
    EXPECT_FALSE(d.Permute(0, d.GetCount()));
    EXPECT_FALSE(d.Permute(-1, 0));
    EXPECT_TEXT(Listing(d), _T("B=2|a=3|b=0|c=1"));
    // Permute swaps the two items and leaves those between them in place.
    EXPECT_TRUE(d.Permute(0, 3));
    EXPECT_TEXT(Listing(d), _T("c=1|a=3|b=0|B=2"));
}

// Sorted, reversed and organ-pipe orders (the last drives a middle-pivot sort to
// its worst case) all come out sorted.
TEST(WIDTH_SUITE(Dictionary), SortsListsInAnyOrder) {
    const int count = 1000;
    std::vector<int> orders[3];
    for (int i = 0; i < count; ++i) {
        orders[0].push_back(i);                                            // sorted
        orders[1].push_back(count - i);                                    // reversed
        // For a count of 6 this gives 0, 2, 4, 5, 3, 1: the even numbers rising, then the odd ones
        // falling, each number once.
        orders[2].push_back(i < count / 2 ? 2 * i : 2 * (count - i) - 1);  // organ pipe
    }
    for (const auto& order : orders) {
        CDictionary d;
        for (int n : order) {
            CString key;
            // Zero padding makes text order equal number order; without it "10" would sort before
            // "9".
            key.Format(_T("%06d"), n);
            d.Add(key, _T(""));
        }
        ASSERT_TRUE(d.SortBy(DSF_KEY));
        for (int i = 1; i < count; ++i)
            ASSERT_LE(d.GetItem(i - 1)->GetKey().Compare(d.GetItem(i)->GetKey()), 0);
    }
}

TEST(WIDTH_SUITE(Dictionary), InsertsAtTheSortedPlaceBehindEqualKeys) {
    CDictionary d;
    // Index -1 asks for the sorted place, which in an empty dictionary is 0.
    EXPECT_EQ(d.Insert(_T("c=first"), -1), 0);
    d.Add(_T("a"), _T("1"));
    // Add has put "a" behind "c". The swap sorts the list, which the search for a sorted place
    // relies on.
    d.Permute(0, 1);
    d.Add(_T("c"), _T("2"));  // keys a, c, c
    EXPECT_EQ(d.Insert(_T("c"), _T("new"), -1), 3);
    // The dictionary takes over the new item, so the test does not delete it. Among a, c, c, c its
    // place is 1.
    EXPECT_EQ(d.Insert(new CDictionaryItem(_T("b"), _T("new")), -1), 1);
    // An explicit index wins over the sorting, so "z" goes to the front.
    EXPECT_EQ(d.Insert(_T("z=front"), 0), 0);
    EXPECT_TEXT(Listing(d), _T("z=front|a=1|b=new|c=first|c=2|c=new"));
}

TEST(WIDTH_SUITE(Dictionary), MovesCopiesAndForgetsItems) {
    CDictionary d, other;
    Fill(d, {{_T("a"), _T("1")}});
    Fill(other, {{_T("b"), _T("2")}, {_T("c"), _T("3")}});
    // Kept to show that Add moves the very object, and needed again below to delete it.
    CDictionaryItem* moved = other.GetItem(0);

    EXPECT_EQ(d.Add(&other), 0);
    EXPECT_EQ(other.GetCount(), 0);
    EXPECT_EQ(d.GetItem(1), moved);  // the item itself, not a copy
    EXPECT_EQ(d.Add(static_cast<CDictionary*>(nullptr)), -1);

    // Given itself, a dictionary keeps its items.
    EXPECT_EQ(d.Add(&d), 0);
    // Copy replaces what the target holds, so copying from itself must not empty the list first.
    d.Copy(&d);
    EXPECT_TEXT(Listing(d), _T("a=1|b=2|c=3"));

    other.Copy(&d);
    EXPECT_TRUE(other.Equals(&d));
    // Copy makes items of its own, so each dictionary can delete its items independently.
    EXPECT_NE(other.GetItem(0), d.GetItem(0));
    other.Copy(nullptr);
    EXPECT_EQ(other.GetCount(), 0);

    // Forgotten items stay the caller's.
    CDictionaryItem* kept = d.GetItem(2);
    // RemoveAt takes the item out without deleting it, so the pointer stays valid.
    d.RemoveAt(2, 1);
    EXPECT_TEXT(kept->Value(), _T("c=3"));
    // Position 1 holds the item that came from the other dictionary, so after this call "moved"
    // has no owner and is deleted on the next line, while "kept" belongs to the dictionary again.
    d.SetItem(1, kept);  // the item it replaces ("b") is the caller's now
    delete moved;
    EXPECT_TEXT(Listing(d), _T("a=1|c=3"));
    d.DeleteAt(0);
    EXPECT_TEXT(Listing(d), _T("c=3"));
    // With false the items are only forgotten, so "kept" must be deleted by the test. With true,
    // as with DeleteAll, the dictionary deletes them itself.
    d.RemoveAll(false);
    EXPECT_EQ(d.GetCount(), 0);
    delete kept;

    Fill(d, {{_T("x"), _T("1")}, {_T("y"), _T("2")}});
    d.RemoveAll(true);
    EXPECT_EQ(d.GetCount(), 0);
    Fill(d, {{_T("x"), _T("1")}});
    d.DeleteAll();
    EXPECT_EQ(d.GetCount(), 0);
}

// A derived dictionary that hides every item behind the first: lookups built on
// the virtual GetCount see only what it shows.
class FirstOnly : public CDictionary {
public:
    // The min keeps an empty dictionary at 0 instead of claiming an item that is not there.
    int GetCount() override { return std::min(1, CDictionary::GetCount()); }
};

TEST(WIDTH_SUITE(Dictionary), BuildsLookupsOnItsVirtualOperations) {
    FirstOnly d;
    Fill(d, {{_T("a"), _T("1")}, {_T("b"), _T("2")}});
    // The pair "b" was added, but a lookup that loops up to the virtual count ends after item 0.
    EXPECT_FALSE(d.KeyExists(_T("b")));
    EXPECT_TEXT(d.ValueOf(_T("b")), _T("-1"));
    EXPECT_TEXT(d.Params(), _T(" a=1"));
}

}  // namespace
