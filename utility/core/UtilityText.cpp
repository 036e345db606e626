// CUtility: numbers and texts, characters and bits, enumeration names and the
// small text helpers.
#include "Utility.h"

#include <cstdint>

namespace {

// HexValue searches this table without changing case, so 'A' is 10 but 'a' is no digit there.
// HexToInt and IsHexString lower the character first and use the other table, so they take both
// cases.
const TCHAR kHexDigits[] = _T("0123456789ABCDEF");
const TCHAR kLowerHexDigits[] = _T("0123456789abcdef");

size_t Length(LPCTSTR text) { return text ? _tcslen(text) : 0; }

// Unsigned code of a character of the build's width.
unsigned Code(TCHAR ch) {
#ifdef UNICODE
    return static_cast<WORD>(ch);
#else
    // Going through unsigned char keeps characters from 0x80 up positive where char is signed:
    // 0xE9 gives 233, not -23.
    return static_cast<unsigned char>(ch);
#endif
}

// The position in the digit text is the digit's value. The search stops at the closing zero, so a
// zero character gives -1.
int IndexIn(const TCHAR* digits, TCHAR ch) {
    for (int i = 0; digits[i]; ++i)
        if (digits[i] == ch) return i;
    return -1;
}

struct EnumName {
    int value;
    LPCTSTR name;
};

// Case is ignored, and a null or unknown name gives the fallback, so callers can't tell a bad name
// from the fallback's own name.
int ReadName(const EnumName* table, size_t count, LPCTSTR name, int fallback) {
    if (!name) return fallback;
    CString text(name);
    for (size_t i = 0; i < count; ++i)
        if (text.CompareNoCase(table[i].name) == 0) return table[i].value;
    return fallback;
}

// The reverse of ReadName over the same tables. The first entry with the value wins, so an entry's
// place would matter if two shared a value.
CString WriteName(const EnumName* table, size_t count, int value, LPCTSTR fallback) {
    for (size_t i = 0; i < count; ++i)
        if (table[i].value == value) return table[i].name;
    return fallback;
}

// Each table serves both directions, name to value and value to name, so one new entry here
// extends both.
const EnumName kControlStyles[] = {
    {csStandard, _T("Standard")}, {csBmp, _T("Bmp")},   {csWinXP, _T("WinXP")},
    {csFlash, _T("Flash")},       {csAnim, _T("Anim")}, {csWinXPEx, _T("WinXPEx")},
    {csAlpha, _T("Alpha")},
};
const EnumName kTextAligns[] = {
    {taLeft, _T("Left")},
    {taCenter, _T("Center")},
    {taRight, _T("Right")},
};
const EnumName kMenuOptions[] = {
    {moStandard, _T("Standard")},
    {moCheckBox, _T("CheckBox")},
    {moChecked, _T("Checked")},
};
const EnumName kMenuTypes[] = {
    {mtString, _T("String")},
    {mtSeparator, _T("Separator")},
};
const EnumName kVirtualCtrlTypes[] = {
    {vctUnknown, _T("Unknown")},
    {vctImage, _T("Image")},
    {vctAnim, _T("Anim")},
};

// The size comes from the array's type, so it follows the table when entries are added, and a
// plain pointer does not compile.
template <size_t N>
constexpr size_t Count(const EnumName (&)[N]) {
    return N;
}

}  // namespace

// ---- numbers and texts ---------------------------------------------------------

CString CUtility::IntToStr(int value) {
    CString text;
    text.Format(_T("%d"), value);
    return text;
}

int CUtility::StrToInteger(LPCTSTR text) { return text ? _ttoi(text) : 0; }

int CUtility::StrToInteger(const CString* text) { return text ? _ttoi(text->GetString()) : 0; }

// Digits are written from the first set bit down: 5 gives "101". Zero has no set bit and gives an
// empty text, and a negative value gives all 32 digits of its two's complement.
CString CUtility::IntToBin(int value) {
    CString text;
    uint32_t bits = static_cast<uint32_t>(value);
    bool started = false;
    for (int bit = 31; bit >= 0; --bit) {
        bool set = (bits >> bit) & 1u;
        if (set) started = true;
        if (started) text.AppendChar(set ? _T('1') : _T('0'));
    }
    return text;
}

