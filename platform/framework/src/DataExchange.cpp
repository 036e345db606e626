// Dialog data exchange and validation.
#include <windows.h>
#include <tchar.h>

#include <cerrno>
#include <cfloat>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "framework/DataExchange.h"
#include "framework/Exceptions.h"
#include "framework/Wnd.h"

namespace {

// The controls' messages (the controls answer them in the build's width).
constexpr UINT kEmSetSel = 0x00B1;
constexpr UINT kEmLimitText = 0x00C5;
constexpr UINT kBmGetCheck = 0x00F0;
constexpr UINT kBmSetCheck = 0x00F1;
constexpr UINT kGetDlgCode = 0x0087;
// One bit of the answer to kGetDlgCode, which can carry several, so it is tested with & and not
// with ==.
constexpr LRESULT kDlgcRadioButton = 0x0040;
constexpr UINT kCbGetLbText = 0x0148;
constexpr UINT kCbGetLbTextLen = 0x0149;
constexpr UINT kCbGetCurSel = 0x0147;
constexpr UINT kCbSelectString = 0x014D;
constexpr UINT kCbSetCurSel = 0x014E;
constexpr UINT kCbFindStringExact = 0x0158;
constexpr UINT kLbSetCurSel = 0x0186;
constexpr UINT kLbGetCurSel = 0x0188;
constexpr UINT kLbGetText = 0x0189;
constexpr UINT kLbGetTextLen = 0x018A;
constexpr UINT kLbSelectString = 0x018C;
constexpr UINT kLbFindStringExact = 0x01A2;
constexpr LRESULT kError = -1;  // CB_ERR, LB_ERR

// Reads the text in two steps, length first and then the characters. An empty window, or a length
// of 0 after a failed call, gives an empty string.
CString WindowText(HWND hWnd) {
    CString text;
    int length = ::GetWindowTextLength(hWnd);
    if (length > 0) {
        // The count passed on includes the terminating zero, hence length + 1 for a buffer set to
        // length characters.
        int got = ::GetWindowText(hWnd, text.GetBufferSetLength(length), length + 1);
        // The text can change between the two calls, so the final length follows what was really
        // copied and is kept within 0 and length.
        text.ReleaseBuffer(got < 0 ? 0 : (got > length ? length : got));
    }
    return text;
}

// Setting the same text again would only make the control notify.
void SetWindowTextIfChanged(HWND hWnd, LPCTSTR text) {
    if (WindowText(hWnd) != text) ::SetWindowText(hWnd, text);
}

// A prompt with %1 and %2 filled in.
CString Prompt(UINT id, const CString& first = CString(), const CString& second = CString()) {
    // A text from the program's string table wins; the built-in English one serves only when the
    // resource is absent. With "1" and "10", "between %1 and %2" becomes "between 1 and 10".
    // Prompts without placeholders pass through unchanged.
    CString text;
    if (!text.LoadString(id)) text = AfxBuiltInPrompt(id);
    text.Replace(_T("%1"), first);
    text.Replace(_T("%2"), second);
    return text;
}

// The message box comes first, because Fail sets the focus and then throws; the focus would
// otherwise be set before the box opens and takes it. Fail must go on throwing on every path,
// since the callers rely on this function not returning.
[[noreturn]] void FailWith(CDataExchange* pDX, const CString& message) {
    AfxMessageBox(message, MB_ICONEXCLAMATION);
    pDX->Fail();
}

// The text as ASCII, or false when it holds anything else.
bool AsciiOf(const CString& text, std::string* out) {
    out->clear();
    for (int i = 0; i < text.GetLength(); ++i) {
        // A negative char turns into a huge unsigned value here, so the test below refuses
        // non-ASCII characters in narrow as well as wide builds.
        auto c = static_cast<unsigned>(text[i]);
        if (c == 0 || c > 0x7F) return false;
        out->push_back(static_cast<char>(c));
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// A whole number with optional blanks around it and an optional sign.
bool ParseInteger(const CString& text, bool allowNegative, long long minValue,
                  unsigned long long maxValue, long long* value) {
    // The steps are blanks, sign, digits, blanks, and then the text must be at its end. The value
    // is written only on success, so a refused text leaves the caller's variable alone.
    std::string s;
    if (!AsciiOf(text, &s)) return false;
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) {
        negative = s[i] == '-';
        ++i;
    }
    // Unsigned targets refuse the minus sign itself, so even "-0" fails for them, while "+5" is
    // accepted.
    if (negative && !allowNegative) return false;
    unsigned long long magnitude = 0;
    size_t start = i;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        magnitude = magnitude * 10 + static_cast<unsigned>(s[i] - '0');
        // Stopping here keeps the multiplication from wrapping: the magnitude before each step is
        // at most 0xFFFFFFFFFF, and ten times that still fits 64 bits. A long run of digits
        // therefore cannot come round to a small, valid-looking number.
        if (magnitude > 0xFFFFFFFFFFull) return false;  // far beyond any target
    }
    // No digit was read, which covers an empty text, blanks alone and a lone sign.
    if (i == start) return false;
    while (i < s.size() && IsBlank(s[i])) ++i;
    // Something other than blanks follows the digits, as in "12x" or "1 2".
    if (i != s.size()) return false;
    if (negative) {
        // Negating minValue directly could overflow for the lowest long long, so 1 is added before
        // and after the change of sign. For -2147483648 this gives 2147483647 + 1 = 2147483648, so
        // "-2147483648" passes and "-2147483649" fails.
        if (magnitude > static_cast<unsigned long long>(-(minValue + 1)) + 1) return false;
        *value = -static_cast<long long>(magnitude);
    } else {
        if (magnitude > maxValue) return false;
        *value = static_cast<long long>(magnitude);
    }
    return true;
}

// Follows the same pattern as ParseInteger: optional blanks, one number, optional blanks, nothing
// else. The value is stored only when the whole text has been accepted.
bool ParseDouble(const CString& text, double* value) {
    std::string s;
    if (!AsciiOf(text, &s)) return false;
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    if (i == s.size()) return false;
    const char* begin = s.c_str() + i;
    char* end = nullptr;
    // strtod reports a range error through errno but does not clear it on success, so an old
    // ERANGE would make a good number fail.
    errno = 0;
    double parsed = std::strtod(begin, &end);
    // end still at begin means that no number was found; ERANGE means that the number does not fit
    // a double, as with "1e999".
    if (end == begin || errno == ERANGE) return false;
    while (*end && IsBlank(*end)) ++end;
    if (*end) return false;
    *value = parsed;
    return true;
}

CString DoubleText(double value) {
    char buffer[64];
    // DBL_DIG is 15 for the usual double, so 0.1 shows as "0.1" and not with the noise of its last
    // binary digits. The decimal point follows the C locale, as it does in strtod, so a text
    // written here can be read back by ParseDouble.
    std::snprintf(buffer, sizeof buffer, "%.*g", DBL_DIG, value);
    return CString(buffer);
}

// The value goes through a variadic call, so the format has to match T exactly. Callers with a
// narrower or differing type cast first.
template <class T>
CString NumberText(const TCHAR* format, T value) {
    CString text;
    text.Format(format, value);
    return text;
}

// Reads or writes one whole-number text.
template <class T>
void ExchangeInteger(CDataExchange* pDX, int nIDC, T& value, bool isSigned, long long minValue,
                     unsigned long long maxValue, UINT failPrompt) {
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        long long parsed = 0;
        // FailWith leaves by an exception, so the assignment below runs only for a number within
        // the limits, and the cast to T loses nothing.
        if (!ParseInteger(WindowText(control), isSigned, minValue, maxValue, &parsed))
            FailWith(pDX, Prompt(failPrompt));
        value = static_cast<T>(parsed);
    } else {
        // Widening to 64 bits lets two formats serve all the target types, and a BYTE of 65 is
        // shown as "65" and not as a character.
        CString text = isSigned ? NumberText(_T("%lld"), static_cast<long long>(value))
                                : NumberText(_T("%llu"), static_cast<unsigned long long>(value));
        SetWindowTextIfChanged(control, text);
    }
}

