#include "Ardavel/WideStringParser.h"

#include <algorithm>
#include <new>

namespace {

bool IsBlank(WCHAR c) { return c == u' ' || c == u'\t'; }

bool IsQuote(WCHAR c) { return c == u'"' || c == u'\''; }

// Appends a piece of the text as a new string; a piece of nothing is the empty word. A tag
// of untrusted text may hold any number of words: the list grows by its own size, so that
// filling it costs linear time.
void AddWord(_WideStringArray* array, const _WideString& word) {
    if (array->get_count() >= array->get_size())
        array->set_delta(std::clamp<DWORD>(array->get_size(), 4, 1u << 20));
    array->addString(word.getData() ? word.getData() : u"");
}

// Whether the text holds the literal at the index (the caller keeps it inside the text).
bool HasAt(const _WideString& text, int at, const char16_t* literal) {
    const WCHAR* units = text.getData() + at;
    for (int i = 0; literal[i]; ++i)
        if (units[i] != literal[i]) return false;
    return true;
}

void AddToken(_WideTagArray* array, const _WideString& text, bool isTag) {
    if (auto* token = new (std::nothrow) _WideTag(text, isTag)) array->addTag(token);
}

}  // namespace

_WideStringParser::~_WideStringParser() = default;

void _WideStringParser::assign(const WCHAR* text) {
    wideString = text;
    position = 0;
}

WCHAR _WideStringParser::nextChar() {
    if (!atText()) return 0xFFFF;
    return wideString.getAt(position++);
}

int _WideStringParser::nextChar(WCHAR character) {
    int found = wideString.find(character, position);
    if (found >= 0) position = found;
    return found;
}

int _WideStringParser::nextString(const WCHAR* text) {
    int found = position >= 0 ? wideString.find(text, position) : -1;
    if (found >= 0) position = found;
    return found;
}

bool _WideStringParser::skipBlank() {
    if (!atText() || !IsBlank(wideString.getAt(position))) return false;
    ++position;
    return true;
}

int _WideStringParser::skipBlanks() {
    int skipped = 0;
    while (skipBlank()) ++skipped;
    return skipped;
}

int _WideStringParser::nextBlank() {
    if (!atText()) return -1;
    int length = textLength();
    for (int i = position; i < length; ++i) {
        if (IsBlank(wideString.getAt(i))) {
            position = i;
            return i;
        }
    }
    position = length;
    return -1;
}

bool _WideStringParser::nextLine(_WideString& line) {
    if (!atText()) return false;
    int feed = wideString.find(u'\n', position);
    int end = feed >= 0 ? feed : textLength();
    _WideString span = wideString.mid(position, end - position);
    position = feed >= 0 ? feed + 1 : end;
    if (span.isEmpty()) return false;
    span.remove(u'\r');
    line = span;
    return true;
}

bool _WideStringParser::nextCode(int& start, int& end) {
    start = wideString.find(u'&', position);
    if (start < 0) return false;
    end = wideString.find(u';', start);
    if (end < 0) {
        position = start + 1;
        return false;
    }
    position = end + 1;
    return true;
}

bool _WideStringParser::nextTag(int& start, int& end, DocType mode) {
    const int length = textLength();
    start = wideString.find(u'<', position);
    // The declaration and the section are searched from the cursor, as a plain ">" is, so
    // an end standing before the "<" shows up as end < start.
    if (mode == DOCTYPE_XML && start >= 0 && start < length - 8) {
        if (HasAt(wideString, start, u"<!DOCTYPE")) {
            end = wideString.find(u"]>", position);
            if (end >= 0) end += 1;
        } else if (HasAt(wideString, start, u"<![CDATA[")) {
            end = wideString.find(u"]]>", position);
            if (end >= 0) end += 2;
        } else {
            end = wideString.find(u'>', position);
        }
    } else {
        end = wideString.find(u'>', position);
    }
    if (start < 0 || end < 0) return false;
    position = end + 1;
    return true;
}

DWORD _WideStringParser::parseTags(_WideTagArray* array, DocType mode, bool reset) {
    if (!array) return 0;
    if (reset) this->reset();
    int pending = position;
    int start = -1, end = -1;
    while (nextTag(start, end, mode)) {
        if (end < start) break;
        if (pending < start) AddToken(array, wideString.mid(pending, start - pending), false);
        AddToken(array, wideString.mid(start, end - start + 1), true);
        pending = end + 1;
    }
    return array->get_count();
}

DWORD _WideStringParser::parseStrings(_WideStringArray* array, bool reset) {
    if (!array) return 0;
    if (reset) this->reset();
    if (position < 0) return array->get_count();
    while (position < textLength()) {
        skipBlanks();
        int start = position;
        int blank = nextBlank();
        if (blank < 0) {
            AddWord(array, wideString.mid(start));
            break;
        }
        AddWord(array, wideString.mid(start, blank - start));
    }
    return array->get_count();
}

DWORD _WideStringParser::parseStringsEx(_WideStringArray* array, bool reset) {
    if (!array) return 0;
    if (reset) this->reset();
    if (position < 0) return array->get_count();
    while (position < textLength()) {
        skipBlanks();
        const int start = position;
        // Quotes are counted once each as the word grows, so a long quoted value with
        // many blanks costs linear time.
        int quotes = 0, counted = start;
        for (;;) {
            int blank = nextBlank();
            if (blank < 0) {
                AddWord(array, wideString.mid(start));
                return array->get_count();
            }
            for (; counted < blank; ++counted)
                if (IsQuote(wideString.getAt(counted))) ++quotes;
            if (quotes != 1) {
                AddWord(array, wideString.mid(start, blank - start));
                break;
            }
            // Inside a quoted value: the blanks belong to the word. The cursor moves past
            // at least one blank, so the scan always advances.
            skipBlanks();
        }
    }
    return array->get_count();
}