// Only the low byte is written: 0x1FF gives "FF". The width pads with zeros and never cuts, so 10
// with width 2 gives "0A".
CString CUtility::IntToHex(int value, int width) {
    CString text;
    text.Format(_T("%X"), value & 255);
    return LeadingZero(text, width);
}

CString CUtility::DWordToHex(DWORD value) {
    CString text;
    text.Format(_T("0x%08X"), static_cast<unsigned>(value));
    return text;
}

int CUtility::HexValue(TCHAR ch) { return ch ? IndexIn(kHexDigits, ch) : -1; }

// Reads the form DWordToHex writes: exactly ten characters with a small 'x' in second place and
// capital digits. Any other length, or null, gives 0. The first character is not checked.
DWORD CUtility::HexToDWord(LPCTSTR text) {
    if (!text || _tcslen(text) != 10 || text[1] != _T('x')) return 0;
    uint32_t value = 0;
    for (int i = 0; i < 8; ++i) {
        // A character that is no digit counts as -1 in its place, as stored files
        // were always read.
        uint32_t place = 1u << (4 * (7 - i));
        // The sum is unsigned, so a -1 wraps instead of overflowing. "0x0000001F" gives 16 + 15 =
        // 31, while "0x0000001G" gives 16 - 1 = 15.
        value += static_cast<uint32_t>(HexValue(text[2 + i])) * place;
    }
    return value;
}

int CUtility::HexToInt(LPCTSTR text) {
    if (!text) return -1;
    // The decimal reading is tried first, so "10" is ten and not sixteen; only a text with a
    // letter from a to f, such as "1F" (31), is read as hexadecimal. An empty text passes as
    // decimal and gives 0.
    if (IsDecimalString(text)) return _ttoi(text);
    if (!IsHexString(text)) return -1;
    size_t length = _tcslen(text);
    uint32_t value = 0;
    for (size_t i = 0; i < length; ++i) {
        TCHAR ch = static_cast<TCHAR>(_totlower(text[i]));
        uint32_t digit = static_cast<uint32_t>(IndexIn(kLowerHexDigits, ch));
        // The remainder keeps the shift below 32, since C++ leaves a wider shift of a 32-bit value
        // undefined. For up to eight digits it changes nothing.
        value += digit << ((4 * (length - 1 - i)) % 32);
    }
    return static_cast<int>(value);
}

// Signs and blanks are refused, so "-5" is not decimal here. An empty text has no wrong character
// and passes.
bool CUtility::IsDecimalString(LPCTSTR text) {
    if (!text) return false;
    for (; *text; ++text)
        if (*text < _T('0') || *text > _T('9')) return false;
    return true;
}

bool CUtility::IsHexString(LPCTSTR text) {
    if (!text) return false;
    for (; *text; ++text)
        if (IndexIn(kLowerHexDigits, static_cast<TCHAR>(_totlower(*text))) < 0) return false;
    return true;
}

// Two capital hexadecimal digits make one character: "4F" is 16 * 4 + 15 = 79, the letter O. Any
// other length gives the zero character.
TCHAR CUtility::IA5ToChar(LPCTSTR text) {
    if (Length(text) != 2) return 0;
    return static_cast<TCHAR>(16 * HexValue(text[0]) + HexValue(text[1]));
}

// Four digits make one UTF-16 unit, the highest first: "20AC" is 8192 + 160 + 12 = 8364.
WCHAR CUtility::IA5ToWChar(LPCTSTR text) {
    if (Length(text) != 4) return 0;
    int value = 0;
    for (int i = 0; i < 4; ++i) value = value * 16 + HexValue(text[i]);
    return static_cast<WCHAR>(value);
}

CString CUtility::IA5ToStr(LPCTSTR text) {
    CString result;
    size_t length = Length(text);
    // Testing i + 1 keeps the pair inside the text, so an odd last character is dropped: "41424"
    // gives "AB". Writing the bound this way also avoids length - 1, which would wrap for an empty
    // text.
    for (size_t i = 0; i + 1 < length; i += 2) {
        // The closing zero is needed because IA5ToChar measures its argument and accepts only
        // length 2.
        TCHAR pair[3] = {text[i], text[i + 1], 0};
        result.AppendChar(IA5ToChar(pair));
    }
    return result;
}

