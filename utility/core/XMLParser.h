// Kernel 0's scanner: reads XML as a sequence of markers, each running from a
// "<" to the first ">" after it (a CDATA section to its "]]>"). Positions are
// character indices into the scanned text.
#pragma once

#include <afx.h>

#include <string>
#include <string_view>

#include "BasewerkApi.h"
#include "XMLAbstract.h"

class CDictionary;

class BASEWERK_API CXMLParser : public CXMLAbstract {
public:
    // A text read where it lies.
    using Chars = std::basic_string_view<TCHAR>;
    // The buffers a tag is split in, kept by a caller that splits many.
    struct Pieces {
        std::basic_string<TCHAR> tag;
        std::basic_string<TCHAR> section;
        CString key;
        CString value;
    };

    CXMLParser() = default;

    void Assign(LPCTSTR text);
    const CString& Str() const { return m_Text; }
    // Characters a..b inclusive.
    CString Extract(int a, int b) const;

    // The start of the next marker at or after pos, its text in out, and pos on
    // its last ">"; -1 (pos kept) when no complete marker follows.
    int GetNextMarker(int& pos, CString& out) const;
    // The next marker when it is a processing instruction: the new position;
    // otherwise -1 and pos kept.
    int GetNextProperty(int& pos, CString& out) const;

    static bool IsCDATASection(LPCTSTR s);
    static bool IsComment(LPCTSTR s);
    static bool IsDTDProperty(LPCTSTR s);
    static bool IsProperty(LPCTSTR s);
    static bool IsStarting(LPCTSTR s);
    static bool IsStartingAndEnding(LPCTSTR s);
    static bool IsEnding(LPCTSTR s);
    static CString StringEnding(LPCTSTR s);
    static CString StringProperty(LPCTSTR s);
    static CString StringStarting(LPCTSTR s);
    static bool IsValueEmpty(LPCTSTR s);
    static CString StringValueEmpty(LPCTSTR s);
    static int FindQuote(LPCTSTR s, int from);
    // The index of the last character of the attribute section that starts at
    // from; -1 when no further section follows.
    static int GetSection(LPCTSTR s, int from);
    // A tag's name and attributes; false only for a null argument.
    static bool Broke(LPCTSTR marker, CString& name, CDictionary* attributes);
    static CString Line(LPCTSTR s);
    static CString Verify(LPCTSTR s);

    // The same readings over a text in place. GetNextMarker: the positions of the
    // marker's "<" and of its last character.
    static bool FindMarker(Chars text, int pos, int& start, int& last);
    // Broke of a marker (its attributes added to the dictionary as it is).
    static void Broke(Chars marker, CString& name, CDictionary* attributes, Pieces& pieces);
    // Whether an end tag's name (as Broke reads it, after its "/") is the name, without
    // regard to case.
    static bool Ends(Chars endTag, const CString& name, Pieces& pieces);
    // The tests above over a marker in place.
    static bool IsCDATASection(Chars s);
    static bool IsComment(Chars s);
    static bool IsProperty(Chars s);
    static bool IsStarting(Chars s);
    static bool IsStartingAndEnding(Chars s);
    // The characters first .. first + count - 1, cut to the text as CString::Mid cuts
    // them.
    static Chars Part(Chars text, int first, int count);
    // Sets the string to the text's characters.
    static void SetChars(CString& target, Chars text);

private:
    static void BuildArguments(int start, Chars text, CDictionary* attributes, Pieces& pieces);
    static bool VerifyMarker(LPCTSTR s);

    CString m_Text;
};