template <class T>
void FailOutOfRange(CDataExchange* pDX, const CString& minText, const CString& maxText,
                    UINT prompt) {
    // Initial data out of range is the program's business, not the user's.
    if (!pDX->m_bSaveAndValidate) return;
    // The limits arrive as finished texts, so one prompt routine serves whole numbers and doubles.
    FailWith(pDX, Prompt(prompt, minText, maxText));
}

// Asks the control first, so that a control of another window class can also say that it is a
// radio button. Only without that answer do the class name and the button style decide.
bool IsRadioButton(HWND hWnd) {
    if (::SendMessage(hWnd, kGetDlgCode, 0, 0) & kDlgcRadioButton) return true;
    TCHAR className[16] = {};
    ::GetClassName(hWnd, className, 16);
    if (_tcsicmp(className, _T("Button")) != 0) return false;
    // The low four bits of the style hold the button's kind; the other bits are flags and would
    // spoil the comparison.
    DWORD type = static_cast<DWORD>(::GetWindowLong(hWnd, GWL_STYLE)) & 0x0F;
    return type == 0x04 || type == 0x09;  // BS_RADIOBUTTON, BS_AUTORADIOBUTTON
}

// Works for combo and list boxes alike, as the caller names the pair of messages. An error, an
// empty item or a length above 0x100000 gives an empty string before any buffer is made.
CString ItemText(HWND hWnd, UINT lenMessage, UINT textMessage, LRESULT index) {
    CString text;
    LRESULT length = ::SendMessage(hWnd, lenMessage, static_cast<WPARAM>(index), 0);
    if (length <= 0 || length > 0x100000) return text;
    // The text messages take no buffer size, so the buffer must be sized from the length just
    // asked for.
    LPTSTR buffer = text.GetBufferSetLength(static_cast<int>(length));
    LRESULT got = ::SendMessage(hWnd, textMessage, static_cast<WPARAM>(index),
                                reinterpret_cast<LPARAM>(buffer));
    text.ReleaseBuffer(got < 0 ? 0 : static_cast<int>(got > length ? length : got));
    return text;
}

}  // namespace