CString CUtility::HexToStr(LPCTSTR text) { return IA5ToStr(text); }

CString CUtility::IA5ToWStr(LPCTSTR text) {
    // The units are gathered in a wide string whatever the build and converted once at the end, so
    // the two halves of a surrogate pair reach the conversion together. An incomplete last group
    // is dropped.
    CStringW units;
    size_t length = Length(text);
    for (size_t i = 0; i + 3 < length; i += 4) {
        TCHAR group[5] = {text[i], text[i + 1], text[i + 2], text[i + 3], 0};
        units.AppendChar(IA5ToWChar(group));
    }
    return CString(units);
}

// Two capital digits per character, "AB" giving "4142", which IA5ToStr can read back. Only the low
// byte of a code is kept, so a character above 0xFF does not survive the round trip.
CString CUtility::StrToIA5(LPCTSTR text) {
    CString result;
    for (size_t i = 0, length = Length(text); i < length; ++i)
        result += IntToHex(static_cast<int>(Code(text[i]) & 0xFF), 2);
    return result;
}

CString CUtility::StrToHex(LPCTSTR text) { return StrToIA5(text); }

CString CUtility::BoolToStr(bool value) { return value ? _T("TRUE") : _T("FALSE"); }

CString CUtility::BoolToStr(int value) { return BoolToStr(value != 0); }

// Only "TRUE", in any case, is true; null, "1" and "yes" are all false.
bool CUtility::StrToBool(LPCTSTR text) {
    return text && CString(text).CompareNoCase(_T("TRUE")) == 0;
}

// ---- characters, bits and padding ----------------------------------------------

TCHAR CUtility::Chr(int n) { return static_cast<TCHAR>(static_cast<signed char>(n & 0xFF)); }

// Goes through Code, so the result is never negative, even for 8-bit characters from 0x80 up.
int CUtility::Ord(TCHAR ch) { return static_cast<int>(Code(ch)); }

TCHAR CUtility::CarriageReturn() { return 13; }

TCHAR CUtility::LineFeed() { return 10; }

// The bit number is taken modulo 32, so 33 tests bit 1. The unsigned shift lets bit 31 be tested
// like the others.
bool CUtility::TestBit(int bit, int value) {
    return (static_cast<uint32_t>(value) >> (bit & 31)) & 1u;
}

// All the flags must be set, whereas ContainsOneOfFlags needs just one: for value 5 and flags 6
// this is false and the other true. With no flags at all, this is true and the other false.
bool CUtility::ContainsFlag(int value, int flags) { return (value & flags) == flags; }

bool CUtility::ContainsOneOfFlags(int value, int flags) { return (value & flags) != 0; }

// Fills on the left up to the width: "7" with '0' and 3 gives "007". A longer text comes back
// whole.
CString CUtility::WhiteString(LPCTSTR text, TCHAR fill, int width) {
    CString result(text ? text : _T(""));
    if (result.GetLength() < width) result = CString(fill, width - result.GetLength()) + result;
    return result;
}

CString CUtility::LeadingZero(LPCTSTR text, int width) { return WhiteString(text, _T('0'), width); }

// ---- enumeration names ---------------------------------------------------------

TControlStyle CUtility::ControlStyle(LPCTSTR name) {
    return static_cast<TControlStyle>(
        ReadName(kControlStyles, Count(kControlStyles), name, csStandard));
}

CString CUtility::ControlStyleString(int value) {
    return WriteName(kControlStyles, Count(kControlStyles), value, _T("Standard"));
}

TTextAlign CUtility::TextAlign(LPCTSTR name) {
    // An unknown name becomes centred, not left; TextAlignString falls back to the same alignment.
    return static_cast<TTextAlign>(ReadName(kTextAligns, Count(kTextAligns), name, taCenter));
}

CString CUtility::TextAlignString(int value) {
    return WriteName(kTextAligns, Count(kTextAligns), value, _T("Center"));
}

TMenuOption CUtility::MenuOption(LPCTSTR name) {
    return static_cast<TMenuOption>(ReadName(kMenuOptions, Count(kMenuOptions), name, moStandard));
}

