// `_WideStringParser`: a cursor over a copy of a UTF-16 text, with small scanning steps and
// the tokenizers that cut markup into tags and text runs, and a line into words.
//
// Every step searches from the cursor without copying the text. A cursor outside the text
// (negative or past its end) finds nothing and reads nothing.
#pragma once

#include "Ardavel/WideString.h"
#include "Ardavel/WideStringArray.h"
#include "Ardavel/WideTagArray.h"

class ARDAVEL_API _WideStringParser : public _Object {
public:
    // How `nextTag` finds the end of a tag. In the XML mode a "<!DOCTYPE" declaration runs
    // to its "]>" and a "<![CDATA[" section to its "]]>"; every other mode ends a tag at
    // the first ">".
    enum DocType {
        DOCTYPE_TEXT = 0,
        DOCTYPE_XML = 3,
    };

    _WideStringParser() = default;
    _WideStringParser(const WCHAR* text) : wideString(text) {}
    _WideStringParser(const _WideStringParser& other) = default;
    _WideStringParser& operator=(const _WideStringParser& other) = default;
    ~_WideStringParser() override;

    void assign(const WCHAR* text);
    void reset() { position = 0; }
    void seek(int p) { position = p; }
    void set_position(int p) { position = p; }
    int get_position() const { return position; }
    void increment() { ++position; }
    void decrement() {
        if (position > 0) --position;
    }
    void offset(int n) { position += n; }
    _WideString get_wideString() const { return wideString; }
    // Keeps the cursor where it is.
    void set_wideString(const WCHAR* text) { wideString = text; }
    void _initialize() { position = 0; }
    void _uninitialize() {}

    // The unit under the cursor, which moves past it; 0xFFFF (and no move) outside the text.
    WCHAR nextChar();
    // The index of the next occurrence from the cursor, which moves there; -1 and no move
    // when there is none.
    int nextChar(WCHAR character);
    int nextString(const WCHAR* text);
    bool skipBlank();
    int skipBlanks();
    // The index of the next blank or tab from the cursor, which moves there; when none
    // follows the cursor moves to the end and the answer is -1.
    int nextBlank();
    // The text up to the next line feed, without carriage returns; false for an empty line
    // or at the end, leaving `line` as it was. The cursor moves past the line feed.
    bool nextLine(_WideString& line);
    // The next "&" .. ";" span from the cursor. Without a "&", start is -1; without a later
    // ";", end is -1 and the cursor moves just past the "&"; both answer false.
    bool nextCode(int& start, int& end);
    int nextPart() { return 0; }
    // The next tag from the cursor: start at its "<", end at its closing ">", the cursor just
    // past the end. A ">" that stands before the "<" is still reported (end < start), so a
    // caller sees stray markup; false when either is missing, and the cursor stays.
    bool nextTag(int& start, int& end, DocType mode);

    // Appends the tag and text tokens from the cursor on and answers the array's count.
    // Stops at the first tag whose end precedes its start and at the first tag without an
    // end; text after the last tag gives no token.
    DWORD parseTags(_WideTagArray* array, DocType mode, bool reset);
    // Appends the blank-separated words from the cursor on and answers the array's count;
    // trailing blanks give one last empty word.
    DWORD parseStrings(_WideStringArray* array, bool reset);
    // As `parseStrings`, but a word with one open quote (double or single) runs on,
    // blanks included, until its quote count is no longer one.
    DWORD parseStringsEx(_WideStringArray* array, bool reset);

private:
    int textLength() const { return wideString.getData() ? wideString.get_length() : 0; }
    bool atText() const { return position >= 0 && position < textLength(); }

    int position = 0;
    _WideString wideString;
};
