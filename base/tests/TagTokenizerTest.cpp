// The tag tokenizer: scanning steps, the tag and text tokens of each mode, word splitting
// with and without quotes, and the owning token list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ardavel/WideStringParser.h"

namespace {

std::u16string Text(const _WideString& s) {
    return s.getData() ? std::u16string(s.getData(), size_t(s.get_length())) : std::u16string();
}

// Tokens written as "T:" for markup and "t:" for text runs.
std::vector<std::u16string> Tokens(const char16_t* text, _WideStringParser::DocType mode) {
    // The array owns the tags and both locals end with this function, so the texts are copied into
    // the result before it returns.
    _WideStringParser parser(text);
    _WideTagArray tags;
    DWORD count = parser.parseTags(&tags, mode, true);
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < count; ++i) {
        _WideTag* tag = tags.getTag(i);
        out.push_back((tag->isTag() ? u"T:" : u"t:") + Text(tag->get_wideString()));
    }
    return out;
}

// The flag picks the splitter: parseStringsEx keeps blanks inside quotes, parseStrings cuts at
// them. Both start at the beginning of the text because of the true argument.
std::vector<std::u16string> Words(const char16_t* text, bool quoted) {
    _WideStringParser parser(text);
    _WideStringArray words;
    DWORD count = quoted ? parser.parseStringsEx(&words, true) : parser.parseStrings(&words, true);
    std::vector<std::u16string> out;
    for (DWORD i = 0; i < count; ++i) out.push_back(Text(words.getString(i)));
    return out;
}

using Strings = std::vector<std::u16string>;
constexpr auto kXml = _WideStringParser::DOCTYPE_XML;
constexpr auto kText = _WideStringParser::DOCTYPE_TEXT;

// Each row runs a fresh parser over the whole text. In "<a>x<b/>\n" the units between one tag's
// end and the next "<" become the text run "x", while the trailing line end has no "<" after it
// and is dropped. The mode matters only for declarations and CDATA sections: there the XML mode
// looks for the longer closing mark, and the text mode stops at the first ">".
TEST(TagTokenizerTest, ParseTagsCutsMarkupAndTextRuns) {
    struct Case {
        const char16_t* text;
        _WideStringParser::DocType mode;
        Strings tokens;
    };
    const Case cases[] = {
        // The line end after the last tag gives no token.
        {u"<a>x<b/>\n", kXml, {u"T:<a>", u"t:x", u"T:<b/>"}},
        {u"<a>\r\n  <b c=\"1\"/>\r\n</a>",
         kXml,
         {u"T:<a>", u"t:\r\n  ", u"T:<b c=\"1\"/>", u"t:\r\n", u"T:</a>"}},
        {u"lead<a>", kText, {u"t:lead", u"T:<a>"}},
        {u"<!DOCTYPE a [<!ENTITY b \"c\">]><a/>",
         kXml,
         {u"T:<!DOCTYPE a [<!ENTITY b \"c\">]>", u"T:<a/>"}},
        // Cut at the first ">", the rest "]>" is a text run holding a ">": the end.
        {u"<!DOCTYPE a [<!ENTITY b \"c\">]><a/>", kText, {u"T:<!DOCTYPE a [<!ENTITY b \"c\">"}},
        // Without "]>" the declaration has no end in the XML mode, which ends tokenizing.
        {u"<x/><!DOCTYPE a><a/>", kXml, {u"T:<x/>"}},
        {u"<a><![CDATA[1<2>3]]></a>", kXml, {u"T:<a>", u"T:<![CDATA[1<2>3]]>", u"T:</a>"}},
        {u"<a><![CDATA[1<2>3]]></a>", kText, {u"T:<a>", u"T:<![CDATA[1<2>"}},
        // A ">" in a text run stands before the next "<": tokenizing stops there.
        {u"<a>a>b<b/>", kXml, {u"T:<a>"}},
        {u"<!-- 1 > 2 -->", kXml, {u"T:<!-- 1 >"}},
        // Short of nine units after the "<", the XML mode ends at the first ">".
        {u"<!DOCTYP>", kXml, {u"T:<!DOCTYP>"}},
        {u"<a", kXml, {}},
        {u"no markup", kXml, {}},
        {u"", kXml, {}},
    };
    for (const Case& c : cases) {
        // The trace narrows the text unit by unit, which is enough for these ASCII rows and names
        // the failing one.
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(Tokens(c.text, c.mode), c.tokens);
    }
}

