// Rich edits: an edit whose text may be streamed in (plain text or RTF, shown as
// its plain text) and out, with an event mask that chooses which changes the
// parent hears of, a background colour and a larger limit.
#include <algorithm>
#include <cstring>
#include <unordered_map>

#include "ControlState.h"
#include "plat/CodePages.h"
#include "richedit.h"

namespace plat::ctl {
namespace {

// What one EM_STREAMIN reads at most, whatever the callback offers.
constexpr size_t kMaxStreamBytes = 4u << 20;
constexpr LONG kChunk = 4096;
// Groups nested deeper than this share the state of the deepest one kept.
constexpr size_t kMaxDepth = 256;

// Plain ASCII comparisons, unlike isalpha: a byte above 0x7F is no letter in any locale, so it
// ends a control word.
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for anything but a hex digit, which lets Symbol reject a broken \' escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// What the control words that matter for the text do; the others only format.
enum class Does { Skip, CodePage, Ansi, Pc, Pca, Uc, Unicode, Paragraph, Line, Char };

// The character c has a meaning for Does::Char alone; the other kinds leave it 0.
struct WordMeaning {
    Does does;
    char16_t c = 0;
};

// Looks a control word up, giving null for one that does not affect the text. The table is built
// at the first call and never freed, so the returned pointers stay valid; its keys view string
// literals.
const WordMeaning* MeaningOf(std::string_view word) {
    static const auto* meanings = new std::unordered_map<std::string_view, WordMeaning>{
        // Groups whose content is not text: tables, document information, pictures.
        {"fonttbl", {Does::Skip}},
        {"colortbl", {Does::Skip}},
        {"stylesheet", {Does::Skip}},
        {"info", {Does::Skip}},
        {"pict", {Does::Skip}},
        {"object", {Does::Skip}},
        {"header", {Does::Skip}},
        {"headerl", {Does::Skip}},
        {"headerr", {Does::Skip}},
        {"headerf", {Does::Skip}},
        {"footer", {Does::Skip}},
        {"footerl", {Does::Skip}},
        {"footerr", {Does::Skip}},
        {"footerf", {Does::Skip}},
        {"footnote", {Does::Skip}},
        {"listtable", {Does::Skip}},
        {"listoverridetable", {Does::Skip}},
        {"revtbl", {Does::Skip}},
        {"rsidtbl", {Does::Skip}},
        {"generator", {Does::Skip}},
        {"xmlnstbl", {Does::Skip}},
        {"themedata", {Does::Skip}},
        {"colorschememapping", {Does::Skip}},
        {"latentstyles", {Does::Skip}},
        {"datastore", {Does::Skip}},
        {"filetbl", {Does::Skip}},
        {"pgdsctbl", {Does::Skip}},
        {"fldinst", {Does::Skip}},
        {"author", {Does::Skip}},
        {"operator", {Does::Skip}},
        {"title", {Does::Skip}},
        {"subject", {Does::Skip}},
        {"keywords", {Does::Skip}},
        {"comment", {Does::Skip}},
        {"doccomm", {Does::Skip}},
        {"ansicpg", {Does::CodePage}},
        {"ansi", {Does::Ansi}},
        {"pc", {Does::Pc}},
        {"pca", {Does::Pca}},
        {"uc", {Does::Uc}},
        {"u", {Does::Unicode}},
        {"par", {Does::Paragraph}},
        {"sect", {Does::Paragraph}},
        {"page", {Does::Paragraph}},
        {"row", {Does::Paragraph}},
        {"line", {Does::Line}},
        {"tab", {Does::Char, u'\t'}},
        {"cell", {Does::Char, u'\t'}},
        {"emdash", {Does::Char, u'\u2014'}},
        {"endash", {Does::Char, u'\u2013'}},
        {"bullet", {Does::Char, u'\u2022'}},
        {"lquote", {Does::Char, u'\u2018'}},
        {"rquote", {Does::Char, u'\u2019'}},
        {"ldblquote", {Does::Char, u'\u201C'}},
        {"rdblquote", {Does::Char, u'\u201D'}},
        {"emspace", {Does::Char, u'\u2003'}},
        {"enspace", {Does::Char, u'\u2002'}},
        {"qmspace", {Does::Char, u'\u2005'}},
    };
    auto it = meanings->find(word);
    return it == meanings->end() ? nullptr : &it->second;
}

// The state that braces scope: Run saves a copy at '{' and puts it back at '}'. A new group starts
// with its parent's values, so everything nested in a skipped group is skipped too.
struct Group {
    bool skip = false;
    int uc = 1;  // characters of fallback after \u
};

// Turns RTF into its plain text in one pass. Run walks the input and Control splits off what
// follows a backslash for Word or Symbol. Text leaves by two ways: Byte collects bytes still in
// the document's code page, Emit appends finished UTF-16. One object reads one document, since
// nothing resets its state.
class RtfReader {
public:
    explicit RtfReader(std::string_view rtf) : in_(rtf) {}

