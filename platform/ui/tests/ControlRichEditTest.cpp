// Rich edits: RTF documents read as their plain text (escapes, Unicode, skipped
// groups, broken and endless streams), plain text in and out through the stream
// callback, and the event mask.
#include <gtest/gtest.h>

#include <string>

#include "ControlTestParent.h"
#include "machine/Controls.h"
#include "machine/Render.h"
#include "richedit.h"

namespace {

using namespace controls_test;

using RichEditTest = ControlTest;

// Gives the text in chunks of `chunk` bytes, then the end.
struct Source {
    std::string data;
    size_t chunk = 7;
    size_t at = 0;
    int calls = 0;
};

// The count is the smallest of the chunk size, the room offered and the bytes left, so neither the
// buffer nor the string is overrun. Once `at` reaches the end it gives zero bytes with a zero
// result, which the stream takes as its end.
DWORD CALLBACK ReadSource(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
    auto* s = reinterpret_cast<Source*>(cookie);
    ++s->calls;
    size_t n = std::min({s->chunk, static_cast<size_t>(cb), s->data.size() - s->at});
    std::copy_n(s->data.data() + s->at, n, buf);
    s->at += n;
    *pcb = static_cast<LONG>(n);
    return 0;
}

// Never ends: the same pattern again and again.
struct Endless {
    std::string pattern;
    size_t at = 0;
};

// Fills all the room offered and keeps its place between calls, so a buffer edge never restarts
// the pattern: "abc" read four bytes at a time gives "abca", then "bcab". The pattern must not be
// empty, because its size is the divisor.
DWORD CALLBACK ReadEndless(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
    auto* e = reinterpret_cast<Endless*>(cookie);
    for (LONG i = 0; i < cb; ++i, ++e->at)
        buf[i] = static_cast<BYTE>(e->pattern[e->at % e->pattern.size()]);
    *pcb = cb;
    return 0;
}

DWORD CALLBACK Failing(DWORD_PTR, LPBYTE, LONG, LONG* pcb) {
    *pcb = 0;
    // A nonzero result is an error code, which the caller later finds in `dwError`.
    return 42;
}

// Appends by length rather than as a C string, because UTF-16 output holds zero bytes. Reporting
// all of `cb` as taken keeps the stream going.
DWORD CALLBACK Collect(DWORD_PTR cookie, LPBYTE buf, LONG cb, LONG* pcb) {
    auto* out = reinterpret_cast<std::string*>(cookie);
    out->append(reinterpret_cast<const char*>(buf), static_cast<size_t>(cb));
    *pcb = cb;
    return 0;
}

// Moves `src.at` forward, so a `Source` serves one stream only. The result is the number of
// characters read, not bytes.
LRESULT StreamIn(HWND h, WPARAM format, Source& src) {
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&src), 0, ReadSource};
    return SendMessageW(h, EM_STREAMIN, format, reinterpret_cast<LPARAM>(&es));
}

TEST(RtfText, DocumentsBecomeTheirPlainText) {
    struct Case {
        const char* name;
        std::string rtf;
        std::u16string text;
    } cases[] = {
        {"plain", R"({\rtf1\ansi Hello, world.})", u"Hello, world."},
        {"paragraphs and lines", R"({\rtf1 One\par Two\line Three\par})", u"One\r\nTwo\r\nThree"},
        {"tables skipped",
         R"({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}{\f1 Courier;}}{\colortbl;\red255\green0\blue0;})"
         R"({\stylesheet{\s1 Normal;}}\f0\fs20 Body\b bold\b0 {\i italic}})",
         u"Bodybolditalic"},
        {"ignorable destinations", R"({\rtf1 a{\*\generator Some Writer;}b{\*\unknown{x}y}c})",
         u"abc"},
        {"hex escapes in 1252", R"({\rtf1\ansi caf\'e9 \'80 \'93q\'94})", u"café € “q”"},
        {"hex escapes in the document's page", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2})",
         u"あい"},
        {"a page unknown here reads as 1252", R"({\rtf1\ansi\ansicpg1251 \'cf})", u"Ï"},
        {"unicode with fallback", R"({\rtf1 x\u8364?y\uc2\u8211 --z\u-3913 ?})", u"x€y–z\uF0B7"},
        {"fallback hex escape", R"({\rtf1 \u233\'e9!})", u"é!"},
        {"literal symbols", R"({\rtf1 a\\b\{c\}d\~e\-f\_g\tab h})", u"a\\b{c}d\u00A0ef\u2011g\th"},
        {"named characters", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})",
         u"—–•‘’“”"},
        {"nested groups", R"({\rtf1 {a{b{c}d}e}{\fonttbl{x}}f})", u"abcdef"},
        {"field keeps its result", R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt Link}}})",
         u"Link"},
        {"binary data skipped", "{\\rtf1 a\\bin4 {}\\bc}", u"ac"},
        {"raw line breaks ignored", "{\\rtf1 a\r\nb\\\nc}", u"ab\r\nc"},
        {"truncated mid-escape", R"({\rtf1 abc\'e)", u"abc"},
        {"truncated in a group", R"({\rtf1 abc{\fonttbl{\f0 Ar)", u"abc"},
        {"unbalanced closing", R"({\rtf1 a}}}b)", u"ab"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message, since they all share one expectation.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(plat::RtfToText(c.rtf), c.text);
    }
}

