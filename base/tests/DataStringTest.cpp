// The 8-bit string: its own construction and comparison rules, the shared
// operations on 8-bit text, value forms and its stream form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ardavel/Ardavel.h"

namespace {

// Copies by length rather than up to a zero byte. A missing buffer and an empty text both come out
// as "", so tests that must tell them apart look at getData().
std::string Text(const _DataString& s) {
    return s.getData() ? std::string(s.getData(), size_t(s.get_length())) : std::string();
}

// A stream over a growing byte vector, or one that takes only a few bytes.
class ByteStream : public _Stream {
public:
    // The room is a total over all writes, not a limit for each one.
    explicit ByteStream(size_t room = SIZE_MAX) : room_(room) {}
    DWORD read(void*, DWORD) override { return 0; }
    DWORD write(const void* buffer, DWORD count) override {
        // The inner min keeps the subtraction from wrapping below zero. With room for 5 and 4
        // bytes stored, a write of 3 takes 1 and reports 1, which the caller sees as a short
        // write.
        size_t n = std::min<size_t>(count, room_ - std::min(room_, bytes.size()));
        bytes.insert(bytes.end(), static_cast<const BYTE*>(buffer),
                     static_cast<const BYTE*>(buffer) + n);
        return DWORD(n);
    }
    LONG seek(LONG, DWORD) override { return LONG(bytes.size()); }
    std::vector<BYTE> bytes;

private:
    size_t room_;
};

TEST(DataStringTest, BufferOrNoneAsTheClassRulesSay) {
    _DataString none;
    EXPECT_EQ(none.getData(), nullptr);
    // The cast selects the constructor that takes a text.
    _DataString fromNull(static_cast<const char*>(nullptr));
    EXPECT_EQ(fromNull.getData(), nullptr);
    _DataString copy(none);
    ASSERT_NE(copy.getData(), nullptr) << "a copy always has a buffer";
    EXPECT_EQ(Text(copy), "");
    _DataString s("abc");
    s = static_cast<const char*>(nullptr);
    EXPECT_EQ(s.getData(), nullptr);
    // A string without a buffer behaves as an empty one in comparing, searching, cutting and
    // changing case, and an append gives it a buffer.
    EXPECT_EQ(none.compare(""), 0);
    EXPECT_EQ(none.find('a'), -1);
    EXPECT_EQ(Text(none.mid(0, 3)), "");
    none.makeUpper();
    none += "x";
    EXPECT_EQ(Text(none), "x");
}

TEST(DataStringTest, ValueFormsAndAppending) {
    struct Case {
        _DataString made;
        const char* text;
    };
    Case cases[] = {
        {_DataString('-', 3), "---"},
        {_DataString('-', -1), ""},
        {_DataString(DWORD(0xABCDEF)), "#00abcdef"},
        {_DataString(true), "true"},
        {_DataString(0.25f), "0.250000"},
        {_DataString::createStr("made"), "made"},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.made), c.text);

    _DataString s("n");
    // The argument's type chooses the form: a LONG is written in decimal, a DWORD as # and eight
    // hex digits. The casts therefore decide the text.
    s.add(LONG(-7)).add(DWORD(1)).add(false).add(1.5f).add('!', 2);
    // The source is the string being grown, so its 27 characters must survive any move of the
    // buffer; the result has 54.
    s += s;
    EXPECT_EQ(Text(s), "n-7#00000001false1.500000!!n-7#00000001false1.500000!!");
    const _DataString& self = s;
    s = self;  // self-assignment
    EXPECT_EQ(s.get_length(), 54);
    // The source lies inside the string's own buffer, so it has to be copied before that buffer is
    // released or overwritten.
    s = s.getData() + 1;
    EXPECT_EQ(s.get_length(), 53);
    s = 'q';
    EXPECT_EQ(Text(s), "q");
}

TEST(DataStringTest, CompareIsByteWiseWithSignOnly) {
    _DataString s("abc");
    EXPECT_EQ(s.compare("abc"), 0);
    EXPECT_EQ(s.compare("abd"), -1);
    EXPECT_EQ(s.compare("ab"), 1);
    // As a signed char 0xE9 would be negative and sort before 'c' (0x63); as a byte it is 233 and
    // sorts after 99.
    EXPECT_EQ(s.compare("ab\xe9"), -1) << "bytes are unsigned";
    EXPECT_EQ(s.compare(_DataString("abc")), 0);
    EXPECT_EQ(s.compareNoCase("ABC"), 0);
    EXPECT_NE(s.compareNoCase("abd"), 0);
}