    // Works through the input and returns the text with CR LF breaks. For example "{\rtf1 a\par
    // b\par}" gives "a", a break and "b": the spaces after the words are delimiters, and the break
    // of the last \par is cut off at the end.
    std::u16string Run() {
        while (i_ < in_.size()) {
            char ch = in_[i_];
            if (ch == '{') {
                ++i_;
                if (stack_.size() < kMaxDepth) {
                    stack_.push_back(group_);
                } else {
                    // Too deep to save: the brace is just counted, so that its closing brace does
                    // not pop the state of an outer group.
                    ++overflow_;
                }
                fallback_ = 0;
            } else if (ch == '}') {
                ++i_;
                // The uncounted levels lie outside the counted ones, so the count must reach zero
                // before the stack is popped. A closing brace with no partner changes no group
                // state.
                if (overflow_) {
                    --overflow_;
                } else if (!stack_.empty()) {
                    group_ = stack_.back();
                    stack_.pop_back();
                }
                fallback_ = 0;
            } else if (ch == '\\') {
                ++i_;
                Control();
            } else {
                ++i_;
                // Raw line breaks merely wrap the RTF source. They are passed over before
                // Fallback, so they do not use up a fallback character.
                if (ch == '\r' || ch == '\n') continue;
                if (Fallback()) continue;
                if (ch == '\t') {
                    Emit(u'\t');
                } else {
                    Byte(ch);
                }
            }
        }
        // Bytes still waiting must be decoded before the text is returned. Had any come after the
        // last paragraph mark, Byte would have cleared lastWasParagraph_ and the mark would stay.
        Flush();
        // The document's last paragraph mark ends it; it is not part of the text.
        if (lastWasParagraph_ && out_.size() >= 2) out_.resize(out_.size() - 2);
        return out_;
    }

private:
    // A character inside \u's fallback is dropped.
    bool Fallback() {
        if (fallback_ <= 0) return false;
        --fallback_;
        return true;
    }

    // Bytes are gathered rather than decoded one by one, because a character of a multi-byte code
    // page may be spread over two \' escapes.
    void Byte(char b) {
        if (group_.skip) return;
        pending_.push_back(b);
        lastWasParagraph_ = false;
    }

    void Emit(std::u16string_view text, bool paragraph = false) {
        if (group_.skip) return;
        // The waiting bytes come earlier in the document, so they must go out before this text.
        Flush();
        out_ += text;
        lastWasParagraph_ = paragraph;
    }
    void Emit(char16_t c) { Emit(std::u16string_view(&c, 1)); }

    void Flush() {
        if (pending_.empty()) return;
        out_ += MultiByteToWide(pending_, codePage_);
        pending_.clear();
    }

    void SetCodePage(long long page) {
        // Bytes read so far belong to the old code page and are decoded with it. A page out of
        // range or unknown to ResolveCodePage leaves the current one in place.
        Flush();
        if (page > 0 && page < 0x10000 && ResolveCodePage(static_cast<UINT>(page)) != 0)
            codePage_ = static_cast<UINT>(page);
    }

