/*
 * Implements the shared half of an XML node, which turns typed values, dates and dictionaries into
 * attributes and child elements and back, on top of a few operations that each kernel supplies.
 * Typed writers convert to text and go through AddAttribute or AddValue; typed readers first look
 * for the attribute or child and give the caller's default when it is absent. Records are elements
 * marked with a "Class" attribute, which the reading side checks before it takes any fields. The
 * writers of records return detached elements created through the parent's document, so the caller
 * must still append them.
 */
#include "XMLNodeAbstract.h"

#include "Dictionary.h"
#include "Utility.h"
#include "XMLDocumentAbstract.h"
#include "XMLNodeRef.h"

// Starting at -1 means Release moves the count further from zero, so a Free that deletes at zero
// does not fire for such a node.
CXMLNodeAbstract::CXMLNodeAbstract(CXMLDocumentAbstract* document)
    : m_nDebugValue(-1),
      m_dwRelease(static_cast<DWORD>(-1)),
      m_nRefCount(-1),
      m_pDocument(document) {}

// Starting at 1 stands for the creator's own reference, so a single Release brings the count to
// zero.
CXMLNodeAbstract::CXMLNodeAbstract(LPCTSTR /*name*/, CXMLDocumentAbstract* document)
    : m_nDebugValue(-1),
      m_dwRelease(static_cast<DWORD>(-1)),
      m_nRefCount(1),
      m_pDocument(document) {}

CXMLNodeAbstract::~CXMLNodeAbstract() { m_pDocument = nullptr; }

void CXMLNodeAbstract::Free() {}

// Gives 0 on every path, so the result says nothing about how many attributes were added.
int CXMLNodeAbstract::AddAttributes(CDictionary* attributes) {
    if (!attributes) return 0;
    for (int i = 0; i < attributes->GetCount(); ++i) {
        CDictionaryItem* item = attributes->GetItem(i);
        AddAttribute(item->GetKey(), item->GetValue());
    }
    return 0;
}

CString CXMLNodeAbstract::GetXml() { return CString(); }

bool CXMLNodeAbstract::selectNodes(LPCTSTR, CArray<CXMLNodeAbstract*, CXMLNodeAbstract*>*) {
    return false;
}

CXMLNodeAbstract* CXMLNodeAbstract::selectSingleNode(LPCTSTR) { return nullptr; }

bool CXMLNodeAbstract::transformNode(CXMLDocumentAbstract*, CString*) { return false; }

bool CXMLNodeAbstract::SetSelectionNamespaces(LPCTSTR) { return false; }

// The count drops first because an overriding Free decides by the new value. Free may delete this
// object, so no member may be touched after it.
void CXMLNodeAbstract::Release() {
    --m_nRefCount;
    Free();
}

// The document picks the concrete node class; the new node is not linked to this one.
CXMLNodeAbstract* CXMLNodeAbstract::CreateNode(LPCTSTR name, TXMLNodeType type) {
    return m_pDocument ? m_pDocument->_CreateNode(name, type) : nullptr;
}

// ---- typed attributes

void CXMLNodeAbstract::AddAttributeString(LPCTSTR name, LPCTSTR value) {
    AddAttribute(name, value);
}

void CXMLNodeAbstract::AddAttributeBool(LPCTSTR name, bool value) {
    AddAttribute(name, CUtility::BoolToStr(value));
}

void CXMLNodeAbstract::AddAttributeInteger(LPCTSTR name, int value) {
    AddAttribute(name, CUtility::IntToStr(value));
}

void CXMLNodeAbstract::AddAttributeDWord(LPCTSTR name, DWORD value) {
    AddAttribute(name, CUtility::DWordToHex(value));
}

// Asking for presence first keeps an attribute that exists but is empty apart from a missing one:
// only the missing one yields the default.
CString CXMLNodeAbstract::GetAttributeString(LPCTSTR name, LPCTSTR defaultValue) {
    if (!ContainsAttribute(name)) return CString(defaultValue);
    return GetAttribute(name);
}

bool CXMLNodeAbstract::GetAttributeBool(LPCTSTR name, bool defaultValue) {
    if (!ContainsAttribute(name)) return defaultValue;
    return CUtility::StrToBool(GetAttribute(name));
}

int CXMLNodeAbstract::GetAttributeInteger(LPCTSTR name, int defaultValue) {
    if (!ContainsAttribute(name)) return defaultValue;
    return CUtility::StrToInteger(GetAttribute(name));
}

// Reads the hexadecimal form that AddAttributeDWord writes; the decimal text of
// AddAttributeInteger would be misread here, "10" becoming 16.
DWORD CXMLNodeAbstract::GetAttributeDWord(LPCTSTR name, DWORD defaultValue) {
    if (!ContainsAttribute(name)) return defaultValue;
    return CUtility::HexToDWord(GetAttribute(name));
}

// ---- typed child elements

