/*
 * Compiles a mask into a list of counted character classes and checks whole texts against it.
 * Analyse walks the mask once, adding or extending an element for a class character and letting
 * the quantifiers *, + and {m,n} change the counts of the latest one. Validate then passes one
 * shared position through the elements in order. Each IsOk takes as many fitting characters as its
 * maximum allows and never gives one back, and the last element must finish exactly at the end of
 * the text.
 */
#include "FormatChar.h"

#include <climits>

namespace {

// Adds in 64 bits, where the sum of two ints cannot overflow, and then clamps.
int SaturatingAdd(int a, int b) {
    const long long sum = static_cast<long long>(a) + b;
    if (sum > INT_MAX) {
        return INT_MAX;
    }
    if (sum < INT_MIN) {
        return INT_MIN;
    }
    return static_cast<int>(sum);
}

unsigned short CodeUnit(TCHAR c) {
#ifdef UNICODE
    return static_cast<unsigned short>(c);
#else
    // Going through unsigned char avoids sign extension: with a signed char, byte 0xE9 would
    // otherwise become 0xFFE9.
    return static_cast<unsigned char>(c);
#endif
}

// The step from one count to another, itself kept within int.
int DeltaTo(int from, int to) {
    const long long delta = static_cast<long long>(to) - from;
    return delta > INT_MAX ? INT_MAX : delta < INT_MIN ? INT_MIN : static_cast<int>(delta);
}

bool IsSeparator(unsigned short c) {
    return c == ' ' || c == ',' || c == '-' || c == '.' || c == ':' || c == '@';
}

bool IsMaskChar(unsigned short c) {
    return IsSeparator(c) || c == 'A' || c == 'a' || c == 'N' || c == 'M' || c == 'C' || c == 'c';
}

bool IsDigit(unsigned short c) { return c >= '0' && c <= '9'; }

}  // namespace

CFormatChar::CFormatChar(unsigned short type, int index, int minimum, int maximum)
    : m_type(type), m_index(index), m_minimum(minimum), m_maximum(maximum) {}

unsigned short CFormatChar::GetCharType() const { return m_type; }

int CFormatChar::IsSameCharType(unsigned short type) const { return m_type == type ? 1 : 0; }

int CFormatChar::GetMinCharsNb() const { return m_minimum; }

int CFormatChar::GetMaxCharsNb() const { return m_maximum; }

void CFormatChar::AdjustMinCharsNb(int delta) { m_minimum = SaturatingAdd(m_minimum, delta); }

void CFormatChar::AdjustMaxCharsNb(int delta) { m_maximum = SaturatingAdd(m_maximum, delta); }

int CFormatChar::VerifyChar(unsigned short character) const {
    // All separators form one class: a '-' in the mask also accepts a '.' in the text.
    if (IsSeparator(m_type)) {
        return IsSeparator(character) ? 1 : 0;
    }
    switch (m_type) {
        case 'A':
            return character >= 'A' && character <= 'Z' ? 1 : 0;
        case 'a':
            return character >= 'a' && character <= 'z' ? 1 : 0;
        case 'N':
            return IsDigit(character) ? 1 : 0;
        case 'M':
            return character != '@' ? 1 : 0;
        case 'C':
            return 1;
        case 'c':
            return IsSeparator(character) ? 0 : 1;
        default:
            return 0;
    }
}

int CFormatChar::IsOk(CString text, int& position) {
    const int length = text.GetLength();
    if (position < 0 || position > length) {
        return 0;
    }
    // A minimum driven below zero by repeated quantifiers asks for nothing.
    const int minimum = m_minimum < 0 ? 0 : m_minimum;
    const int remaining = length - position;
    // At the end of the text only an element that needs nothing still fits, and position stays
    // put.
    if (remaining == 0) {
        return m_minimum <= 0 ? 1 : 0;
    }
    if (remaining < minimum) {
        return 0;
    }
    for (int i = 0; i < minimum; ++i) {
        if (!VerifyChar(CodeUnit(text[position + i]))) {
            return 0;
        }
    }
    // A maximum not above the minimum adds nothing: A{3} is parsed as minimum 3 and maximum 0, and
    // takes exactly three characters.
    if (m_maximum != -1 && m_maximum <= minimum) {
        position += minimum;
        return 1;
    }
    const int limit = m_maximum == -1 || m_maximum > remaining ? remaining : m_maximum;
    int taken = minimum;
    // Takes all it can: with the mask C*N the text "12" fails, because C* uses up both digits and
    // leaves none for N.
    while (taken < limit && VerifyChar(CodeUnit(text[position + taken]))) {
        ++taken;
    }
    position += taken;
    return 1;
}