TEST(RtfText, DeepNestingAndLongWordsStayBounded) {
    // A reader that used stack for each open group would be at risk with 100000 of them.
    std::string deep = "{\\rtf1 " + std::string(100000, '{') + "x" + std::string(100000, '}') + "}";
    EXPECT_EQ(plat::RtfToText(deep), u"x");
    // The skip has to count braces: "shown" appears only if the skipped group ends at its own
    // closing brace, after 5000 inner ones.
    std::string skipDeep = "{\\rtf1 {\\fonttbl" + std::string(5000, '{') + "hidden" +
                           std::string(5000, '}') + "}shown}";
    EXPECT_EQ(plat::RtfToText(skipDeep), u"shown");
    // The number is larger than 64 bits can hold. The space still ends the control word, so only
    // "text" is left.
    std::string longWord = "{\\rtf1 \\" + std::string(1000, 'a') + "99999999999999999999 text}";
    EXPECT_EQ(plat::RtfToText(longWord), u"text");
}

TEST_F(RichEditTest, StreamingInReadsChunksAndReplacesTheText) {
    HWND r = Make(RICHEDIT_CLASSW, ES_MULTILINE, 60, u"old");
    Source rtf{R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}\f0 First line\par Second \'e9\par})"};
    // Ten characters, a two-character line end and eight more make 20. The last `\par` adds
    // nothing.
    EXPECT_EQ(StreamIn(r, SF_RTF, rtf), 20);
    // The 68 bytes come at most seven at a time, so control words are split between calls and must
    // be joined again.
    EXPECT_GT(rtf.calls, 5);
    EXPECT_EQ(Text(r), u"First line\r\nSecond é");
    EXPECT_EQ(SendMessageW(r, EM_GETLINECOUNT, 0, 0), 2);
    // Text that was streamed in does not count as an edit by the user.
    EXPECT_EQ(SendMessageW(r, EM_GETMODIFY, 0, 0), FALSE);

    // Text that is not RTF is read as text; line ends of any kind become "\r\n".
    Source text{"a\nb\rc\r\nd"};
    // Four letters and three line ends of two characters each make 10, counted after the
    // conversion.
    EXPECT_EQ(StreamIn(r, SF_RTF, text), 10);
    EXPECT_EQ(Text(r), u"a\r\nb\r\nc\r\nd");

    // The length is given because the last byte is zero. The pairs are little-endian: 3A 04 is
    // U+043A and 0A 00 is a line feed.
    Source utf16{std::string("\x3A\x04\x0A\x00", 4)};
    StreamIn(r, SF_TEXT | SF_UNICODE, utf16);
    EXPECT_EQ(Text(r), u"к\r\n");

    // Into the selection only.
    SetWindowTextW(r, u"[]");
    SendMessageW(r, EM_SETSEL, 1, 1);
    Source middle{"mid"};
    // Only the inserted characters are counted, not the brackets around them.
    EXPECT_EQ(StreamIn(r, SF_TEXT | SFF_SELECTION, middle), 3);
    EXPECT_EQ(Text(r), u"[mid]");

    // A failing callback stops the stream and leaves its error.
    EDITSTREAM failing{0, 0, Failing};
    SendMessageW(r, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&failing));
    EXPECT_EQ(failing.dwError, 42u);
    // Without `SFF_SELECTION` the stream replaces everything, so "[mid]" is gone even though no
    // byte arrived.
    EXPECT_EQ(Text(r), u"");
}

TEST_F(RichEditTest, EndlessStreamsStopAtTheLimitOrTheReadBound) {
    HWND r = Make(RICHEDIT_CLASSW, ES_MULTILINE, 61);
    SendMessageW(r, EM_EXLIMITTEXT, 0, 1000);
    EXPECT_EQ(SendMessageW(r, EM_GETLIMITTEXT, 0, 0), 1000);
    Endless text{"abc"};
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&text), 0, ReadEndless};
    // The source has no end, so it is the text limit that stops the read, at exactly 1000
    // characters.
    EXPECT_EQ(SendMessageW(r, EM_STREAMIN, SF_TEXT, reinterpret_cast<LPARAM>(&es)), 1000);
    EXPECT_EQ(GetWindowTextLengthW(r), 1000);
    // The event mask is still at its default, so `EN_MAXTEXT` comes without being asked for, and
    // once only.
    EXPECT_EQ(TakeCommands(), std::vector<std::string>{Cmd(61, EN_MAXTEXT)});

    // Control words only: nothing to show, and the read still ends.
    Endless words{"{\\rtf1 {\\b\\i0 }"};
    EDITSTREAM rtf{reinterpret_cast<DWORD_PTR>(&words), 0, ReadEndless};
    EXPECT_EQ(SendMessageW(r, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&rtf)), 0);
    EXPECT_EQ(GetWindowTextLengthW(r), 0);
}

