// The wide string: construction, search, pieces, editing, value forms and markup
// tests, and the owning string list.
#include <gtest/gtest.h>

#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "../src/SharedText.h"
#include "Ardavel/Ardavel.h"

namespace {

std::u16string Text(const _WideString& s) {
    return s.getData() ? std::u16string(s.getData(), size_t(s.get_length())) : std::u16string();
}

// Whatever the source, a constructed string holds exactly its units and one terminating zero. The
// size is in bytes: "ababab" has 6 units, so 2 * (6 + 1) = 14. Null pointers and counts of zero or
// less give empty text that still has a buffer of 2 bytes.
TEST(WideStringTest, ConstructionGivesExactBuffers) {
    struct Case {
        _WideString made;
        std::u16string text;
    };
    // The casts choose the constructor. A plain int gives decimal text, a DWORD gives "#" and
    // eight hex digits, and a bare nullptr would be ambiguous between the narrow and wide pointer
    // forms. A float is written with six decimals.
    Case cases[] = {
        {_WideString(), u""},
        {_WideString(u"ab", 3), u"ababab"},
        {_WideString(u"ab", 0), u""},
        {_WideString(u"ab", -1), u""},
        {_WideString(static_cast<const WCHAR*>(nullptr), 2), u""},
        {_WideString(u'x', 3), u"xxx"},
        {_WideString(u'x', 0), u""},
        {_WideString("caf\xe9"), u"caf\u00e9"},
        {_WideString(static_cast<const char*>(nullptr)), u""},
        {_WideString(static_cast<const WCHAR*>(nullptr)), u""},
        {_WideString(u"\u20acuro"), u"\u20acuro"},
        {_WideString(-42), u"-42"},
        {_WideString(DWORD(42)), u"#0000002a"},
        {_WideString(true), u"true"},
        {_WideString(false), u"false"},
        {_WideString(2.5f), u"2.500000"},
        {_WideString::createStr(u"made"), u"made"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Text(c.made), c.text);
        ASSERT_NE(c.made.getData(), nullptr);
        EXPECT_EQ(c.made.get_size(), int(2 * (c.text.size() + 1)));
        EXPECT_EQ(c.made.getData()[c.made.get_length()], 0);
    }
}

// After empty() the string has no buffer at all, which differs from a default string with its lone
// terminator. getData is null and the size is 0, so each operation below has to cope with a
// missing buffer and act as on empty text.
TEST(WideStringTest, EmptyReleasesTheBufferAndReadsAsEmptyText) {
    _WideString s(u"abc");
    s.empty();
    EXPECT_EQ(s.getData(), nullptr);
    EXPECT_EQ(s.get_size(), 0);
    EXPECT_TRUE(s.isEmpty());
    EXPECT_EQ(s.compare(u""), 0);
    EXPECT_EQ(s.find(u'a'), -1);
    EXPECT_EQ(s.remove(u'a'), 0);
    EXPECT_EQ(Text(s.mid(0, 2)), u"");
    // There are no units to change here; the call only has to return without touching the null
    // buffer.
    s.makeUpper();
    _WideString other(u"x");
    other.add(s);
    EXPECT_EQ(Text(other), u"x") << "a string without buffer adds nothing";
    s.add(other);
    EXPECT_EQ(Text(s), u"x") << "adding to a string without buffer copies";
}

TEST(WideStringTest, AssignmentAndAppendingIncludingItself) {
    _WideString s(u"abc");
    // The reference makes the assignment go through the copy operator with the same object on both
    // sides.
    const _WideString& self = s;
    s = self;  // self-assignment
    EXPECT_EQ(Text(s), u"abc");
    // The source pointer lies in the string's own buffer, so the text must be copied before that
    // buffer is released.
    s = s.getData();
    EXPECT_EQ(Text(s), u"abc");
    // Here too the source is the buffer about to be replaced: the length to append is the one
    // before the call, 3, giving 6 units.
    s.add(s);
    EXPECT_EQ(Text(s), u"abcabc");
    // The operand type decides the form, as with the constructors. Step by step the text becomes
    // "z", "zy", "zy--", then takes "8bit", the DWORD 255 as "#000000ff", "true" and "0.500000".
    s = u'z';
    s += u'y';
    s.add(u'-', 2);
    s += "8bit";
    s += DWORD(255);
    s += true;
    s += 0.5f;
    EXPECT_EQ(Text(s), u"zy--8bit#000000fftrue0.500000");
    s = 7;
    EXPECT_EQ(Text(s), u"7");
    s = DWORD(7);
    EXPECT_EQ(Text(s), u"#00000007");
    s = false;
    EXPECT_EQ(Text(s), u"false");
    s = "narrow";
    EXPECT_EQ(Text(s), u"narrow");
    s = 1.25f;
    EXPECT_EQ(Text(s), u"1.250000");
}

// The buffer address is noted before the first move and followed through move construction and
// move assignment. An equal address proves that no copy was made. A moved-from string stays
// usable: it reads as empty and can be appended to or assigned again.
TEST(WideStringTest, MovesTakeTheBufferAndLeaveAUsableString) {
    struct Case {
        _WideString source;
        std::u16string text;
        bool hadBuffer;
    };
    Case cases[] = {
        {_WideString(u"abc"), u"abc", true},
        {_WideString(), u"", true},
        {_WideString(), u"", false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        // The third row is built like the second and loses its buffer only here, so the moves are
        // also run with a null pointer.
        if (!c.hadBuffer) c.source.empty();
        const WCHAR* buffer = c.source.getData();
        _WideString moved(std::move(c.source));
        EXPECT_EQ(moved.getData(), buffer) << "the buffer is taken, not copied";
        EXPECT_EQ(Text(moved), c.text);
        // The moved-from string reads as the empty text and takes new text.
        EXPECT_EQ(c.source.get_length(), 0);
        // A source that had a buffer gets or keeps one of its own after the move; one that had
        // none still has none.
        EXPECT_EQ(c.source.getData() != nullptr, c.hadBuffer);
        EXPECT_EQ(c.source.compare(u""), 0);
        c.source += u"again";
        EXPECT_EQ(Text(c.source), u"again");

        // The target already holds a text, so the move assignment must give up "old" before it
        // takes the other buffer.
        _WideString target(u"old");
        target = std::move(moved);
        EXPECT_EQ(target.getData(), buffer);
        EXPECT_EQ(Text(target), c.text);
        EXPECT_EQ(Text(moved), u"");
        moved = u"reused";
        EXPECT_EQ(Text(moved), u"reused");
    }
    _WideString self(u"self");
    // The alias makes source and target the same object. Releasing the target first would destroy
    // the text that is to be moved.
    _WideString& alias = self;
    self = std::move(alias);
    EXPECT_EQ(Text(self), u"self") << "a move onto itself keeps the text";
}

// prepare sets the length from the count and hands out the units for writing. Three units and the
// terminator take 2 * (3 + 1) = 8 bytes. The zero written in the middle does not shorten the
// string, because the length is not found by scanning.
TEST(WideStringTest, PrepareGivesAnExactBufferToWriteInPlace) {
    _WideString s(u"previous");
    WCHAR* units = s.prepare(3);
    ASSERT_NE(units, nullptr);
    units[0] = u'a', units[1] = 0, units[2] = u'c';
    EXPECT_EQ(s.get_length(), 3);
    EXPECT_EQ(s.get_size(), 8);
    EXPECT_EQ(s.getData()[3], 0) << "terminated";
    EXPECT_EQ(s.getAt(2), u'c') << "zero units inside are kept";
    // A count of zero or less is no failure: the caller gets a valid pointer to an empty text.
    for (int count : {0, -1}) {
        ASSERT_NE(s.prepare(count), nullptr);
        EXPECT_EQ(Text(s), u"");
    }
    // The byte size is an int, and 2 * (0x7FFFFFFF + 1) = 4294967296 does not fit. The request is
    // refused with null before the old text is given up, so a caller has to test the pointer
    // before writing.
    EXPECT_EQ(s.prepare(0x7FFFFFFF), nullptr) << "more than a buffer can describe";
    EXPECT_EQ(Text(s), u"") << "unchanged";
}

// Strings may share one buffer as long as nobody writes. Every kind of edit, in place, appending,
// assigning or emptying, is run on one holder while the others watch for a change, because a write
// into the common buffer would show up in all of them.
TEST(WideStringTest, SharedBuffersAreCopiedBeforeAnyWriteInPlace) {
    using Edit = void (*)(_WideString&);
    // Lambdas without captures convert to plain function pointers, so one table holds them all. A
    // new editing method that writes into the buffer needs a row here to be covered.
    const Edit edits[] = {
        [](_WideString& s) { s.setAt(0, u'X'); },   [](_WideString& s) { s.replace(u'a', u'X'); },
        [](_WideString& s) { s.replaceAll(u'X'); }, [](_WideString& s) { s.makeUpper(); },
        [](_WideString& s) { s.makeLower(); },      [](_WideString& s) { s.makeReverse(); },
        [](_WideString& s) { s.bigEndian(); },      [](_WideString& s) { s += u"more"; },
        [](_WideString& s) { s = u"other"; },       [](_WideString& s) { s.empty(); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        SCOPED_TRACE(i);
        // The first holder is on the heap so that it can be destroyed while the others are still
        // in use.
        auto first = std::make_unique<_WideString>(u"aBc");
        _WideString second = ardavel::SharedText::share(*first);
        _WideString third = ardavel::SharedText::share(second);
        EXPECT_EQ(second.getData(), first->getData()) << "one buffer";
        EXPECT_EQ(second.get_size(), first->get_size());
        // The edit goes to the middle holder of three. Both the string it was shared from and the
        // one shared from it must keep "aBc".
        edits[i](second);
        EXPECT_EQ(Text(*first), u"aBc");
        EXPECT_EQ(Text(third), u"aBc");
        // The holders go in any order; the last releases the buffer.
        first.reset();
        EXPECT_EQ(Text(third), u"aBc");
        // Of the three holders only the third still uses the buffer by now, and the move must
        // carry the text over intact.
        _WideString moved(std::move(third));
        EXPECT_EQ(Text(moved), u"aBc");

        // A string that reads units it does not hold: copies and shares get buffers of
        // their own, a write copies the units first, and nothing releases them.
        std::u16string held = u"aBc";
        _WideString borrowed;
        // The borrowed string points straight at the units of held, which must therefore outlive
        // it. It does, since locals are destroyed in reverse order. The size 8 again counts the
        // terminator, which std::u16string provides behind its 3 units.
        ardavel::SharedText::borrow(borrowed, held.data(), 3);
        EXPECT_EQ(borrowed.getData(), held.data());
        EXPECT_EQ(borrowed.get_size(), 8);
        // Both are taken before the edit. Sharing a borrowed string has to copy, or the new string
        // would depend on the lifetime of units that belong to someone else.
        const _WideString copied(borrowed), sharedCopy = ardavel::SharedText::share(borrowed);
        EXPECT_NE(copied.getData(), held.data());
        EXPECT_NE(sharedCopy.getData(), held.data());
        // Writing here must not reach held: the string first moves to a buffer of its own, or
        // drops the borrowed units without releasing them.
        edits[i](borrowed);
        EXPECT_EQ(held, u"aBc");
        EXPECT_EQ(Text(copied), u"aBc");
        EXPECT_EQ(Text(sharedCopy), u"aBc");
    }
    // Nothing to share: a copy of the empty text.
    _WideString none;
    // With no buffer left to hold in common, share must still give a valid empty string.
    none.empty();
    EXPECT_EQ(ardavel::SharedText::share(none).get_length(), 0);
    EXPECT_EQ(Text(ardavel::SharedText::share(_WideString())), u"");
}

// The units of "abcb" are a0 b1 c2 b3, so 4 is the length. A search may start there but finds only
// the empty text, at 4 itself; a start of 5 finds nothing. A negative start fails and is not moved
// up to 0. findOneOf answers the first position of any unit in the set, so "xc" gives 2.
TEST(WideStringTest, SearchTable) {
    const _WideString s(u"abcb");
    struct Case {
        int got;
        int expected;
    };
    const Case cases[] = {
        {s.find(u"b", 2), 3},
        {s.find(u'a', 4), -1},
        {s.find(u"", 4), 4},
        {s.find(u"", 5), -1},
        {s.find(u'b'), 1},
        {s.find(u'b', 2), 3},
        {s.find(u'c', -1), -1},
        {s.find(u"cb"), 2},
        {s.find(u"cbx"), -1},
        {s.find(u"b", -3), -1},
        {s.find(static_cast<const WCHAR*>(nullptr)), -1},
        {s.findOneOf(u"xc"), 2},
        {s.findOneOf(u"xyz"), -1},
        {s.reverseFind(u'b'), 3},
        {s.reverseFind(u'z'), -1},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(cases[i].got, cases[i].expected) << "case " << i;
}

// extract takes the first and the last index, both included: 2 to 4 in "abcdef" is "cde". mid
// takes a start and a count. Counts and last indexes beyond the text are cut to its end, but a
// negative start gives an empty piece and is not cut to 0: mid(-1, 3) is not "ab".
TEST(WideStringTest, PiecesStayInsideTheText) {
    const _WideString s(u"abcdef");
    struct Case {
        _WideString piece;
        std::u16string expected;
    };
    Case cases[] = {
        {s.extract(2, 4), u"cde"},   {s.extract(3, 2), u""},    {s.mid(6, 1), u""},
        {s.right(2), u"ef"},         {s.mid(2), u"cdef"},       {s.left(3), u"abc"},
        {s.mid(-1, 3), u""},         {s.mid(4, 100), u"ef"},    {s.mid(1, -2), u""},
        {s.left(100), u"abcdef"},    {s.right(100), u"abcdef"}, {s.right(-1), u""},
        {s.extract(4, 1000), u"ef"},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i)
        EXPECT_EQ(Text(cases[i].piece), cases[i].expected) << "case " << i;
}

// Index 2 is where the terminator of "ab" stands. Reading it gives 0 like any index outside, and
// writing there must be ignored, as it would leave the buffer without its end. lastChar of an
// empty text falls under the same rule.
TEST(WideStringTest, SingleUnitsOutsideTheTextReadZeroAndWriteNothing) {
    _WideString s(u"ab");
    EXPECT_EQ(s.firstChar(), u'a');
    EXPECT_EQ(s.lastChar(), u'b');
    EXPECT_EQ(s[1], u'b');
    EXPECT_EQ(s.getAt(2), 0);
    EXPECT_EQ(s.getChar(-1), 0);
    s.setAt(2, u'x');
    s.setAt(-1, u'x');
    s.setAt(0, u'A');
    EXPECT_EQ(Text(s), u"Ab");
    EXPECT_EQ(_WideString().lastChar(), 0);
}

// The meaning of the result depends on the method: remove and replace answer how many places
// changed, insert and deleteArray the length afterwards, also when nothing changed.
TEST(WideStringTest, EditingTable) {
    struct Case {
        const char16_t* start;
        int (*edit)(_WideString&);
        int result;
        const char16_t* after;
    };
    // Replacing goes on behind the text just put in. So "aaaa" with "aa" to "a" makes two changes
    // and stays "aa", and "a" to "aa" ends instead of matching its own output. Insert positions
    // are moved into the text: 99 appends and -5 puts in front. Inserting the string's own data at
    // 1 gives "a" + "abc" + "bc", which works only if the source is read before the buffer goes.
    const Case cases[] = {
        {u"hello", [](_WideString& s) { return s.remove(u'l'); }, 2, u"heo"},
        {u"aaaa", [](_WideString& s) { return s.replace(u"aa", u"a"); }, 2, u"aa"},
        {u"aa", [](_WideString& s) { return s.replace(u"a", u"aa"); }, 2, u"aaaa"},
        {u"abc", [](_WideString& s) { return s.replace(u"", u"x"); }, 0, u"abc"},
        {u"abc", [](_WideString& s) { return s.replace(nullptr, u"x"); }, 0, u"abc"},
        {u"a-b-c", [](_WideString& s) { return s.replace(u"-", nullptr); }, 2, u"abc"},
        {u"a-b-c", [](_WideString& s) { return s.remove(u"-b"); }, 1, u"a-c"},
        {u"banana", [](_WideString& s) { return s.replace(u'a', u'o'); }, 3, u"bonono"},
        {u"abc", [](_WideString& s) { return s.replaceAll(u'z'); }, 3, u"zzz"},
        {u"abc", [](_WideString& s) { return s.insert(1, u'X'); }, 4, u"aXbc"},
        {u"abc", [](_WideString& s) { return s.insert(3, u"XY"); }, 5, u"abcXY"},
        {u"abc", [](_WideString& s) { return s.insert(99, u"X"); }, 4, u"abcX"},
        {u"abc", [](_WideString& s) { return s.insert(-5, u"X"); }, 4, u"Xabc"},
        {u"abc", [](_WideString& s) { return s.insert(1, s.getData()); }, 6, u"aabcbc"},
        {u"abcdef", [](_WideString& s) { return s.deleteArray(1, 2); }, 4, u"adef"},
        {u"abcdef", [](_WideString& s) { return s.deleteArray(4, 99); }, 4, u"abcd"},
        {u"abcdef", [](_WideString& s) { return s.deleteArray(9, 1); }, 6, u"abcdef"},
        {u"abcdef", [](_WideString& s) { return s.deleteArray(2, -1); }, 6, u"abcdef"},
    };
    for (const Case& c : cases) {
        _WideString s(c.start);
        EXPECT_EQ(c.edit(s), c.result) << std::string(c.start, c.start + 1);
        EXPECT_EQ(Text(s), c.after);
    }
}

// Case changes work unit for unit, so the length stays the same. The sharp s has no single capital
// unit and is left alone, while the accented letters do change.
TEST(WideStringTest, CaseReverseAndByteOrder) {
    _WideString s(u"Stra\u00dfe \u00c9t\u00e9");
    s.makeUpper();
    EXPECT_EQ(Text(s), u"STRA\u00dfE \u00c9T\u00c9");
    s.makeLower();
    EXPECT_EQ(Text(s), u"stra\u00dfe \u00e9t\u00e9");
    _WideString r(u"abc");
    r.makeReverse();
    EXPECT_EQ(Text(r), u"cba");
    // The two bytes of each unit change places: "c" is 0x0063 and becomes 0x6300.
    r.bigEndian();
    EXPECT_EQ(r[0], 0x6300);
}

// The order is that of the unit values: "a" is 0x61 and comes before 0xE0. compareNoCase folds the
// case first but keeps accents, so a capital E with acute is still greater than "E". For compare,
// a null pointer counts as less than "abc".
TEST(WideStringTest, Comparisons) {
    _WideString s(u"abc");
    EXPECT_EQ(s.compare(u"abc"), 0);
    EXPECT_LT(s.compare(u"abd"), 0);
    EXPECT_GT(s.compare(u"ab"), 0);
    EXPECT_LT(s.compare(u"\u00e0"), 0) << "unit by unit, not by locale";
    EXPECT_EQ(s.compare("abc"), 0);
    EXPECT_EQ(s.compareStr(_WideString(u"abc")), 0);
    EXPECT_EQ(s.compareNoCase(u"ABC"), 0);
    EXPECT_EQ(_WideString(u"\u00c9T\u00c9").compareNoCase(u"\u00e9t\u00e9"), 0);
    EXPECT_EQ(s.compareNoCase(u"ABD"), -1) << "only the sign";
    EXPECT_EQ(_WideString(u"\u00c9").compareNoCase(u"E"), 1) << "folded, then unit by unit";
    EXPECT_GT(s.compare(static_cast<const WCHAR*>(nullptr)), 0);
}

// Each reader wants the whole text in its own form and otherwise gives 0 or false, so 0 may mean
// either a zero or a text that was refused. Signs and exponents are refused. A long word needs "#"
// or "0x" and eight hex digits, which is why "#002a" gives 0. 4294967296 is 2 to the power of 32:
// too big for an int, it stops at 2147483647, while the double holds it exactly.
TEST(WideStringTest, ValueFormsReadBack) {
    struct Case {
        const char16_t* text;
        int integer;
        double number;
        DWORD longWord;
        bool truth;
    };
    const Case cases[] = {
        {u"123", 123, 123.0, 0, false},
        {u"-5", 0, 0.0, 0, false},
        {u"12a", 0, 0.0, 0, false},
        {u"2.5", 0, 2.5, 0, false},
        {u"1e3", 0, 0.0, 0, false},
        {u"#0000002a", 0, 0.0, 42, false},
        {u"0X0000FFFF", 0, 0.0, 65535, false},
        {u"0x0000ffff", 0, 0.0, 65535, false},
        {u"#002a", 0, 0.0, 0, false},
        {u"#0000002g", 0, 0.0, 0, false},
        {u"TRUE", 0, 0.0, 0, true},
        {u"true", 0, 0.0, 0, true},
        {u"yes", 0, 0.0, 0, false},
        {u"", 0, 0.0, 0, false},
        {u"4294967296", 2147483647, 4294967296.0, 0, false},
    };
    for (const Case& c : cases) {
        _WideString s(c.text);
        std::string name(c.text, c.text + std::char_traits<char16_t>::length(c.text));
        EXPECT_EQ(s.toInteger(), c.integer) << name;
        EXPECT_DOUBLE_EQ(s.toDouble(), c.number) << name;
        EXPECT_FLOAT_EQ(s.toFloat(), float(c.number)) << name;
        EXPECT_EQ(s.toLongWord(), c.longWord) << name;
        EXPECT_EQ(s.toBoolean(), c.truth) << name;
    }
    // The DWORD and bool constructors write exactly the forms that these readers accept, so such
    // values survive the way through text.
    EXPECT_EQ(_WideString(DWORD(42)).toLongWord(), 42u);
    EXPECT_TRUE(_WideString(true).toBoolean());
}

// The tests allow digits, with a point for floating and a to f in either case for hex. They
// overlap: "0123" passes all three, so passing one does not tell which kind was meant. An empty
// text and a sign pass none.
TEST(WideStringTest, NumberTests) {
    struct Case {
        const char16_t* text;
        bool decimal, floating, hex;
    };
    const Case cases[] = {
        {u"0123", true, true, true}, {u"1.5", false, true, false}, {u"aF09", false, false, true},
        {u"", false, false, false},  {u"-1", false, false, false}, {u"g", false, false, false},
    };
    for (const Case& c : cases) {
        _WideString s(c.text);
        EXPECT_EQ(s.isDecimalNumber(), c.decimal);
        EXPECT_EQ(s.isFloatNumber(), c.floating);
        EXPECT_EQ(s.isHexNumber(), c.hex);
    }
}

// The tests look at how a text opens and closes, not at whether the name inside is valid, so "<>"
// counts as a tag. The opening and closing marks may not share units: "<!---->" has 4 + 3 = 7
// units and is a comment, "<!--->" with 6 is not, and "<?>" would use its question mark twice.
TEST(WideStringTest, MarkupTests) {
    enum Test { TAG, EMPTY, ANY, END, COMMENT, PI, CDATA, DOCTYPE };
    struct Case {
        const char16_t* text;
        Test test;
        bool expected;
    };
    const Case cases[] = {
        {u"<a>", TAG, true},
        {u">", TAG, false},
        {u"<>", TAG, true},
        {u"</a>", END, true},
        {u"</", END, false},
        {u"<a>", END, false},
        {u"<a/>", EMPTY, true},
        {u"</>", EMPTY, true},
        {u"/>", EMPTY, false},
        {u"<a>", ANY, true},
        {u"<!---->", COMMENT, true},
        {u"<!--->", COMMENT, false},
        {u"<!-- x -->", COMMENT, true},
        {u"<?x?>", PI, true},
        {u"<?"
         u"?>",
         PI, true},
        {u"<?>", PI, false},
        {u"<![CDATA[x]]>", CDATA, true},
        {u"<![CDATA[]]>", CDATA, true},
        {u"<![CDATA[]>", CDATA, false},
        {u"<![cdata[x]]>", CDATA, false},
        {u"<!DOCTYPE a [x]>", DOCTYPE, true},
        {u"<!DOCTYPE html>", DOCTYPE, false},
    };
    for (const Case& c : cases) {
        _WideString s(c.text);
        bool got = false;
        // One string class answers all the kinds, so the row's enum value selects the question.
        // isDOMElement covers three of them through its status argument.
        switch (c.test) {
            case TAG:
                got = s.isDOMTag();
                break;
            case EMPTY:
                got = s.isDOMElement(_WideString::TAG_STATUS_EMPTY);
                break;
            case ANY:
                got = s.isDOMElement(_WideString::TAG_STATUS_BEGINNING);
                break;
            case END:
                got = s.isDOMElement(_WideString::TAG_STATUS_ENDING);
                break;
            case COMMENT:
                got = s.isDOMComment();
                break;
            case PI:
                got = s.isDOMProcessingInstruction();
                break;
            case CDATA:
                got = s.isDOMCDATASection();
                break;
            case DOCTYPE:
                got = s.isDOMDocumentType();
                break;
        }
        EXPECT_EQ(got, c.expected)
            << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    }
    _WideString any(u"x");
    EXPECT_TRUE(any.isDOMText() && any.isDOMAttribute() && any.isDOMEntityReference());
}

// By the Windows rules for wide formats, %s takes wide text and %S narrow text, the reverse of
// what a narrow printf would suggest. %5.2f pads 2.50 to five places, hence the two blanks. The
// arguments are not converted to fit the format, so each must already have the matching type.
TEST(WideStringTest, FormatFollowsTheWindowsRulesAndStopsAtItsBuffer) {
    _WideString s;
    s.format(u"%s=%d %S %5.2f %x", u"n", -3, "narrow", 2.5, 255u);
    EXPECT_EQ(Text(s), u"n=-3 narrow  2.50 ff");
    std::u16string big(40000, u'q');
    // 40000 units are more than the format buffer holds. The result is cut, and one unit of the
    // buffer goes to the terminator, which makes formatBufferUnits - 1.
    s.format(u"%s", big.c_str());
    EXPECT_EQ(s.get_length(), _WideString::formatBufferUnits - 1);
    s.format(nullptr);
    EXPECT_EQ(Text(s), u"");
}

TEST(WideStringTest, ConversionsToTheOtherWidth) {
    _WideString s(u"caf\u00e9\u4e2d");
    _DataString d = s.toDataString();
    EXPECT_EQ(d.get_length(), 5);
    // Only four of the five bytes are compared. The Chinese character has no place in the narrow
    // code page and turns into one substitute byte, whose value is left open here.
    EXPECT_EQ(std::string(d.getData(), 4), "caf\xe9");
    EXPECT_EQ(Text(s.toUniString()), Text(s));
    EXPECT_EQ(Text(_DataString("caf\xe9").toWideString()), u"caf\u00e9");
    // Long texts convert whole.
    const std::string narrow(300, '\xe9');
    const _WideString wide(narrow.c_str());
    EXPECT_EQ(Text(wide), std::u16string(300, u'\u00e9'));
    EXPECT_EQ(wide.compare(narrow.c_str()), 0);
    // getData points into a temporary string, which lives to the end of this full expression. The
    // std::string has made its copy by then.
    EXPECT_EQ(std::string(wide.toDataString().getData()), narrow);
}

// Adding answers the index of the new string, and a refused null answers 0xFFFFFFFF, the same
// value a failed search gives. Outside the list, reading gives empty text and setting does
// nothing, so setString cannot make the list longer. Searching ignores case: "TWO" finds "two" at
// 1.
TEST(WideStringArrayTest, OwnsItsStringsAndAnswersOutsideTheList) {
    _WideStringArray list;
    EXPECT_EQ(list.addString(u"One"), 0u);
    EXPECT_EQ(list.addString(u"two"), 1u);
    EXPECT_EQ(list.addString(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(list.get_count(), 2u);
    EXPECT_EQ(Text(list.getString(1)), u"two");
    EXPECT_EQ(Text(list.getString(2)), u"");
    list.setString(0, u"uno");
    list.setString(5, u"nowhere");
    EXPECT_EQ(Text(list.getString(0)), u"uno");
    EXPECT_EQ(list.findString(u"TWO"), 1u);
    EXPECT_EQ(list.findString(u"three"), 0xFFFFFFFFu);
    // After the deletion index 0 reads as empty; "two" does not move down to it. Indexes held by a
    // caller are therefore not shifted by this call.
    list.deleteAt(0, 1);
    EXPECT_EQ(Text(list.getString(0)), u"") << "a deleted string is not reachable";
    list.deleteAll();
    EXPECT_EQ(list.get_count(), 0u);
    // deleteAll starts the numbering again, so the next string added is found at index 0.
    list.addString(u"again");
    EXPECT_EQ(list.findString(u"AGAIN"), 0u);
}

// The text given to the constructor is not kept. The length is 0 and the conversion to a pointer
// gives null, even after an append, so code that needs terminated text cannot be fed from this
// type. GetAt gives a fixed answer for an index that is past the end.
TEST(StringShellTest, HoldsNothing) {
    _String s(u"text");
    EXPECT_EQ(s.GetLength(), 0);
    EXPECT_EQ(s.GetAt(3), u'A');
    EXPECT_EQ(s.Find(u'x'), 0);
    EXPECT_TRUE(s.IsEmpty());
    EXPECT_EQ(static_cast<const WCHAR*>(s), nullptr);
    s += u"more";
    EXPECT_TRUE(s.Mid(1).IsEmpty());
    _StringParser parser;
    EXPECT_TRUE(parser.get_string().isEmpty());
}

}  // namespace