TEST(DataStringTest, SearchPiecesAndEditing) {
    const _DataString s("abcb");
    EXPECT_EQ(s.find("b", 2), 3);
    EXPECT_EQ(s.find('a', 4), -1);
    // An empty text is found at the start position itself, up to and including the length 4, but
    // not beyond it.
    EXPECT_EQ(s.find("", 4), 4);
    EXPECT_EQ(s.find("", 5), -1);
    EXPECT_EQ(s.findOneOf("xc"), 2);
    EXPECT_EQ(s.reverseFind('b'), 3);
    EXPECT_EQ(s.getAt(9), 0);

    const _DataString t("abcdef");
    // extract takes the first and last index, both included, while mid takes a start and a length
    // that is cut at the end of the text.
    EXPECT_EQ(Text(t.extract(2, 4)), "cde");
    EXPECT_EQ(Text(t.extract(3, 2)), "");
    EXPECT_EQ(Text(t.mid(6, 1)), "");
    EXPECT_EQ(Text(t.right(2)), "ef");
    EXPECT_EQ(Text(t.mid(3, 50)), "def");

    _DataString e("aaaa");
    // Matches are taken left to right without overlap, and replaced text is not searched again.
    // That is why "a" to "aa" ends after two replacements.
    EXPECT_EQ(e.replace("aa", "a"), 2);
    EXPECT_EQ(Text(e), "aa");
    EXPECT_EQ(e.replace("a", "aa"), 2);
    EXPECT_EQ(Text(e), "aaaa");
    // An empty pattern counts as no match; it would otherwise match at every position.
    EXPECT_EQ(e.replace("", "b"), 0);
    _DataString h("hello");
    // remove returns how many characters it took out, whereas insert and deleteArray return the
    // new length: "heo" becomes "hXYeo" (5), then "Yeo" (3).
    EXPECT_EQ(h.remove('l'), 2);
    EXPECT_EQ(Text(h), "heo");
    EXPECT_EQ(h.insert(1, "XY"), 5);
    EXPECT_EQ(h.deleteArray(0, 2), 3);
    EXPECT_EQ(Text(h), "Yeo");
    // An index past the end appends.
    EXPECT_EQ(h.insert(50, '!'), 4);
    h.makeUpper();
    EXPECT_EQ(Text(h), "YEO!");
    h.makeReverse();
    EXPECT_EQ(Text(h), "!OEY");
    h.makeLower();
    EXPECT_EQ(Text(h), "!oey");
}

TEST(DataStringTest, ConversionsReadTheSameForms) {
    struct Case {
        const char* text;
        LONG integer;
        double number;
        DWORD longWord;
        bool truth;
    };
    // A text that does not fit a conversion's form gives 0 or false instead of a partial reading:
    // "2.5" as an integer is 0, not 2. Signs and exponents are not accepted, hex needs its prefix
    // and eight digits, "true" is read without case, and an integer too large stops at 2147483647.
    const Case cases[] = {
        {"123", 123, 123.0, 0, false},    {"-5", 0, 0.0, 0, false},
        {"2.5", 0, 2.5, 0, false},        {"1e3", 0, 0.0, 0, false},
        {"#0000002a", 0, 0.0, 42, false}, {"0X0000FFFF", 0, 0.0, 65535, false},
        {"#002a", 0, 0.0, 0, false},      {"TRUE", 0, 0.0, 0, true},
        {"yes", 0, 0.0, 0, false},        {"99999999999", 2147483647, 99999999999.0, 0, false},
    };
    for (const Case& c : cases) {
        _DataString s(c.text);
        EXPECT_EQ(static_cast<LONG>(s), c.integer) << c.text;
        EXPECT_DOUBLE_EQ(static_cast<double>(s), c.number) << c.text;
        EXPECT_FLOAT_EQ(static_cast<float>(s), float(c.number)) << c.text;
        EXPECT_EQ(static_cast<DWORD>(s), c.longWord) << c.text;
        EXPECT_EQ(static_cast<bool>(s), c.truth) << c.text;
    }
}

TEST(DataStringTest, FormatStopsAtItsBuffer) {
    _DataString s;
    s.format("%s-%04d-%hs", "a", 7, "b");
    EXPECT_EQ(Text(s), "a-0007-b");
    std::string big(40000, 'q');
    // A longer result is cut rather than refused, to one character less than the buffer's size.
    s.format("%s", big.c_str());
    EXPECT_EQ(s.get_length(), _DataString::formatBufferBytes - 1);
}

TEST(DataStringTest, StreamFormIsCountThenBytes) {
    ByteStream stream;
    EXPECT_TRUE(_DataString("abc").saveToStream(&stream));
    // The count is four bytes, lowest first, and no terminating zero follows the text.
    EXPECT_EQ(stream.bytes, (std::vector<BYTE>{3, 0, 0, 0, 'a', 'b', 'c'}));
    EXPECT_FALSE(_DataString("abc").saveToStream(nullptr));
    // Five bytes take the count and the 'a'. Running short in mid-write throws, while a null
    // stream is merely answered with false.
    ByteStream cramped(5);
    EXPECT_THROW(_DataString("abc").saveToStream(&cramped), LONG);
    _DataString s("x");
    EXPECT_TRUE(s.loadFromStream(&stream));
    EXPECT_TRUE(s.equals(nullptr));
    EXPECT_EQ(s.toString().getData(), nullptr);
}

}  // namespace
