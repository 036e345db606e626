#include "StringItem.h"

#include <string>

#include "Dictionary.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNCREATE(CStringItem, CElement)

namespace {

const TCHAR kNoString[] = _T("!No String Description!");

// What a loading archive still holds: its buffer goes back to the file first, so
// the file's position is the archive's (a member of an array file positions
// within the member).
ULONGLONG BytesLeft(CArchive& ar) {
    ar.Flush();
    CFile* file = ar.GetFile();
    const ULONGLONG length = file->GetLength();
    const ULONGLONG position = file->Seek(0, CFile::current);
    return length > position ? length - position : 0;
}

// String-table files come from outside: a stored count is believed only when the
// bytes it announces are there, so a damaged file fails instead of allocating or
// reading beyond its end.
void Require(CArchive& ar, ULONGLONG bytes) {
    if (bytes > BytesLeft(ar)) AfxThrowArchiveException(CArchiveException::endOfFile);
}

// A 32-bit count of units of unitSize bytes, then the units.
std::string LoadCounted(CArchive& ar, int unitSize) {
    const int count = CUtility::ArLoadInt(ar);
    if (count <= 0) return std::string();
    const ULONGLONG size = static_cast<ULONGLONG>(count) * unitSize;
    Require(ar, size);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (ar.Read(bytes.data(), static_cast<UINT>(size)) != size)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    return bytes;
}

CString LoadUnicode(CArchive& ar) {
    const std::string bytes = LoadCounted(ar, 2);
    CStringW units;
    units.Preallocate(static_cast<int>(bytes.size() / 2));
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.AppendChar(static_cast<WCHAR>(static_cast<BYTE>(bytes[i]) |
                                            (static_cast<BYTE>(bytes[i + 1]) << 8)));
    return CString(units);
}

CString LoadAnsi(CArchive& ar) {
    const std::string bytes = LoadCounted(ar, 1);
    // As the library's own string reader: the text ends at the first zero byte.
    return CString(CStringA(bytes.c_str()));
}

}  // namespace

CStringItem::CStringItem() : CStringItem(_T("Key")) {}

CStringItem::CStringItem(LPCTSTR key) : m_pData(new CDictionary()), m_Name(key ? key : _T("")) {
    _SetClassName(_T("StringItem"));
    _Localize(_T("Key"));
    _SetPackedXMLFormat(false);
    m_bStoreClassName = false;
}

CStringItem::~CStringItem() = default;

CString CStringItem::GetData(TLocalizeLanguage language) {
    const int index = m_pData->KeyIndex(GetLocalizeName(language));
    return index < 0 ? CString(kNoString) : m_pData->GetItem(index)->GetValue();
}

void CStringItem::SetData(TLocalizeLanguage language, LPCTSTR text) {
    const CString name = GetLocalizeName(language);
    const int index = m_pData->KeyIndex(name);
    if (index < 0)
        m_pData->Add(name, text ? text : _T(""));
    else
        m_pData->GetItem(index)->SetValue(text ? text : _T(""));
}

CString CStringItem::ToCSVString() {
    CString line = m_Name + _T(";");
    for (int i = 0; i < m_pData->GetCount(); ++i) line += m_pData->GetItem(i)->GetValue() + _T(";");
    return line;
}

void CStringItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        m_pData->SerializeUnicode(ar);
        CUtility::ArStoreString(ar, m_Name);
        return;
    }
    // Read whole before anything changes, so that a damaged form leaves the item
    // as it was.
    CDictionary loaded;
    const int count = CUtility::ArLoadInt(ar);
    // Each entry holds at least its two counts.
    if (count > 0) Require(ar, static_cast<ULONGLONG>(count) * 8);
    for (int i = 0; i < count; ++i) {
        const CString key = LoadUnicode(ar);
        const CString value = LoadUnicode(ar);
        loaded.Add(key, value);
    }
    const CString name = LoadAnsi(ar);
    m_pData->Copy(&loaded);
    m_Name = name;
}

bool CStringItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    m_pData->Clear();
    if (!_GetPackedXMLFormat()) {
        m_Name = element->GetAttributeString(_T("Id"), _T("Unknown"));
        for (int language = llChineseS; language <= llDefault; ++language) {
            const CString name = GetLocalizeName(static_cast<TLocalizeLanguage>(language));
            CXMLNodeRef child(element->SearchNode(name));
            if (child.p) m_pData->Add(name, child.p->GetText());
        }
        return true;
    }
    element->GetAttributes(m_pData.get());
    const int classIndex = m_pData->KeyIndex(_T("Class"));
    if (classIndex >= 0) m_pData->DeleteAt(classIndex);
    const int idIndex = m_pData->KeyIndex(_T("Id"));
    if (idIndex >= 0) {
        m_Name = m_pData->GetItem(idIndex)->GetValue();
        m_pData->DeleteAt(idIndex);
    }
    return true;
}

CXMLNodeAbstract* CStringItem::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetClassName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _GetClassName());
    element->AddAttribute(_T("Id"), m_Name);
    for (int i = 0; i < m_pData->GetCount(); ++i) {
        CDictionaryItem* entry = m_pData->GetItem(i);
        if (_GetPackedXMLFormat())
            element->AddAttribute(entry->GetKey(), entry->GetValue());
        else
            element->WriteString(entry->GetKey(), entry->GetValue());
    }
    return element;
}