CString CUtility::MenuOptionString(int value) {
    return WriteName(kMenuOptions, Count(kMenuOptions), value, _T("Standard"));
}

TMenuType CUtility::MenuType(LPCTSTR name) {
    return static_cast<TMenuType>(ReadName(kMenuTypes, Count(kMenuTypes), name, mtString));
}

CString CUtility::MenuTypeString(int value) {
    return WriteName(kMenuTypes, Count(kMenuTypes), value, _T("String"));
}

TVirtualCtrlType CUtility::VirtualControlType(LPCTSTR name) {
    return static_cast<TVirtualCtrlType>(
        ReadName(kVirtualCtrlTypes, Count(kVirtualCtrlTypes), name, vctUnknown));
}

CString CUtility::VirtualControlTypeString(int value) {
    return WriteName(kVirtualCtrlTypes, Count(kVirtualCtrlTypes), value, _T("Unknown"));
}

// ---- other text helpers --------------------------------------------------------

WCHAR* CUtility::StrToUnicode(LPCTSTR text) {
    // The copy is allocated with new[], so the caller must release it with delete[]. Null gives an
    // empty text, not a null pointer.
    CStringW wide(text ? text : _T(""));
    WCHAR* copy = new WCHAR[wide.GetLength() + 1];
    for (int i = 0; i < wide.GetLength(); ++i) copy[i] = wide[i];
    copy[wide.GetLength()] = 0;
    return copy;
}

char* CUtility::StrToMBCS(LPCTSTR text) {
    CStringA bytes(text ? text : _T(""));
    // Sized in bytes after the conversion, since one character may take several bytes in a
    // multibyte page. The caller releases it with delete[].
    char* copy = new char[bytes.GetLength() + 1];
    memcpy(copy, bytes.GetString(), bytes.GetLength());
    copy[bytes.GetLength()] = 0;
    return copy;
}

CString CUtility::MultiCompilLibrary(LPCTSTR path) {
    CString name(path ? path : _T(""));
#ifdef UNICODE
    // The extension starts at the last dot of the file-name part; a name without
    // one gets the "U" at its end.
    int separator = -1;
    for (int i = 0; i < name.GetLength(); ++i)
        if (name[i] == _T('\\') || name[i] == _T('/')) separator = i;
    int dot = name.ReverseFind(_T('.'));
    // A dot before the last separator belongs to a folder: "a.b\foo" becomes "a.b\fooU", while
    // "a.b\foo.dll" becomes "a.b\fooU.dll". With neither dot nor separator both are -1, and this
    // test covers that case too.
    if (dot <= separator) dot = name.GetLength();
    return name.Left(dot) + _T("U") + name.Mid(dot);
#else
    return name;
#endif
}

CString CUtility::CreateMutexNameFromFile(CString name) {
    // The name is a copy, so the caller's text stays as it was. Backslashes must go because
    // Windows reserves them for the namespace prefix of kernel object names. "{A.B}" gives
    // "_A_B__MUTEX_".
    for (TCHAR ch : {_T('{'), _T('}'), _T('\\'), _T('.'), _T(' ')}) name.Replace(ch, _T('_'));
    return name + _T("_MUTEX_");
}

bool CUtility::IsUsbSymbolicLink(const CString& name) {
    // Seven is the length of the prefix compared below; only that head is lowered, so case does
    // not matter.
    if (name.GetLength() < 7) return false;
    CString head = name.Left(7);
    head.MakeLower();
    return head == _T("\\\\?\\usb");
}

CString CUtility::MakeShortString(CDC* pDC, LPCTSTR text, int width) {
    CString full(text ? text : _T(""));
    if (!pDC || full.IsEmpty() || pDC->GetTextExtent(full).cx <= width) return full;
    const CString dots(_T("..."));
    int dotsWidth = pDC->GetTextExtent(dots).cx;
    int length = full.GetLength();
    // Drops one character at a time until the rest and the dots fit. At least one character stays,
    // so for a very small width the result can still be wider than asked.
    while (length > 1) {
        --length;
        if (pDC->GetTextExtent(full.GetString(), length).cx + dotsWidth <= width) break;
    }
    return full.Left(length) + dots;
}