CFormatCharParser::CFormatCharParser(LPCTSTR mask) {
    if (mask != nullptr) {
        m_mask = mask;
    }
    Analyse(mask);
}

CFormatCharParser::~CFormatCharParser() {
    Clean();
    m_elements.RemoveAll();
}

void CFormatCharParser::SetFormatString(LPCTSTR mask) {
    // The old elements go first, because Analyse appends to the list.
    Clean();
    m_mask = mask != nullptr ? CString(mask) : CString();
    Analyse(mask);
}

bool CFormatCharParser::Validate(LPCTSTR text) {
    if (text == nullptr) {
        return false;
    }
    const int count = static_cast<int>(m_elements.GetSize());
    // A mask that gave no elements accepts any text but null.
    if (count == 0) {
        return true;
    }
    const CString whole(text);
    int position = 0;
    for (int i = 0; i < count; ++i) {
        auto* element = static_cast<CFormatChar*>(m_elements.GetAt(i));
        if (!element->IsOk(whole, position)) {
            return false;
        }
    }
    return position == whole.GetLength();
}

void CFormatCharParser::Analyse(LPCTSTR mask) {
    if (mask == nullptr) {
        return;
    }
    CFormatChar* current = nullptr;
    CFormatChar* openForJoin = nullptr;
    const CString text(mask);
    const int length = text.GetLength();
    for (int i = 0; i < length; ++i) {
        const unsigned short c = CodeUnit(text[i]);
        if (IsMaskChar(c)) {
            // A join closes the element, so AAA gives one element with counts 2,2 and a second
            // with 1,1. A quantifier does not close it: N+N becomes a single element with minimum
            // 2 and no upper limit.
            if (openForJoin != nullptr && openForJoin->IsSameCharType(c)) {
                openForJoin->AdjustMinCharsNb(1);
                // An element without upper limit keeps it when joined.
                if (openForJoin->GetMaxCharsNb() != -1) {
                    openForJoin->AdjustMaxCharsNb(1);
                }
                current = openForJoin;
                openForJoin = nullptr;
            } else {
                current = new CFormatChar(c, static_cast<int>(m_elements.GetSize()), 1, 1);
                m_elements.Add(current);
                openForJoin = current;
            }
        } else if (c == '*') {
            if (current != nullptr) {
                current->AdjustMinCharsNb(-1);
                // The delta is chosen to land on the no-limit mark: from a maximum of 1 it is -2,
                // which gives -1.
                current->AdjustMaxCharsNb(DeltaTo(current->GetMaxCharsNb(), -1));
            }
        } else if (c == '+') {
            if (current != nullptr) {
                current->AdjustMaxCharsNb(DeltaTo(current->GetMaxCharsNb(), -1));
            }
        } else if (c == '{') {
            const int close = text.Find(_T('}'), i + 1);
            // An unclosed brace ends the analysis; the elements made so far stay in force.
            if (close < 0) {
                return;
            }
            // m, then n after the first non-digit; a third number is ignored.
            int numbers[2] = {0, 0};
            int which = 0;
            for (int k = i + 1; k < close; ++k) {
                const unsigned short d = CodeUnit(text[k]);
                if (!IsDigit(d)) {
                    ++which;
                } else if (which < 2) {
                    const int digit = d - '0';
                    // The test comes before the multiplication, so a long run of digits stops at
                    // INT_MAX instead of overflowing.
                    numbers[which] = numbers[which] > (INT_MAX - digit) / 10
                                         ? INT_MAX
                                         : numbers[which] * 10 + digit;
                }
            }
            if (current != nullptr) {
                // The -1 offsets the one character that the class letter already counted: A{2,4}
                // starts at 1,1 and ends at 2,4. A missing limit set by an earlier * or + is kept.
                current->AdjustMinCharsNb(SaturatingAdd(numbers[0], -1));
                if (current->GetMaxCharsNb() != -1) {
                    current->AdjustMaxCharsNb(SaturatingAdd(numbers[1], -1));
                }
            }
            // Skips the brace's content; otherwise the comma in {2,4} would be read as a separator
            // element.
            i = close;
        }
    }
}

void CFormatCharParser::Clean() {
    for (INT_PTR i = 0; i < m_elements.GetSize(); ++i) {
        delete static_cast<CFormatChar*>(m_elements.GetAt(i));
    }
    m_elements.RemoveAll();
}

bool CFormatCharParser::IsInteger(LPCTSTR) { return false; }

bool CFormatCharParser::IsFloat(LPCTSTR) { return false; }