// The second argument list shows the two ways to begin: false goes on from the cursor, true goes
// back to the start. From index 3 the parser sees "x" and "<b>", which makes 2. The second run
// adds all three tokens, and the answer is the array's total, 2 + 3 = 5, not the number just
// added.
TEST(TagTokenizerTest, ParseTagsAppendsFromTheCursorAndAnswersTheCount) {
    _WideStringParser parser(u"<a>x<b>");
    _WideTagArray tags;
    EXPECT_EQ(parser.parseTags(nullptr, kXml, true), 0u);
    parser.seek(3);
    EXPECT_EQ(parser.parseTags(&tags, kXml, false), 2u);
    EXPECT_EQ(Text(tags.getTag(0)->get_wideString()), u"x");
    // Again from the start: the array keeps its tokens and grows.
    EXPECT_EQ(parser.parseTags(&tags, kXml, true), 5u);
    // The text has 7 units, so the cursor ends just behind the last one.
    EXPECT_EQ(parser.get_position(), 7);
}

// In "a>b<c>" the first ">" is at 1 and the first "<" at 3. The call still succeeds and reports an
// end that lies before the start, which is how a caller can recognise a stray ">". The cursor goes
// to end + 1 = 2, so the next search begins behind it.
TEST(TagTokenizerTest, NextTagReportsStrayMarkupAndKeepsTheCursorOnFailure) {
    _WideStringParser parser(u"a>b<c>");
    int start = 0, end = 0;
    EXPECT_TRUE(parser.nextTag(start, end, kXml));
    EXPECT_EQ(start, 3);
    EXPECT_EQ(end, 1);
    EXPECT_EQ(parser.get_position(), 2);
    // Index 6 is the length of the text. Nothing is left to find there, and the cursor must not
    // move on a failed search.
    parser.seek(6);
    EXPECT_FALSE(parser.nextTag(start, end, kXml));
    EXPECT_EQ(parser.get_position(), 6);
    // A negative position can be set, but searching from it fails instead of reading before the
    // text.
    parser.seek(-4);
    EXPECT_FALSE(parser.nextTag(start, end, kXml));
}

TEST(TagTokenizerTest, WordSplitting) {
    struct Case {
        const char16_t* text;
        bool quoted;
        Strings words;
    };
    // Leading blanks and runs of blanks give no empty words, but a blank at the very end does: "a
    // b " yields a third, empty word. In the last row the double quote and the apostrophe in
    // "it's" make two, so the blank after it cuts, and the quote left in b" stays open up to the
    // end of the text.
    const Case cases[] = {
        {u"a b ", false, {u"a", u"b", u""}},
        {u"word", false, {u"word"}},
        {u"  a\t\tb", false, {u"a", u"b"}},
        {u"", false, {}},
        {u"name=\"a b\" c='d'", false, {u"name=\"a", u"b\"", u"c='d'"}},
        {u"name=\"a b\" c='d'", true, {u"name=\"a b\"", u"c='d'"}},
        {u"x='1 2' y", true, {u"x='1 2'", u"y"}},
        {u"x='1  \t 2'", true, {u"x='1  \t 2'"}},
        // Ending inside a quoted value, the rest of the text is the last word.
        {u"a x='1 2 ", true, {u"a", u"x='1 2 "}},
        // A double and a single quote are both counted: two quotes close the word.
        {u"a=\"it's b\"", true, {u"a=\"it's", u"b\""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text)));
        EXPECT_EQ(Words(c.text, c.quoted), c.words);
    }
    _WideStringParser parser(u"a b");
    // Without a list to fill, both splitters answer 0 even though the text has words.
    EXPECT_EQ(parser.parseStrings(nullptr, true), 0u);
    EXPECT_EQ(parser.parseStringsEx(nullptr, true), 0u);
}