    // Reads what follows a backslash: a single non-letter goes to Symbol, a run of letters with an
    // optional number goes to Word. A backslash at the very end of the input is dropped.
    void Control() {
        if (i_ >= in_.size()) return;
        char c = in_[i_];
        if (!IsLetter(c)) {
            ++i_;
            Symbol(c);
            return;
        }
        size_t start = i_;
        while (i_ < in_.size() && IsLetter(in_[i_])) ++i_;
        // The whole run of letters is consumed, but at most 32 of them are kept for the lookup.
        std::string_view word = in_.substr(start, std::min<size_t>(i_ - start, 32));
        bool negative = false, hasParam = false;
        long long param = 0;
        // A minus sign belongs to the word only when a digit follows; otherwise it stays in the
        // input as text.
        if (i_ + 1 < in_.size() && in_[i_] == '-' && IsDigit(in_[i_ + 1])) {
            negative = true;
            ++i_;
        }
        while (i_ < in_.size() && IsDigit(in_[i_])) {
            hasParam = true;
            // Further digits are consumed without being added once the value reaches 1000000000,
            // so it stays below ten billion and cannot overflow.
            if (param < 1000000000) param = param * 10 + (in_[i_] - '0');
            ++i_;
        }
        if (negative) param = -param;
        // One space ends the control word and is not text; a second one would be.
        if (i_ < in_.size() && in_[i_] == ' ') ++i_;
        Word(word, hasParam, param);
    }

    void Word(std::string_view word, bool hasParam, long long param) {
        if (word == "bin") {
            // Raw bytes follow; they are never text.
            size_t skip = hasParam && param > 0 ? static_cast<size_t>(param) : 0;
            // Done before the checks for fallback and skipped groups: braces or backslashes among
            // the raw bytes would otherwise be read as RTF and upset the nesting. The minimum
            // keeps i_ inside the input when the count is too large.
            i_ += std::min(skip, in_.size() - i_);
            return;
        }
        // A control word inside the fallback counts as one character of it. In a skipped group no
        // word has an effect, not even one that sets the code page.
        if (Fallback() || group_.skip) return;
        const WordMeaning* meaning = MeaningOf(word);
        if (!meaning) return;
        switch (meaning->does) {
            case Does::Skip:
                group_.skip = true;
                break;
            case Does::CodePage:
                if (hasParam) SetCodePage(param);
                break;
            case Does::Ansi:
                // A later \ansicpg replaces this page, so "\ansi\ansicpg1251" ends up with 1251.
                SetCodePage(1252);
                break;
            case Does::Pc:
                SetCodePage(437);
                break;
            case Does::Pca:
                SetCodePage(850);
                break;
            case Does::Uc:
                if (hasParam) group_.uc = static_cast<int>(std::clamp(param, 0LL, 16LL));
                break;
            case Does::Unicode:
                if (hasParam) {
                    long long v = param < 0 ? param + 65536 : param;
                    Emit(static_cast<char16_t>(std::clamp(v, 0LL, 0xFFFFLL)));
                    fallback_ = group_.uc;
                }
                break;
            case Does::Paragraph:
                Emit(u"\r\n", true);
                break;
            case Does::Line:
                Emit(u"\r\n");
                break;
            case Does::Char:
                Emit(meaning->c);
                break;
        }
    }

