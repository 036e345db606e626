// Dictionaries: item texts, lookups with and without case, sorting, the item's
// stream form and the dictionary's text forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ardavel/Ardavel.h"

namespace {

// A missing buffer reads as "", so the comparisons below do not tell a null text from an empty
// one.
std::string Text(const _DataString& s) {
    return s.getData() ? std::string(s.getData(), size_t(s.get_length())) : std::string();
}

// Each text goes through the one-argument add, which splits it into key and value.
void Fill(_MutableDictionary& d, std::initializer_list<const char*> texts) {
    for (const char* t : texts) d.add(t);
}

TEST(DictionaryItemTest, KeyAndValueFromText) {
    // The first '=' splits the text, so later ones belong to the value. Without any '=' both parts
    // are empty: "abc" does not become a key.
    const struct {
        const char* text;
        const char* key;
        const char* value;
    } cases[] = {
        {"a=b=c", "a", "b=c"}, {"=x", "", "x"}, {"abc", "", ""}, {"k=", "k", ""}, {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        _DictionaryItem item(c.text);
        EXPECT_EQ(Text(item.getKey()), c.key) << (c.text ? c.text : "null");
        EXPECT_EQ(Text(item.getValue()), c.value);
    }
    _DictionaryItem kept("k", "v");
    // Unlike the constructor, which ends up with an empty pair, the setter keeps the old pair when
    // the text has no '='.
    kept.setKeyAndValue("no separator");
    EXPECT_EQ(Text(kept.toString()), "k=v");
    EXPECT_EQ(Text(kept.customString(':')), "k:v");
    EXPECT_EQ(Text(kept.getKeyAndValue()), "k=v");
    _DictionaryItem copied(&kept);
    EXPECT_TRUE(copied.equals(&kept));
    // The cast is needed because a plain null would fit several of the one-pointer constructors.
    _DictionaryItem fromNull(static_cast<const _DictionaryItem*>(nullptr));
    EXPECT_EQ(Text(fromNull.toString()), "=");
}

TEST(DictionaryItemTest, CompareAndEquality) {
    // Keys and values of the first two items are ordered in opposite ways, so a comparison by the
    // wrong part gives the wrong sign.
    _DictionaryItem a("a", "2"), b("b", "1"), upper("A", "2");
    // Filter 0 compares keys and filter 1 values. Filter 2 and a null item both give 0, so a 0
    // alone does not prove equality; equals answers false for null.
    const struct {
        const _DictionaryItem* left;
        const _DictionaryItem* right;
        LONG filter;
        LONG expected;
    } cases[] = {
        {&a, &b, 0, -1}, {&b, &a, 0, 1}, {&a, &b, 1, 1},
        {&a, &a, 1, 0},  {&a, &b, 2, 0}, {&a, nullptr, 0, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.left->compare(c.right, c.filter), c.expected);
    EXPECT_FALSE(a.equals(&upper));
    EXPECT_TRUE(a.equalsNoCase(&upper));
    EXPECT_FALSE(a.equals(nullptr));
    b.copy(&a);
    EXPECT_TRUE(b.equals(&a));
}

TEST(DictionaryItemTest, StreamFormIsKeyThenValueCounted) {
    _MemoryStream stream(32, 0);
    _DictionaryItem item("ab", "xyz");
    EXPECT_TRUE(item.saveToStream(&stream));
    const std::vector<BYTE> expected = {2, 0, 0, 0, 'a', 'b', 3, 0, 0, 0, 'x', 'y', 'z'};
    // After saving, the position is the number of bytes written, here 4 + 2 + 4 + 3 = 13, and the
    // stream must be rewound before it is read.
    EXPECT_EQ(std::vector<BYTE>(stream.get_pointer(), stream.get_pointer() + stream.getPosition()),
              expected);
    stream.seekToBegin();
    _DictionaryItem loaded(&stream);
    EXPECT_TRUE(loaded.equals(&item));

    // A value whose count runs past the stream fails and leaves the item as it was.
    BYTE bad[] = {1, 0, 0, 0, 'k', 0xFF, 0xFF, 0xFF, 0x7F, 'v'};
    // The key "k" reads well before the value's count of 0x7FFFFFFF fails with one byte left. Both
    // parts must therefore be read before either is stored, or the item would end as "k=pair".
    _MemoryStream shortStream(bad, sizeof bad);
    _DictionaryItem kept("old", "pair");
    bool threw = false;
    try {
        kept.loadFromStream(&shortStream);
    } catch (LONG code) {
        // The failure is thrown as a LONG of value 0, so the handler has to catch that exact type.
        threw = code == 0;
    }
    EXPECT_TRUE(threw);
    EXPECT_EQ(Text(kept.toString()), "old=pair");
    EXPECT_FALSE(kept.loadFromStream(nullptr));
}

TEST(MutableDictionaryTest, LookupsTakeTheFirstMatch) {
    _MutableDictionary d;
    Fill(d, {"a=1", "b=2", "a=3"});
    EXPECT_EQ(d.getCount(), 3);
    EXPECT_EQ(Text(d.valueOf("a")), "1");
    EXPECT_EQ(d.keyIndex("a"), 0);
    EXPECT_FALSE(d.exists("a", "3")) << "only the first a is tested";
    EXPECT_TRUE(d.exists("a", "1"));
    // A null value asks about the key alone, whereas a null key matches nothing.
    EXPECT_TRUE(d.contains("b", nullptr));
    EXPECT_EQ(Text(d.keyOf("3")), "a");
    // A failed lookup answers the text "-1", which cannot be told from a stored "-1"; keyExists or
    // keyIndex can tell them apart.
    EXPECT_EQ(Text(d.valueOf("z")), "-1");
    EXPECT_EQ(Text(d.keyOf("9")), "-1");
    EXPECT_EQ(d.valueIndex("2"), 1);
    EXPECT_TRUE(d.keyExists("b"));
    EXPECT_FALSE(d.valueExists("4"));
    EXPECT_EQ(d.keyIndex(nullptr), -1);
    EXPECT_FALSE(d.exists(nullptr, "1"));
    EXPECT_EQ(Text(d.getValueForKey("b")), "2");
    EXPECT_EQ(Text(d.getKeyForValue("2")), "b");
    d.setValueForKey("a", "9");
    d.removeKey("a");
    EXPECT_EQ(Text(d.valueOf("a")), "1") << "the value-setting forms change nothing";

    // Without case.
    EXPECT_EQ(Text(d.valueOfNoCase("A")), "1");
    EXPECT_EQ(Text(d.valueOf("A")), "-1");
    _MutableDictionary k;
    k.add("k", "x");
    EXPECT_EQ(Text(k.keyOfNoCase("X")), "k");
    EXPECT_EQ(k.keyIndexNoCase("K"), 0);
    EXPECT_EQ(k.valueIndexNoCase("X"), 0);
    // Case is ignored in the key and in the value alike.
    EXPECT_TRUE(k.existsNoCase("K", "X"));
    EXPECT_FALSE(k.exists("K", "x"));
    EXPECT_TRUE(k.containsNoCase("k", nullptr));
    EXPECT_TRUE(k.keyExistsNoCase("K"));
    EXPECT_TRUE(k.valueExistsNoCase("X"));

    _MutableDictionary empty;
    EXPECT_EQ(empty.keyIndex("a"), -1);
    EXPECT_EQ(empty.getItem(0), nullptr);
    EXPECT_EQ(d.getItem(-1), nullptr);
    EXPECT_EQ(d.getItem(3), nullptr);
    EXPECT_EQ(d[1], d.getItem(1));
}

TEST(MutableDictionaryTest, AddingCopyingAndOwnership) {
    _MutableDictionary d;
    EXPECT_EQ(d.add("a=1"), 0);
    EXPECT_EQ(d.add("b", "2"), 1);
    auto* own = new _DictionaryItem("c", "3");
    // An item passed by pointer becomes the dictionary's own, to be destroyed with it. One passed
    // by reference is copied, which the local object below needs, since it destroys itself.
    EXPECT_EQ(d.add(own), 2);
    EXPECT_EQ(d.getItem(2), own) << "the very object";
    _DictionaryItem outside("d", "4");
    EXPECT_EQ(d.add(outside), 3);
    EXPECT_NE(d.getItem(3), &outside) << "a copy";
    EXPECT_EQ(d.add(static_cast<_DictionaryItem*>(nullptr)), -1);

    _MutableDictionary copy(&d);
    EXPECT_TRUE(copy.equals(&d));
    EXPECT_NE(copy.getItem(0), d.getItem(0));
    // The result is the index of the first item added, not the new count: four were there, so 4.
    EXPECT_EQ(copy.add(&d, true), 4);
    EXPECT_EQ(copy.getCount(), 8);
    EXPECT_EQ(copy.add(static_cast<const _Dictionary*>(nullptr), true), -1);
    // Copies are made although false asks for sharing, because two slots holding one item would
    // destroy it twice.
    EXPECT_EQ(copy.add(&copy, false), 8) << "appended to itself: copies";
    EXPECT_EQ(copy.getCount(), 16);
    // copy replaces the contents and returns the new count. Given itself it must keep its items,
    // and given null it empties the dictionary.
    EXPECT_EQ(copy.copy(&d), 4);
    EXPECT_TRUE(copy.equals(&d));
    EXPECT_EQ(copy.copy(&copy), 4);
    EXPECT_EQ(copy.copy(nullptr), 0);
    EXPECT_EQ(copy.getCount(), 0);

    // Shared items: one owner lets go before it is destroyed.
    {
        _MutableDictionary sharer;
        // Both dictionaries now hold the same four pointers, and each would destroy them at its
        // end.
        EXPECT_EQ(sharer.add(&d, false), 4);
        EXPECT_EQ(sharer.getItem(0), d.getItem(0));
        // Nulls the slots without destroying the items, so that they live on in the first
        // dictionary.
        sharer.removeAll();
        EXPECT_EQ(sharer.getCount(), 4) << "slots emptied, count kept";
        EXPECT_EQ(Text(sharer.toString()), "");
        EXPECT_EQ(sharer.keyIndex("a"), -1);
        EXPECT_FALSE(sharer.sortBy(0)) << "emptied slots are not sorted";
    }
    EXPECT_EQ(Text(d.valueOf("c")), "3");

    // The length is cut at the last slot. Slots 1 to 3 become null while the count stays 4, and
    // the text forms pass over them.
    d.deleteAt(1, 100);
    EXPECT_EQ(d.getCount(), 4);
    EXPECT_EQ(d.getItem(1), nullptr);
    EXPECT_EQ(Text(d.toString()), "a=1\r\n");
    // The new item fills an emptied slot and belongs to the dictionary from here on. Indices run
    // from 0 to 3, so 4 and -1 are refused.
    EXPECT_TRUE(d.setItem(1, new _DictionaryItem("n", "5")));
    EXPECT_FALSE(d.setItem(4, nullptr));
    EXPECT_FALSE(d.setItem(-1, nullptr));
    // A negative start is ignored as a whole. Cutting the range to what lies inside would clear
    // slot 0, yet "a=1" is still in the text below.
    d.removeAt(-1, 2);
    d.deleteAt(7, 1);
    EXPECT_EQ(Text(d.toString()), "a=1\r\nn=5\r\n");
    d.deleteAll();
    EXPECT_EQ(d.getCount(), 0);
}

TEST(MutableDictionaryTest, TextFormsAndEquality) {
    _MutableDictionary d;
    Fill(d, {"a=1", "b=2"});
    EXPECT_EQ(Text(d.toString()), "a=1\r\nb=2\r\n");
    // The first text stands between key and value, the second after each item, the last one
    // included.
    EXPECT_EQ(Text(d.customString(":", ";")), "a:1;b:2;");
    _MutableDictionary empty;
    EXPECT_EQ(Text(empty.toString()), "");
    EXPECT_TRUE(empty.equals(&empty));
    _MutableDictionary other;
    EXPECT_TRUE(empty.equals(&other));

    _MutableDictionary reversed;
    Fill(reversed, {"b=2", "a=1"});
    // Items are compared position by position, so the same pairs in another order are not equal.
    EXPECT_FALSE(d.equals(&reversed));
    _MutableDictionary upper;
    Fill(upper, {"A=1", "B=2"});
    EXPECT_FALSE(d.equals(&upper));
    EXPECT_TRUE(d.equalsNoCase(&upper));
    EXPECT_FALSE(d.equals(nullptr));

    // No stream form: nothing is written or read.
    _MemoryStream stream(16, 0);
    EXPECT_TRUE(d.saveToStream(&stream));
    EXPECT_EQ(stream.getPosition(), 0);
    _MutableDictionary loaded(&stream);
    EXPECT_EQ(loaded.getCount(), 0);
}

// A positive answer puts the first argument ahead of the second, the reverse of the usual qsort
// convention. Returning the plain key comparison therefore sorts downwards.
LONG Descending(_DictionaryItem* a, _DictionaryItem* b) { return a->compare(b, 0); }
LONG Always(_DictionaryItem*, _DictionaryItem*) { return 1; }

TEST(MutableDictionaryTest, Sorting) {
    // Filter 0 sorts by key and filter 1 by value; 2 is refused and leaves the order alone. A
    // single item counts as sorted, an empty dictionary does not, and repeated keys are kept.
    const struct {
        std::vector<const char*> items;
        LONG filter;
        bool sorted;
        const char* text;
    } cases[] = {
        {{"b=2", "a=1", "c=3"}, 1, true, "a=1,b=2,c=3,"},
        {{"b=2", "a=1", "c=3"}, 2, false, "b=2,a=1,c=3,"},
        {{"z=1", "x=3", "y=2", "w=0"}, 0, true, "w=0,x=3,y=2,z=1,"},
        {{"d=", "c=", "b=", "a=", "e=", "a=", "f="}, 0, true, "a=,a=,b=,c=,d=,e=,f=,"},
        {{"only=1"}, 0, true, "only=1,"},
        {{}, 0, false, ""},
    };
    for (const auto& c : cases) {
        _MutableDictionary d;
        for (const char* t : c.items) d.add(t);
        EXPECT_EQ(d.sortBy(c.filter), c.sorted);
        EXPECT_EQ(Text(d.customString("=", ",")), c.text);
    }
    _MutableDictionary d;
    Fill(d, {"b=1", "c=1", "a=1"});
    EXPECT_TRUE(d.sort(Descending));
    EXPECT_EQ(Text(d.customString("=", ",")), "c=1,b=1,a=1,");
    // Without a procedure the order is by key, ascending. The values are equal here, so the key
    // alone can decide.
    EXPECT_TRUE(d.sort(nullptr));
    EXPECT_EQ(Text(d.customString("=", ",")), "a=1,b=1,c=1,");
    EXPECT_TRUE(d.sort(Always)) << "a procedure that contradicts itself still ends";
    EXPECT_EQ(d.getCount(), 3);
    EXPECT_FALSE(_MutableDictionary().sort(nullptr));

    // A long list, reversed and with repeats, sorts by key.
    _MutableDictionary big;
    for (int i = 2000; i > 0; --i) {
        // The base of 100000 keeps each key at six digits, so text order and number order agree.
        // The remainder by 700 makes each key occur two or three times among the 2000.
        std::string key = std::to_string(100000 + i % 700);
        big.add(key.c_str(), "v");
    }
    ASSERT_TRUE(big.sortBy(0));
    for (LONG i = 1; i < big.getCount(); ++i) {
        ASSERT_LE(big.getItem(i - 1)->getKey().compare(big.getItem(i)->getKey()), 0);
    }

    // Exchanges two slots. The check relies on "c" still being at index 2 after the contradictory
    // sort. An index equal to the count of 3 is refused.
    EXPECT_TRUE(d.permute(0, 2));
    EXPECT_EQ(Text(d.getItem(0)->getKey()), "c");
    EXPECT_FALSE(d.permute(-1, 0));
    EXPECT_FALSE(d.permute(0, 3));
}

}  // namespace