// The built-in wording that Prompt falls back on. An unknown id yields an empty text, not a null
// pointer, so the result can be assigned without a check.
LPCTSTR AFXAPI AfxBuiltInPrompt(UINT nIDPrompt) {
    switch (nIDPrompt) {
        case AFX_IDP_PARSE_INT:
            return _T("Please enter an integer.");
        case AFX_IDP_PARSE_REAL:
            return _T("Please enter a number.");
        case AFX_IDP_PARSE_INT_RANGE:
            return _T("Please enter an integer between %1 and %2.");
        case AFX_IDP_PARSE_REAL_RANGE:
            return _T("Please enter a number between %1 and %2.");
        case AFX_IDP_PARSE_STRING_SIZE:
            return _T("Please enter no more than %1 characters.");
        case AFX_IDP_PARSE_RADIO_BUTTON:
            return _T("Please select a button.");
        case AFX_IDP_PARSE_BYTE:
            return _T("Please enter an integer between 0 and 255.");
        case AFX_IDP_PARSE_UINT:
            return _T("Please enter a positive integer.");
        default:
            return _T("");
    }
}

// ---- CDataExchange ---------------------------------------------------------------------

CDataExchange::CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
    : m_bSaveAndValidate(bSaveAndValidate),
      m_pDlgWnd(pDlgWnd),
      m_hWndLastControl(nullptr),
      m_bEditLastControl(FALSE) {}

// Each exchange routine that touches a control comes through here, so that Fail and DDV_MaxChars
// know which control was last in hand. A missing control throws before that record is changed.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    HWND control = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
    if (!control) AfxThrowNotSupportedException();
    m_hWndLastControl = control;
    m_bEditLastControl = FALSE;
    return control;
}

HWND CDataExchange::PrepareEditCtrl(int nIDC) {
    HWND control = PrepareCtrl(nIDC);
    // Must follow PrepareCtrl, which resets the flag.
    m_bEditLastControl = TRUE;
    return control;
}

// Focus and selection are for the user's faulty input, so they apply only while saving; the
// exception is thrown in both directions. It ends the whole exchange, and values stored by earlier
// calls stay stored.
void CDataExchange::Fail() {
    if (m_bSaveAndValidate && m_hWndLastControl) {
        ::SetFocus(m_hWndLastControl);
        // The range 0 to -1 selects the entire text, so that typing replaces it.
        if (m_bEditLastControl) ::SendMessage(m_hWndLastControl, kEmSetSel, 0, -1);
    }
    AfxThrowUserException();
}

// ---- texts -----------------------------------------------------------------------------

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = WindowText(control);
    } else {
        SetWindowTextIfChanged(control, value);
    }
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    ExchangeInteger(pDX, nIDC, value, true, -2147483648LL, 2147483647ULL, AFX_IDP_PARSE_INT);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
    // A long of the framework is 32 bits, as on Windows.
    ExchangeInteger(pDX, nIDC, value, true, -2147483648LL, 2147483647ULL, AFX_IDP_PARSE_INT);
}