    // Handles a backslash followed by a non-letter, which Control has already consumed.
    void Symbol(char c) {
        switch (c) {
            case '\'': {
                // Two hex digits give a byte in the document's code page.
                if (i_ + 1 >= in_.size()) {
                    i_ = in_.size();
                    return;
                }
                int hi = HexValue(in_[i_]), lo = HexValue(in_[i_ + 1]);
                // Without two hex digits the escape is dropped, and the characters after it are
                // read as ordinary input.
                if (hi < 0 || lo < 0) return;
                i_ += 2;
                if (Fallback()) return;
                // For example \'e9 gives 14 * 16 + 9 = 233, which code page 1252 decodes as an e
                // with an acute accent. The escape as a whole counts as one fallback character.
                Byte(static_cast<char>(hi * 16 + lo));
                return;
            }
            case '*':
                // Marks a group that a reader may ignore if it does not know it; here its content
                // is dropped whatever word follows.
                group_.skip = true;
                return;
            case '\r':
            case '\n':
                // A backslash before a line break means the same as \par. If CR LF follows the
                // backslash, the LF is left for Run, which passes over it, so there is one break
                // and not two.
                if (!Fallback()) Emit(u"\r\n", true);
                return;
            default:
                break;
        }
        if (Fallback()) return;
        switch (c) {
            case '\\':
            case '{':
            case '}':
                // An escaped brace or backslash is text, and goes through Byte to keep its place
                // among the waiting bytes.
                Byte(c);
                break;
            case '~':
                Emit(u'\u00A0');
                break;
            case '_':
                Emit(u'\u2011');
                break;
            default:
                break;
        }
    }

    // A view and not a copy: the caller's bytes must outlive the reader.
    std::string_view in_;
    size_t i_ = 0;
    std::u16string out_;
    std::string pending_;
    // Belongs to the document and not to a group, so a closing brace does not restore it.
    UINT codePage_ = 1252;
    Group group_;
    std::vector<Group> stack_;
    // How many open groups have no saved state because the stack was full.
    size_t overflow_ = 0;
    int fallback_ = 0;
    bool lastWasParagraph_ = false;
};

// Plain text's line breaks (CR, LF or both) as the control keeps them.
std::u16string NormalizeBreaks(std::u16string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'\r' || text[i] == u'\n') {
            // CR LF counts as one break, so the LF is stepped over. "a", CR, "b", LF, "c" becomes
            // three lines, just as it would with CR LF between them.
            if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
            out += u"\r\n";
        } else {
            out += text[i];
        }
    }
    return out;
}

// Makes the streamed bytes into UTF-16 text. Input announced as RTF that does not begin with
// "{\rtf" is taken as plain text, in the encoding that the other flags name.
std::u16string Decode(const std::string& bytes, WPARAM format) {
    if ((format & 3) == SF_RTF || (format & 3) == SF_RTFNOOBJS) {
        if (bytes.starts_with("{\\rtf")) return RtfText(bytes);
    }
    if (format & SF_UNICODE) {
        // An odd last byte is dropped: 5 bytes give 2 characters.
        std::u16string text(bytes.size() / 2, u'\0');
        std::memcpy(text.data(), bytes.data(), text.size() * 2);
        return NormalizeBreaks(text);
    }
    // With SF_USECODEPAGE the high word carries the page: 0xFDE9 there is 65001, UTF-8.
    UINT page = (format & SF_USECODEPAGE) ? HIWORD(format) : CP_ACP;
    return NormalizeBreaks(MultiByteToWide(bytes, page));
}

std::string Encode(std::u16string_view text, WPARAM format) {
    if (format & SF_UNICODE) {
        std::string bytes(text.size() * 2, '\0');
        std::memcpy(bytes.data(), text.data(), bytes.size());
        return bytes;
    }
    UINT page = (format & SF_USECODEPAGE) ? HIWORD(format) : CP_ACP;
    return WideToMultiByte(text, page);
}

