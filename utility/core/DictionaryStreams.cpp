// The dictionary's archive forms and its two file forms: the framework archive
// and separated text (8-bit, or UTF-16 with a byte-order mark).
#include <tchar.h>

#include <memory>
#include <vector>

#include "Dictionary.h"
#include "UnicodeFileHandler.h"
#include "Utility.h"

// ---- archive forms

void CDictionaryItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CUtility::ArStoreString(ar, *m_key);
        CUtility::ArStoreString(ar, *m_value);
    } else {
        *m_key = CUtility::ArLoadString(ar);
        *m_value = CUtility::ArLoadString(ar);
    }
}

void CDictionaryItem::SerializeUnicode(CArchive& ar) {
    if (ar.IsStoring()) {
        CUtility::ArStoreStringStandard(ar, *m_key);
        CUtility::ArStoreStringStandard(ar, *m_value);
    } else {
        *m_key = CUtility::ArLoadStringUnicode(ar);
        *m_value = CUtility::ArLoadStringUnicode(ar);
    }
}

namespace {

// Loading appends to the items present. The stored count is never used to size
// anything: each item is read in turn, so a count larger than the archive holds
// ends with the framework's end-of-file exception once the bytes run out, the
// items read before it kept.
template <typename Load>
void SerializeItems(CDictionary& dictionary, CArchive& ar, bool unicode, Load load) {
    if (ar.IsStoring()) {
        int count = dictionary.GetCount();
        CUtility::ArStoreInt(ar, count);
        for (int i = 0; i < count; ++i) {
            CDictionaryItem* item = dictionary.GetItem(i);
            if (unicode) {
                CUtility::ArStoreStringStandard(ar, item->GetKey());
                CUtility::ArStoreStringStandard(ar, item->GetValue());
            } else {
                CUtility::ArStoreString(ar, item->GetKey());
                CUtility::ArStoreString(ar, item->GetValue());
            }
        }
        return;
    }
    int count = CUtility::ArLoadInt(ar);
    for (int i = 0; i < count; ++i) dictionary.Add(load().release());
}

}  // namespace

void CDictionary::Serialize(CArchive& ar) {
    SerializeItems(*this, ar, false, [&ar] { return std::make_unique<CDictionaryItem>(ar); });
}

void CDictionary::SerializeUnicode(CArchive& ar) {
    SerializeItems(*this, ar, true, [&ar] {
        auto item = std::make_unique<CDictionaryItem>();
        item->SerializeUnicode(ar);
        return item;
    });
}

// ---- file forms

namespace {

LPCTSTR SeparatorOrDefault(LPCTSTR separator) { return separator != nullptr ? separator : _T(";"); }

}  // namespace

void CDictionary::LoadFromFile(LPCTSTR path, TDictionaryStream form, LPCTSTR separator) {
    if (path == nullptr) return;
    if (form == DS_ARCHIVE) {
        CFile file;
        if (!file.Open(path, CFile::modeRead)) return;
        CArchive ar(&file, CArchive::load, 512);
        Serialize(ar);
        ar.Close();
        file.Close();
    } else if (form == DS_SEPARATED) {
        AddSeparated(CUtility::LoadStringFromFile(path), separator);
    }
}

void CDictionary::LoadFromFileEx(LPCTSTR path, TDictionaryStream form, LPCTSTR separator) {
    if (path == nullptr) return;
    if (form == DS_ARCHIVE) {
        LoadFromFile(path, form, separator);
        return;
    }
    if (form != DS_SEPARATED) return;
    CString text;
    CString line;
    if (CUnicodeFileHandler::IsUnicode(path)) {
        CUnicodeFileHandler file;
        if (file.Open(path, CFile::modeRead | CFile::typeBinary)) {
            // A binary read keeps the carriage return of a CR LF end; the line goes
            // in without its end, as an 8-bit line does.
            while (file.ReadUnicodeString(line)) {
                if (!line.IsEmpty() && line[line.GetLength() - 1] == _T('\r'))
                    line.Truncate(line.GetLength() - 1);
                text += line;
                text += _T("\r\n");
            }
        }
    } else {
        CStdioFile file;
        if (file.Open(path, CFile::modeRead | CFile::typeText)) {
            while (file.ReadString(line)) {
                text += line;
                text += _T("\r\n");
            }
        }
    }
    AddSeparated(text, separator);
}

void CDictionary::StoreToFile(LPCTSTR path, TDictionaryStream form, LPCTSTR separator) {
    if (path == nullptr) return;
    if (form == DS_ARCHIVE) {
        CFile file;
        if (!file.Open(path, CFile::modeCreate | CFile::modeWrite)) return;
        CArchive ar(&file, CArchive::store, 512);
        Serialize(ar);
        ar.Close();
        file.Close();
    } else if (form == DS_SEPARATED) {
        CUtility::SaveStringToFile(path, CustomString(SeparatorOrDefault(separator), _T("\r\n")));
    }
}

// Every scan starts at least one character further on, so any text and any
// separator (even an empty one) come to an end.
void CDictionary::AddSeparated(CString text, LPCTSTR separator) {
    separator = SeparatorOrDefault(separator);
    text.Replace(_T("\r\n"), separator);
    int position = 0;
    for (;;) {
        int first = text.Find(separator, position);
        if (first < 0) return;
        int second = text.Find(separator, first + 1);
        if (second < 0) return;
        Add(text.Mid(position, first - position), text.Mid(first + 1, second - first - 1));
        position = second + 1;
    }
}