// Refuses any minus sign and accepts 0 to 4294967295.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    ExchangeInteger(pDX, nIDC, value, false, 0, 0xFFFFFFFFULL, AFX_IDP_PARSE_UINT);
}

// The limit is checked before the cast, so "256" brings up the prompt and does not become 0.
void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, BYTE& value) {
    ExchangeInteger(pDX, nIDC, value, false, 0, 255, AFX_IDP_PARSE_BYTE);
}

void AFXAPI DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
    HWND control = pDX->PrepareEditCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        double parsed = 0;
        if (!ParseDouble(WindowText(control), &parsed)) FailWith(pDX, Prompt(AFX_IDP_PARSE_REAL));
        // Reached only after a successful parse; until then the caller's value keeps its old
        // content.
        value = parsed;
    } else {
        SetWindowTextIfChanged(control, DoubleText(value));
    }
}

// ---- buttons ---------------------------------------------------------------------------

void AFXAPI DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = static_cast<int>(::SendMessage(control, kBmGetCheck, 0, 0));
    } else {
        // The button states run from 0 to 2. Any other value is reset in the caller's variable
        // too, not just for the display.
        if (value < 0 || value > 2) value = 0;
        ::SendMessage(control, kBmSetCheck, static_cast<WPARAM>(value), 0);
    }
}

void AFXAPI DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    // Stays -1 when no button of the group is checked.
    if (pDX->m_bSaveAndValidate) value = -1;
    int index = 0;
    // The group: this button and its siblings up to the next WS_GROUP. The count
    // bounds the walk should the siblings loop.
    for (int guard = 0; control && guard < 10000; ++guard) {
        // Other controls between the buttons are passed over without a number: for radio, static,
        // radio the indexes are 0 and 1.
        if (IsRadioButton(control)) {
            if (pDX->m_bSaveAndValidate) {
                if (::SendMessage(control, kBmGetCheck, 0, 0) != 0) value = index;
            } else {
                ::SendMessage(control, kBmSetCheck, index == value ? 1 : 0, 0);
            }
            ++index;
        }
        control = ::GetWindow(control, GW_HWNDNEXT);
        // Tested after the step to the next sibling, so the WS_GROUP style of the first button
        // does not end the walk at once. The given id should therefore be that of the group's
        // first button.
        if (control && (::GetWindowLong(control, GWL_STYLE) & WS_GROUP)) break;
    }
}

// ---- combo and list boxes --------------------------------------------------------------

void AFXAPI DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        // With nothing selected the answer is -1, and writing -1 back clears the selection, so
        // "none" survives a round trip.
        index = static_cast<int>(::SendMessage(control, kCbGetCurSel, 0, 0));
    } else {
        ::SendMessage(control, kCbSetCurSel, static_cast<WPARAM>(index), 0);
    }
}

void AFXAPI DDX_CBString(CDataExchange* pDX, int nIDC, CString& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        value = WindowText(control);
        if (value.IsEmpty()) {
            // A drop-down list may show its selection without a text of its own.
            LRESULT selection = ::SendMessage(control, kCbGetCurSel, 0, 0);
            // Without a selection the value simply stays empty.
            if (selection != kError)
                value = ItemText(control, kCbGetLbTextLen, kCbGetLbText, selection);
        }
    } else if (::SendMessage(control, kCbSelectString, static_cast<WPARAM>(-1),
                             reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value))) == kError) {
        // No item starts with the value, so it goes into the box's own text. The search above
        // matches beginnings: "Red" can select "Redwood". DDX_CBStringExact is for cases where
        // that is wrong.
        SetWindowTextIfChanged(control, value);
    }
}

void AFXAPI DDX_CBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bSaveAndValidate) {
        DDX_CBString(pDX, nIDC, value);
        return;
    }
    HWND control = pDX->PrepareCtrl(nIDC);
    // The -1 starts the search at the first item. Only a whole item matches, though upper and
    // lower case count as equal.
    LRESULT index = ::SendMessage(control, kCbFindStringExact, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
    if (index < 0) {
        SetWindowTextIfChanged(control, value);
    } else {
        ::SendMessage(control, kCbSetCurSel, static_cast<WPARAM>(index), 0);
    }
}