// Collects the callback's bytes, decodes them and puts the text in place of the selection or of
// the whole text. The callback and the notifications run without the record's lock, as they may
// send messages to this control, whose handlers take that lock; std::mutex cannot be taken twice
// by one thread.
LRESULT StreamIn(HWND h, const ControlPtr& c, WPARAM format, EDITSTREAM* es) {
    if (!es || !es->pfnCallback) return 0;
    // Plain text gives at least one character for two bytes: reading stops once
    // the limit is surely reached.
    size_t enough = kMaxStreamBytes;
    if ((format & 3) == SF_TEXT) {
        std::lock_guard<std::mutex> guard(c->m);
        // With a limit of 100 this is 202 bytes, or 101 UTF-16 characters: one more than fits, so
        // ReplaceSelection can still see the excess. RTF has no such bound, since its markup takes
        // bytes without giving text.
        enough = std::min(enough, 2 * c->limit + 2);
    }
    std::string bytes;
    std::vector<BYTE> chunk(kChunk);
    while (bytes.size() < enough) {
        LONG got = 0;
        DWORD error = es->pfnCallback(es->dwCookie, chunk.data(), kChunk, &got);
        // An error ends the reading and is handed back in dwError; the chunks received before it
        // are still inserted.
        if (error) {
            es->dwError = error;
            break;
        }
        if (got <= 0) break;
        // The count comes from the callback, so it is held to the size of the buffer.
        bytes.append(reinterpret_cast<const char*>(chunk.data()), std::min(got, kChunk));
    }
    std::u16string text = Decode(bytes, format);
    EditChange change;
    size_t inserted;
    {
        std::lock_guard<std::mutex> guard(c->m);
        bool selection = (format & SFF_SELECTION) != 0;
        if (!selection) {
            // Without SFF_SELECTION the whole text is selected first, so that the same replacement
            // serves both cases.
            c->selStart = 0;
            c->selEnd = c->text.size();
        }
        // The characters that survive. With 10 characters and 2..5 selected that is 7; if the text
        // then has 11, 4 were inserted. This counts what the limit let in, not what was offered.
        size_t before = c->text.size() - (c->selEnd - c->selStart);
        change = ReplaceSelection(*c, text);
        inserted = c->text.size() - before;
        if (!selection) {
            // A freshly loaded text starts with the caret at its beginning and counts as
            // unmodified. It is reported as changed even if the replacement found no difference.
            c->selStart = c->selEnd = 0;
            c->modified = false;
            change.changed = true;
        }
    }
    std::u16string now;
    DWORD mask;
    {
        std::lock_guard<std::mutex> guard(c->m);
        // Copied under the lock, so that the window text can be stored and the parent told after
        // it is released.
        now = c->text;
        mask = c->eventMask;
    }
    if (change.changed) {
        StoreWindowText(h, now);
        // These two go out only if the event mask asks for them; EN_MAXTEXT below does not depend
        // on it.
        if (mask & ENM_UPDATE) NotifyParent(h, EN_UPDATE);
        if (mask & ENM_CHANGE) NotifyParent(h, EN_CHANGE);
    }
    if (change.hitLimit) NotifyParent(h, EN_MAXTEXT);
    return static_cast<LRESULT>(inserted);
}

// Copies the text under the lock, then feeds the encoded bytes to the callback with the lock
// released.
LRESULT StreamOut(const ControlPtr& c, WPARAM format, EDITSTREAM* es) {
    if (!es || !es->pfnCallback) return 0;
    std::u16string text;
    {
        std::lock_guard<std::mutex> guard(c->m);
        text = c->text;
        if (format & SFF_SELECTION) {
            // Both ends are held to the text's size, as substr throws for a start beyond it.
            size_t start = std::min(c->selStart, text.size());
            text = text.substr(start, std::min(c->selEnd, text.size()) - start);
        }
    }
    std::string bytes = Encode(text, format);
    size_t done = 0;
    while (done < bytes.size()) {
        LONG want = static_cast<LONG>(std::min<size_t>(bytes.size() - done, kChunk));
        LONG wrote = 0;
        auto* at = reinterpret_cast<LPBYTE>(bytes.data() + done);
        DWORD error = es->pfnCallback(es->dwCookie, at, want, &wrote);
        if (error) {
            es->dwError = error;
            break;
        }
        if (wrote <= 0) break;
        // A callback may take less than it was offered; the next call goes on from the first byte
        // not taken.
        done += static_cast<size_t>(std::min(wrote, want));
    }
    // Characters for UTF-16, bytes for the other encodings: 20 bytes of UTF-16 count as 10.
    return static_cast<LRESULT>((format & SF_UNICODE) ? done / 2 : done);
}

}  // namespace

std::u16string RtfText(std::string_view rtf) { return RtfReader(rtf).Run(); }