TEST_F(RichEditTest, StreamingOutGivesTheTextInTheAskedForm) {
    HWND r = Make(RICHEDIT_CLASSW, ES_MULTILINE, 62);
    SetWindowTextW(r, u"Line é\r\n€");
    // The code page travels in the high word of the format. In UTF-8 the nine characters take 5 +
    // 2 + 2 + 3 = 12 bytes, while UTF-16 writes 18 bytes and still reports 9.
    struct Case {
        WPARAM format;
        std::string bytes;
        LRESULT written;  // characters, or bytes of a code page
    } cases[] = {
        {SF_TEXT, "Line \xe9\r\n\x80", 9},
        {SF_TEXT | SF_USECODEPAGE | (static_cast<WPARAM>(CP_UTF8) << 16),
         "Line \xc3\xa9\r\n\xe2\x82\xac", 12},
        {SF_TEXT | SF_UNICODE, std::string(reinterpret_cast<const char*>(u"Line é\r\n€"), 18), 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::string out;
        EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&out), 0, Collect};
        EXPECT_EQ(SendMessageW(r, EM_STREAMOUT, c.format, reinterpret_cast<LPARAM>(&es)),
                  c.written);
        EXPECT_EQ(out, c.bytes);
    }
    // Positions 5 to 6 hold just the "é", which is one byte in the default code page.
    SendMessageW(r, EM_SETSEL, 5, 6);
    std::string sel;
    EDITSTREAM es{reinterpret_cast<DWORD_PTR>(&sel), 0, Collect};
    SendMessageW(r, EM_STREAMOUT, SF_TEXT | SFF_SELECTION, reinterpret_cast<LPARAM>(&es));
    EXPECT_EQ(sel, "\xe9");
}

TEST_F(RichEditTest, EventMaskChoosesTheChangesTheParentHearsOf) {
    HWND r = Make(RICHEDIT_CLASSW, 0, 63);
    plat::TypeText(r, u"a");
    EXPECT_TRUE(TakeCommands().empty());
    // The result is the mask that was set before, which shows that the silence above came from
    // `ENM_NONE`.
    EXPECT_EQ(SendMessageW(r, EM_SETEVENTMASK, 0, ENM_CHANGE), ENM_NONE);
    EXPECT_EQ(SendMessageW(r, EM_GETEVENTMASK, 0, 0), ENM_CHANGE);
    plat::TypeText(r, u"b");
    // Setting the text from code is reported just as typing is, hence two notifications below.
    SetWindowTextW(r, u"set");
    EXPECT_EQ(TakeCommands(), (std::vector<std::string>{Cmd(63, EN_CHANGE), Cmd(63, EN_CHANGE)}));

    EXPECT_EQ(SendMessageW(r, EM_SETBKGNDCOLOR, 0, 0x00FF0000), 0);
    // The result is the colour being replaced. A nonzero wParam asks for the system colour and
    // ignores lParam.
    EXPECT_EQ(SendMessageW(r, EM_SETBKGNDCOLOR, 1, 0), 0x00FF0000);
    EXPECT_EQ(SendMessageW(r, EM_AUTOURLDETECT, TRUE, 0), 0);
    SendMessageW(r, EM_SETREADONLY, TRUE, 0);
    plat::TypeText(r, u"x");
    EXPECT_EQ(Text(r), u"set");
    EXPECT_EQ(plat::RenderWindow(r), "RichEdit20W #63 \"set\" at (0,0) 100x20 read-only\n");

    // An end of -1 means the end of the text. Reading the selection back gives the real position,
    // 3, not the -1.
    CHARRANGE all{0, -1};
    EXPECT_EQ(SendMessageW(r, EM_EXSETSEL, 0, reinterpret_cast<LPARAM>(&all)), 3);
    CHARRANGE got{};
    SendMessageW(r, EM_EXGETSEL, 0, reinterpret_cast<LPARAM>(&got));
    EXPECT_EQ(got.cpMin, 0);
    EXPECT_EQ(got.cpMax, 3);
}

TEST_F(RichEditTest, AnsiClassTakesAnsiStrings) {
    // Created directly because `Make` uses the wide call only.
    HWND r = CreateWindowExA(0, RICHEDIT_CLASSA, "", WS_CHILD | ES_MULTILINE, 0, 0, 100, 20,
                             parent_, reinterpret_cast<HMENU>(64), nullptr, nullptr);
    ASSERT_TRUE(r);
    SendMessageA(r, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("na\xefve"));
    EXPECT_EQ(Text(r), u"naïve");
    char buf[8] = {};
    TEXTRANGEA range{{2, 4}, buf};
    // The range counts characters, so 2 to 4 is "ïv". The result leaves out the terminating zero,
    // for which `buf` has room.
    EXPECT_EQ(SendMessageA(r, EM_GETTEXTRANGE, 0, reinterpret_cast<LPARAM>(&range)), 2);
    EXPECT_STREQ(buf, "\xefv");
}

}  // namespace