void CXMLNodeAbstract::WriteString(LPCTSTR name, LPCTSTR text) {
    // AddValue hands out a reference to the new child, which is not needed further and is left to
    // the holder.
    CXMLNodeRef child(AddValue(name, text));
}

void CXMLNodeAbstract::WriteBool(LPCTSTR name, bool value) {
    WriteString(name, CUtility::BoolToStr(value));
}

void CXMLNodeAbstract::WriteInteger(LPCTSTR name, int value) {
    WriteString(name, CUtility::IntToStr(value));
}

CString CXMLNodeAbstract::ReadString(LPCTSTR name, LPCTSTR defaultValue) {
    if (!name) return CString(defaultValue);
    CXMLNodeRef child(SearchNode(name));
    if (!child.p) return CString(defaultValue);
    return child.p->GetText();
}

bool CXMLNodeAbstract::ReadBool(LPCTSTR name, bool defaultValue) {
    if (!name) return defaultValue;
    CXMLNodeRef child(SearchNode(name));
    if (!child.p) return defaultValue;
    return CUtility::StrToBool(child.p->GetText());
}

// The default covers a null name or a missing child. A child that is present but empty still goes
// through the conversion.
int CXMLNodeAbstract::ReadInteger(LPCTSTR name, int defaultValue) {
    if (!name) return defaultValue;
    CXMLNodeRef child(SearchNode(name));
    if (!child.p) return defaultValue;
    return CUtility::StrToInteger(child.p->GetText());
}

// A missing child is added even when overwrite is false; the flag only protects a text that
// already exists.
void CXMLNodeAbstract::UpdateString(LPCTSTR name, LPCTSTR text, bool overwrite) {
    if (!name) return;
    CXMLNodeRef child(SearchNode(name));
    if (!child.p)
        WriteString(name, text);
    else if (overwrite)
        child.p->SetText(text);
}

void CXMLNodeAbstract::UpdateBool(LPCTSTR name, bool value, bool overwrite) {
    UpdateString(name, CUtility::BoolToStr(value), overwrite);
}

void CXMLNodeAbstract::UpdateInteger(LPCTSTR name, int value, bool overwrite) {
    UpdateString(name, CUtility::IntToStr(value), overwrite);
}

CString CXMLNodeAbstract::selectTextNode(LPCTSTR xpath) {
    CXMLNodeAbstract* node = selectSingleNode(xpath);
    // No match and a kernel without XPath, whose selectSingleNode gives null, both end as an empty
    // string.
    if (!node) return CString();
    CString text = node->GetText();
    delete node;
    return text;
}

// Counts the direct children, then adds each child's own total; the node itself is left out. With
// two children, the first holding three leaves, the result is 2 + 3 + 0 = 5.
int CXMLNodeAbstract::TotalNodeCount() {
    const int count = NodeCount();
    int total = count;
    for (int i = 0; i < count; ++i) {
        CXMLNodeRef child(At(i));
        if (child.p) total += child.p->TotalNodeCount();
    }
    return total;
}

// ---- texts and records

CString CXMLNodeAbstract::ToXMLFormat(LPCTSTR text) {
    CString s(text);
    // The ampersand must go first. Replaced last, it would also hit the entities just written,
    // turning "<" into "&amp;lt;".
    s.Replace(_T("&"), _T("&amp;"));
    s.Replace(_T("<"), _T("&lt;"));
    s.Replace(_T(">"), _T("&gt;"));
    s.Replace(_T("\""), _T("&quot;"));
    s.Replace(_T("'"), _T("&apos;"));
    return s;
}

CString CXMLNodeAbstract::FromXMLFormat(LPCTSTR text) {
    CString s(text);
    s.Replace(_T("&lt;"), _T("<"));
    s.Replace(_T("&gt;"), _T(">"));
    s.Replace(_T("&quot;"), _T("\""));
    s.Replace(_T("&apos;"), _T("'"));
    // The ampersand must come last here: "&amp;lt;" correctly ends as "&lt;", whereas decoding it
    // first would go on to produce "<".
    s.Replace(_T("&amp;"), _T("&"));
    return s;
}

namespace {

// The parent only serves to reach the document; the caller receives the element and its reference.
CXMLNodeAbstract* DateElement(CXMLNodeAbstract* parent, LPCTSTR name, LPCTSTR className,
                              const int (&fields)[6]) {
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(name ? name : _T("Date"), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), className);
    // The order must match the fields arrays filled by both DateToXML overloads, and the names
    // must match those in ReadDateFields.
    static const LPCTSTR kNames[6] = {_T("Year"), _T("Month"),  _T("Day"),
                                      _T("Hour"), _T("Minute"), _T("Second")};
    for (int i = 0; i < 6; ++i) element->WriteInteger(kNames[i], fields[i]);
    return element;
}

// A missing part is read as 0.
void ReadDateFields(CXMLNodeAbstract* node, int (&fields)[6]) {
    static const LPCTSTR kNames[6] = {_T("Year"), _T("Month"),  _T("Day"),
                                      _T("Hour"), _T("Minute"), _T("Second")};
    for (int i = 0; i < 6; ++i) fields[i] = node->ReadInteger(kNames[i], 0);
}

}  // namespace