// The units are a0 b1 blank2 tab3 blank4 c5, with the end at 6. The steps share one cursor, so
// each expected value depends on the calls before it.
TEST(TagTokenizerTest, CharacterAndBlankSteps) {
    _WideStringParser parser(u"ab \t c");
    EXPECT_EQ(parser.nextChar(), u'a');
    EXPECT_EQ(parser.get_position(), 1);
    // A successful search leaves the cursor on the unit it found, not behind it, and a failed one
    // leaves it where it was.
    EXPECT_EQ(parser.nextChar(u'c'), 5);
    EXPECT_EQ(parser.nextChar(u'z'), -1);
    EXPECT_EQ(parser.get_position(), 5);
    parser.reset();
    EXPECT_EQ(parser.nextString(u" c"), 4);
    // The search only goes forward: "ab" stands at 0, before the cursor, so it is not found.
    EXPECT_EQ(parser.nextString(u"ab"), -1);
    parser.seek(1);
    EXPECT_FALSE(parser.skipBlank());
    EXPECT_EQ(parser.nextBlank(), 2);
    // The answer is the number of blanks passed, at 2, 3 and 4, and not the new position.
    EXPECT_EQ(parser.skipBlanks(), 3);
    EXPECT_EQ(parser.nextBlank(), -1);
    // Unlike the failed search for a single unit above, a failed nextBlank leaves the cursor at
    // the end of the text.
    EXPECT_EQ(parser.get_position(), 6);
    // 0xFFFF stands for "no unit here". Reading at the end does not advance, so repeated calls
    // cannot run past the text.
    EXPECT_EQ(parser.nextChar(), 0xFFFF);
    EXPECT_EQ(parser.get_position(), 6);
    parser.seek(-1);
    EXPECT_EQ(parser.nextChar(), 0xFFFF);
    EXPECT_EQ(parser.nextBlank(), -1);
    // decrement does not go below a position that is already 0 or negative, while seek stores a
    // negative one as given.
    parser.decrement();
    EXPECT_EQ(parser.get_position(), -1);
    parser.set_position(0);
    parser.decrement();
    EXPECT_EQ(parser.get_position(), 0);
    parser.offset(3);
    parser.increment();
    EXPECT_EQ(parser.get_position(), 4);
    // Setting the text keeps the cursor, here at 4 although "xyz" has only 3 units; assign puts it
    // back to 0. Callers that replace the text through the setter must place the cursor
    // themselves.
    parser.set_wideString(u"xyz");
    EXPECT_EQ(parser.get_position(), 4);
    parser.assign(u"xyz");
    EXPECT_EQ(parser.get_position(), 0);
    EXPECT_EQ(Text(parser.get_wideString()), u"xyz");
}

// An empty line answers false and leaves the caller's string alone, yet the cursor still moves
// past it, as the next call finds "b". So false alone does not mean the end of the text; the
// position, 7 at the end here, tells the two apart.
TEST(TagTokenizerTest, NextLineSkipsCarriageReturnsAndStopsAtEmptyLines) {
    _WideStringParser parser(u"a\n\nb\r\nc");
    _WideString line(u"unchanged");
    EXPECT_TRUE(parser.nextLine(line));
    EXPECT_EQ(Text(line), u"a");
    line = u"unchanged";
    EXPECT_FALSE(parser.nextLine(line));
    EXPECT_EQ(Text(line), u"unchanged");
    EXPECT_TRUE(parser.nextLine(line));
    EXPECT_EQ(Text(line), u"b");
    EXPECT_TRUE(parser.nextLine(line));
    EXPECT_EQ(Text(line), u"c");
    EXPECT_FALSE(parser.nextLine(line));
    EXPECT_EQ(parser.get_position(), 7);
}

