// The list of dictionaries and its separated-value reader.
#include "DictionaryArray.h"

#include <tchar.h>

#include <memory>

#include "Utility.h"

CDictionaryArray::CDictionaryArray() = default;

CDictionaryArray::~CDictionaryArray() { Clear(); }

void CDictionaryArray::Clear() {
    while (GetCount() > 0) DeleteAt(0);
}

void CDictionaryArray::DeleteAt(int index) {
    CDictionary* dictionary = GetDictionary(index);
    RemoveAt(index);
    delete dictionary;
}

int CDictionaryArray::GetCount() { return static_cast<int>(GetSize()); }

CDictionary* CDictionaryArray::GetDictionary(int index) {
    return static_cast<CDictionary*>(GetAt(index));
}

void CDictionaryArray::SetDictionary(int index, CDictionary* dictionary) {
    SetAt(index, dictionary);
}

// A line's fields lie between its separators, the text after the last one being a
// field too; an empty line has none. Empty fields count, so that a column keeps
// its index on every line.
void CDictionaryArray::LoadFromCSV(LPCTSTR path, CDictionary* /*first*/, CDictionary* /*second*/,
                                   CDictionary* strip, TCHAR separator) {
    if (path == nullptr || !CUtility::FileExists(path)) return;
    CString text = CUtility::LoadStringFromFile(path);
    if (strip != nullptr) {
        int count = strip->GetCount();
        for (int i = 0; i < count; ++i) {
            CString value = strip->GetItem(i)->GetValue();
            if (!value.IsEmpty()) text.Remove(value[0]);
        }
    }
    int position = 0;
    for (;;) {
        int end = text.Find(_T("\r\n"), position);
        if (end < 0) return;
        CString line = text.Mid(position, end - position);
        position = end + 2;
        auto dictionary = std::make_unique<CDictionary>();
        int start = 0;
        while (!line.IsEmpty()) {
            int next = line.Find(separator, start);
            CString field = next < 0 ? line.Mid(start) : line.Mid(start, next - start);
            dictionary->Add(CUtility::IntToStr(dictionary->GetCount()), field);
            if (next < 0) break;
            start = next + 1;
        }
        if (dictionary->GetCount() == 0) continue;
        Add(dictionary.get());
        dictionary.release();
    }
}

void CDictionaryArray::LoadFromFile(LPCTSTR /*path*/) {}

void CDictionaryArray::SaveToFile(LPCTSTR /*path*/) {}