CXMLNodeAbstract* CXMLNodeAbstract::DateToXML(CTime* time, CXMLNodeAbstract* parent, LPCTSTR name) {
    if (!time) return nullptr;
    const int fields[6] = {time->GetYear(), time->GetMonth(),  time->GetDay(),
                           time->GetHour(), time->GetMinute(), time->GetSecond()};
    return DateElement(parent, name, _T("Time"), fields);
}

CXMLNodeAbstract* CXMLNodeAbstract::DateToXML(COleDateTime* time, CXMLNodeAbstract* parent,
                                              LPCTSTR name) {
    if (!time) return nullptr;
    const int fields[6] = {time->GetYear(), time->GetMonth(),  time->GetDay(),
                           time->GetHour(), time->GetMinute(), time->GetSecond()};
    return DateElement(parent, name, _T("OleDateTime"), fields);
}

// A null node or another class gives the current time, so the caller cannot tell a failed read
// from a real date.
CTime CXMLNodeAbstract::XMLToDate(CXMLNodeAbstract* node) {
    if (!node || !node->ContainsAttribute(_T("Class"), _T("Time"))) return CTime::GetCurrentTime();
    int f[6];
    ReadDateFields(node, f);
    // The -1 lets the C runtime work out whether daylight saving time applies to this local time.
    return CTime(f[0], f[1], f[2], f[3], f[4], f[5], -1);
}

COleDateTime CXMLNodeAbstract::XMLToDateTime(CXMLNodeAbstract* node) {
    // The class must match exactly: a record written from a CTime carries "Time" and gives the
    // current time here.
    if (!node || !node->ContainsAttribute(_T("Class"), _T("OleDateTime")))
        return COleDateTime::GetCurrentTime();
    int f[6];
    ReadDateFields(node, f);
    return COleDateTime(f[0], f[1], f[2], f[3], f[4], f[5]);
}

CXMLNodeAbstract* CXMLNodeAbstract::DictionaryItemToXML(CDictionaryItem* item,
                                                        CXMLNodeAbstract* parent, LPCTSTR name) {
    if (!item || !parent) return nullptr;
    CXMLNodeAbstract* element =
        parent->CreateNode(name ? name : _T("DictionaryItem"), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _T("DictionaryItem"));
    element->WriteString(_T("Key"), item->GetKey());
    element->WriteString(_T("Value"), item->GetValue());
    return element;
}

void CXMLNodeAbstract::XMLToDictionaryItem(CXMLNodeAbstract* node, CDictionaryItem* item) {
    // On a mismatch the item keeps its old key and value.
    if (!node || !item || !node->ContainsAttribute(_T("Class"), _T("DictionaryItem"))) return;
    item->SetKey(node->ReadString(_T("Key"), _T("")));
    item->SetValue(node->ReadString(_T("Value"), _T("")));
}

CXMLNodeAbstract* CXMLNodeAbstract::DictionaryToXML(CDictionary* dictionary,
                                                    CXMLNodeAbstract* parent, LPCTSTR name) {
    if (!dictionary || !parent) return nullptr;
    CXMLNodeAbstract* element =
        parent->CreateNode(name ? name : _T("Dictionary"), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _T("Dictionary"));
    // Counts the dictionary's entries, not the elements written. If the second of three items is
    // skipped below, "Count" stays 3 while the children carry "Id" 0 and 2.
    element->AddAttributeInteger(_T("Count"), dictionary->GetCount());
    for (int i = 0; i < dictionary->GetCount(); ++i) {
        CXMLNodeAbstract* item = DictionaryItemToXML(dictionary->GetItem(i), element, nullptr);
        if (!item) continue;
        // The item was created detached, so it joins the record only here; "Id" is set through the
        // node that AddNode returns.
        CXMLNodeRef appended(element->AddNode(item));
        if (appended.p) appended.p->AddAttributeInteger(_T("Id"), i);
    }
    return element;
}

void CXMLNodeAbstract::XMLToDictionary(CXMLNodeAbstract* node, CDictionary* dictionary) {
    if (!node || !dictionary) return;
    // Cleared before the class check, so a node of the wrong class leaves the dictionary empty
    // rather than unchanged.
    dictionary->Clear();
    if (!node->ContainsAttribute(_T("Class"), _T("Dictionary")) || !node->HasAttributes()) return;
    // Without a "Count" attribute nothing is read, even if there are children.
    const int count = node->GetAttributeInteger(_T("Count"), 0);
    // Indices past the real children are not read, whatever "Count" claims.
    for (int i = 0; i < count && i < node->NodeCount(); ++i) {
        auto* item = new CDictionaryItem();
        CXMLNodeRef child(node->At(i));
        // A child that is null or not an item record leaves the new item as constructed, and it is
        // still added.
        XMLToDictionaryItem(child.p, item);
        dictionary->Add(item);
    }
}