// Uses -1 for "no selection" in both directions, as DDX_CBIndex does.
void AFXAPI DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        index = static_cast<int>(::SendMessage(control, kLbGetCurSel, 0, 0));
    } else {
        ::SendMessage(control, kLbSetCurSel, static_cast<WPARAM>(index), 0);
    }
}

void AFXAPI DDX_LBString(CDataExchange* pDX, int nIDC, CString& value) {
    HWND control = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        LRESULT selection = ::SendMessage(control, kLbGetCurSel, 0, 0);
        // Item -1 must not be asked for, so no selection is turned into an empty string here.
        value = selection == kError ? CString()
                                    : ItemText(control, kLbGetTextLen, kLbGetText, selection);
    } else {
        ::SendMessage(control, kLbSelectString, static_cast<WPARAM>(-1),
                      reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
    }
}

void AFXAPI DDX_LBStringExact(CDataExchange* pDX, int nIDC, CString& value) {
    if (pDX->m_bSaveAndValidate) {
        DDX_LBString(pDX, nIDC, value);
        return;
    }
    HWND control = pDX->PrepareCtrl(nIDC);
    LRESULT index = ::SendMessage(control, kLbFindStringExact, static_cast<WPARAM>(-1),
                                  reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(value)));
    // A list box has no text field to fall back on; without a match the selection stays as it was.
    if (index >= 0) ::SendMessage(control, kLbSetCurSel, static_cast<WPARAM>(index), 0);
}

void AFXAPI DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // An exchange runs many times over a dialog's life, but the control is attached only once. The
    // direction does not matter here.
    if (rControl.m_hWnd) return;
    HWND control = pDX->PrepareCtrl(nIDC);
    if (!rControl.SubclassWindow(control)) AfxThrowNotSupportedException();
}

// ---- validation ------------------------------------------------------------------------

void AFXAPI DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
    // Call this right after the DDX_Text of the same control, because both the failure and the
    // limit below act on the control prepared last.
    if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
        FailWith(pDX, Prompt(AFX_IDP_PARSE_STRING_SIZE, NumberText(_T("%d"), nChars)));
    }
    // Sent when loading too, so that the edit control itself stops typing at nChars. Controls not
    // prepared as edit controls are left out, since the message is meant for edits.
    if (pDX->m_hWndLastControl && pDX->m_bEditLastControl)
        ::SendMessage(pDX->m_hWndLastControl, kEmLimitText, static_cast<WPARAM>(nChars), 0);
}

// Both limits are allowed values. As in the other range checks, a value out of range stops the
// exchange only while saving; FailOutOfRange returns quietly when loading.
void AFXAPI DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
    if (value < minVal || value > maxVal)
        FailOutOfRange<int>(pDX, NumberText(_T("%d"), minVal), NumberText(_T("%d"), maxVal),
                            AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal) {
    if (value < minVal || value > maxVal)
        FailOutOfRange<long>(pDX, NumberText(_T("%ld"), minVal), NumberText(_T("%ld"), maxVal),
                             AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal) {
    if (value < minVal || value > maxVal)
        FailOutOfRange<UINT>(pDX, NumberText(_T("%u"), minVal), NumberText(_T("%u"), maxVal),
                             AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxDWord(CDataExchange* pDX, DWORD value, DWORD minVal, DWORD maxVal) {
    if (value < minVal || value > maxVal)
        FailOutOfRange<DWORD>(pDX, NumberText(_T("%u"), minVal), NumberText(_T("%u"), maxVal),
                              AFX_IDP_PARSE_INT_RANGE);
}

// The limits are cast to UINT so that they match %u and print as numbers.
void AFXAPI DDV_MinMaxByte(CDataExchange* pDX, BYTE value, BYTE minVal, BYTE maxVal) {
    if (value < minVal || value > maxVal)
        FailOutOfRange<BYTE>(pDX, NumberText(_T("%u"), static_cast<UINT>(minVal)),
                             NumberText(_T("%u"), static_cast<UINT>(maxVal)),
                             AFX_IDP_PARSE_INT_RANGE);
}

void AFXAPI DDV_MinMaxDouble(CDataExchange* pDX, const double& value, double minVal,
                             double maxVal) {
    // The limits are shown through DoubleText, so the prompt writes numbers as the edit control
    // does.
    if (value < minVal || value > maxVal)
        FailOutOfRange<double>(pDX, DoubleText(minVal), DoubleText(maxVal),
                               AFX_IDP_PARSE_REAL_RANGE);
}
