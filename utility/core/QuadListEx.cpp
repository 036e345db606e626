// The name and number list and its text file.
#include "QuadListEx.h"

#include <tchar.h>

#include "Utility.h"

namespace {

// Lets callers pass null for a name or number; it is stored as an empty text.
LPCTSTR Text(LPCTSTR text) { return text != nullptr ? text : _T(""); }

}  // namespace

CQuadListItemEx::CQuadListItemEx()
    : m_name(std::make_unique<CString>()), m_number(std::make_unique<CString>()) {}

CQuadListItemEx::CQuadListItemEx(LPCTSTR name, LPCTSTR number)
    : m_name(std::make_unique<CString>(Text(name))),
      m_number(std::make_unique<CString>(Text(number))) {}

CQuadListItemEx::~CQuadListItemEx() = default;

CString CQuadListItemEx::GetName() { return *m_name; }

CString CQuadListItemEx::GetNumber() { return *m_number; }

void CQuadListItemEx::SetName(LPCTSTR text) { *m_name = Text(text); }

void CQuadListItemEx::SetNumber(LPCTSTR text) { *m_number = Text(text); }

CString CQuadListItemEx::StringStream() {
    CString text;
    text.Format(_T("%s\t;%s\r\n"), static_cast<LPCTSTR>(*m_name), static_cast<LPCTSTR>(*m_number));
    return text;
}

CQuadListEx::CQuadListEx() = default;

CQuadListEx::~CQuadListEx() {
    // CPtrArray frees its pointers but not the objects behind them, so each item is taken out of
    // the array and then deleted.
    while (GetSize() > 0) {
        CQuadListItemEx* item = GetQuadListItemEx(0);
        RemoveAt(0);
        delete item;
    }
}

int CQuadListEx::Add(LPCTSTR name, LPCTSTR number) {
    return Add(new CQuadListItemEx(name, number));
}

int CQuadListEx::Add(CQuadListItemEx* item) {
    // Holds the item while the array grows: if CPtrArray::Add throws, the item is deleted. Once
    // the array has the pointer, release hands ownership to the list.
    std::unique_ptr<CQuadListItemEx> owned(item);
    int index = static_cast<int>(CPtrArray::Add(item));
    owned.release();
    return index;
}

int CQuadListEx::GetCount() { return static_cast<int>(GetSize()); }

CQuadListItemEx* CQuadListEx::GetQuadListItemEx(int index) {
    return static_cast<CQuadListItemEx*>(GetAt(index));
}

// The destructor will delete the pointer stored here, so item must come from new and must not be
// owned elsewhere.
void CQuadListEx::SetQuadListItemEx(int index, CQuadListItemEx* item) { SetAt(index, item); }

CString CQuadListEx::StringStream() {
    CString text;
    int count = GetCount();
    for (int i = 0; i < count; ++i) text += GetQuadListItemEx(i)->StringStream();
    return text;
}

void CQuadListEx::SaveToFile(LPCTSTR path) {
    if (path == nullptr) return;
    CUtility::SaveStringToFile(path, StringStream());
}

// The same split as the dictionary's separated text with ";": every scan starts
// further on, so the loop ends on any text.
void CQuadListEx::LoadFromFile(LPCTSTR path) {
    if (path == nullptr || !CUtility::FileExists(path)) return;
    CString text = CUtility::LoadStringFromFile(path);
    // Undoes the layout of StringStream. The lines "Ann\t;12\r\n" and "Bob\t;34\r\n" become
    // "Ann;12;Bob;34;", in which names and numbers alternate.
    text.Remove(_T('\t'));
    text.Replace(_T("\r\n"), _T(";"));
    int position = 0;
    for (;;) {
        int first = text.Find(_T(';'), position);
        if (first < 0) return;
        int second = text.Find(_T(';'), first + 1);
        // A pair counts only when a semicolon closes its number, so a last line without its line
        // break is not added.
        if (second < 0) return;
        Add(text.Mid(position, first - position), text.Mid(first + 1, second - first - 1));
        // In the example the first pass finds semicolons at 3 and 6, adds "Ann" and "12" and goes
        // on at 7; the pairs are appended to those already in the list.
        position = second + 1;
    }
}