// Handles what rich edits add and leaves all else to EditLike. The shared pointer held here keeps
// the record alive even if a stream callback destroys the window. At WM_NCCREATE the lookup is
// passed over, since the record is made during that message.
LRESULT RichEditMessage(HWND h, UINT msg, WPARAM wp, LPARAM lp, bool wide) {
    ControlPtr c = msg == WM_NCCREATE ? nullptr : Find(h);
    if (c) {
        switch (msg) {
            case EM_STREAMIN:
                return StreamIn(h, c, wp, reinterpret_cast<EDITSTREAM*>(lp));
            case EM_STREAMOUT:
                return StreamOut(c, wp, reinterpret_cast<EDITSTREAM*>(lp));
            case EM_SETBKGNDCOLOR: {
                std::lock_guard<std::mutex> guard(c->m);
                DWORD old = c->background;
                // Choosing the system colour leaves the stored colour alone, so the next call
                // still returns it as the old one.
                c->systemBackground = wp != 0;
                if (!wp) c->background = static_cast<DWORD>(lp);
                return old;
            }
            case EM_SETEVENTMASK: {
                std::lock_guard<std::mutex> guard(c->m);
                return std::exchange(c->eventMask, static_cast<DWORD>(lp));
            }
            case EM_GETEVENTMASK: {
                std::lock_guard<std::mutex> guard(c->m);
                return c->eventMask;
            }
            case EM_EXLIMITTEXT: {
                std::lock_guard<std::mutex> guard(c->m);
                // Zero or a negative value stands for 65536 characters. Text already longer is not
                // cut here.
                c->limit = lp > 0 ? static_cast<size_t>(lp) : 0x10000;
                return 0;
            }
            case EM_EXGETSEL: {
                auto* range = reinterpret_cast<CHARRANGE*>(lp);
                std::lock_guard<std::mutex> guard(c->m);
                if (range) {
                    range->cpMin = static_cast<LONG>(c->selStart);
                    range->cpMax = static_cast<LONG>(c->selEnd);
                }
                return 0;
            }
            case EM_EXSETSEL: {
                const auto* range = reinterpret_cast<const CHARRANGE*>(lp);
                if (!range) return 0;
                // Called before the lock is taken; the answer is then the end of the selection as
                // it was really stored, which may differ from the one asked for.
                EditLike(h, EM_SETSEL, static_cast<WPARAM>(range->cpMin), range->cpMax, wide,
                         Kind::RichEdit);
                std::lock_guard<std::mutex> guard(c->m);
                return static_cast<LRESULT>(c->selEnd);
            }
            case EM_GETTEXTRANGE: {
                if (!lp) return 0;
                // TEXTRANGEA and TEXTRANGEW have one layout.
                auto* range = reinterpret_cast<TEXTRANGEW*>(lp);
                if (!range->lpstrText) return 0;
                std::u16string part;
                {
                    std::lock_guard<std::mutex> guard(c->m);
                    size_t size = c->text.size();
                    // A negative start counts as 0 and a negative end as the end of the text:
                    // 1..-1 of "hello" gives "ello". An empty or reversed range leaves the part
                    // empty.
                    size_t from = std::min<size_t>(std::max<LONG>(range->chrg.cpMin, 0), size);
                    size_t to =
                        range->chrg.cpMax < 0
                            ? size
                            : std::min<size_t>(static_cast<size_t>(range->chrg.cpMax), size);
                    if (to > from) part = c->text.substr(from, to - from);
                }
                // No buffer size is passed on, so the caller must have room for the range and its
                // terminator.
                return WriteString(part, reinterpret_cast<LPARAM>(range->lpstrText), wide);
            }
            case EM_AUTOURLDETECT:
            case EM_HIDESELECTION:
                return 0;
            case EM_SETCHARFORMAT:
            case EM_SETPARAFORMAT:
            case EM_SETTARGETDEVICE:
                // No formatting is stored, yet the answer is TRUE, which callers read as success.
                return TRUE;
            default:
                break;
        }
    }
    return EditLike(h, msg, wp, lp, wide, Kind::RichEdit);
}

}  // namespace plat::ctl