// In "x&#65;y&z" the reference runs from "&" at 1 to ";" at 5, both included, and the cursor goes
// to 6. An "&" without a ";" still reports its start, with end -1, and moves the cursor one unit
// past it, so a loop does not meet it again. When no "&" is left, start is -1 and the cursor
// stays.
TEST(TagTokenizerTest, NextCodeFindsReferenceSpans) {
    _WideStringParser parser(u"x&#65;y&z");
    int start = 0, end = 0;
    EXPECT_TRUE(parser.nextCode(start, end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(end, 5);
    EXPECT_EQ(parser.get_position(), 6);
    EXPECT_FALSE(parser.nextCode(start, end));
    EXPECT_EQ(start, 7);
    EXPECT_EQ(end, -1);
    EXPECT_EQ(parser.get_position(), 8);
    EXPECT_FALSE(parser.nextCode(start, end));
    EXPECT_EQ(start, -1);
    EXPECT_EQ(parser.get_position(), 8);

    _WideStringParser short_(u"a&b");
    EXPECT_FALSE(short_.nextCode(start, end));
    EXPECT_EQ(start, 1);
    EXPECT_EQ(short_.get_position(), 2);
}

TEST(TagTokenizerTest, CopiesAreDeep) {
    _WideStringParser parser(u"abc");
    parser.seek(2);
    // A copy takes the cursor along with the text. Changing the original afterwards must reach
    // neither, and the assignment below brings over the new text with its cursor at 0.
    _WideStringParser copy(parser);
    parser.assign(u"xyz");
    EXPECT_EQ(Text(copy.get_wideString()), u"abc");
    EXPECT_EQ(copy.get_position(), 2);
    copy = parser;
    EXPECT_EQ(Text(copy.get_wideString()), u"xyz");
    EXPECT_EQ(copy.get_position(), 0);

    _WideTag tag(u"<a>", true);
    _WideTag tagCopy(tag);
    tag.set_wideString(u"x");
    tag.set_tag(false);
    EXPECT_EQ(Text(tagCopy.get_wideString()), u"<a>");
    EXPECT_TRUE(tagCopy.get_tag());
    EXPECT_TRUE(tag.loadFromStream(nullptr));
    EXPECT_TRUE(tag.saveToStream(nullptr));
    EXPECT_EQ(tag.toString().get_length(), 0);
    EXPECT_FALSE(_WideTag().isTag());
}

TEST(TagTokenizerTest, TagArrayOwnsItsTokens) {
    _WideTagArray tags;
    EXPECT_EQ(tags.addTag(nullptr), 0xFFFFFFFFu);
    EXPECT_EQ(tags.get_count(), 0u);
    // The array takes over each new tag and releases it later, so the test deletes none of them.
    // The answer is the index of the slot used, which shows that the refused null above took up no
    // slot.
    for (int i = 0; i < 100; ++i) EXPECT_EQ(tags.addTag(new _WideTag(u"t", false)), DWORD(i));
    // The size counts slots and the count counts tags in use. An index between the two is inside
    // the storage but still reads as null, as does one past the slots.
    EXPECT_GT(tags.get_size(), tags.get_count());
    EXPECT_EQ(tags.getTag(tags.get_count()), nullptr);
    EXPECT_EQ(tags.getTag(tags.get_size()), nullptr);
    // setTag hands the old token back to the caller.
    _WideTag* old = tags.getTag(0);
    // The old pointer has to be fetched before this call, since afterwards slot 0 leads only to
    // the new tag.
    tags.setTag(0, new _WideTag(u"n", true));
    delete old;
    EXPECT_TRUE(tags.getTag(0)->isTag());
    tags.setTag(tags.get_size(), old);  // outside the slots: nothing happens
}

}  // namespace
