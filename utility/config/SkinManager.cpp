/*
 * Keeps a list of skins, each with a name, a colour and a string table of descriptions, and moves
 * them to and from archives and XML. The skins and the manager each own a table made by NewTable
 * and share the helpers that copy, load and save it. The archive form of a skin is narrower than
 * its XML form, which also carries the colour and the descriptions.
 */
#include "SkinManager.h"

#include "LocalizeSupport.h"
#include "XMLNodeAbstract.h"
#include "XMLNodeRef.h"

namespace {

// The descriptions are written as the element they are read from: under the
// table's own object name they would not be found again.
std::unique_ptr<CStringTable> NewTable() {
    auto table = std::make_unique<CStringTable>(llFrench);
    table->_SetObjectName(_T("StringTable"));
    return table;
}

// String tables do not copy themselves: a copy is read back from the source's
// archive form.
std::unique_ptr<CStringTable> CopyTable(const CStringTable& source) {
    auto copy = NewTable();
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        const_cast<CStringTable&>(source).Serialize(ar);
        ar.Close();
    }
    // The file still stands at the end of what was written; loading has to begin at its start.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    copy->Serialize(ar);
    ar.Close();
    // Set separately from the archive data, so that the copy answers in the same language as its
    // source.
    copy->SetLocalizeLanguage(source.GetLocalizeLanguage());
    return copy;
}

// Empties the table and loads it from the element's first "StringTable" child.
void LoadTable(CStringTable& table, CXMLNodeAbstract* element) {
    // Emptied before the search, so an element without a "StringTable" child leaves an empty table
    // and not the earlier texts.
    table.DeleteAll();
    CXMLNodeRef node(element->SearchNode(_T("StringTable")));
    if (node.p) table.LoadFromXML(node.p);
}

void SaveTable(CStringTable& table, CXMLNodeAbstract* element) {
    CXMLNodeAbstract* written = table.SaveToXML(element);
    if (written) CXMLNodeRef appended(element->AddNode(written));
}

}  // namespace

IMPLEMENT_DYNAMIC(CSkinObject, CElement)

CSkinObject::CSkinObject() : m_pTable(NewTable()) {
    _SetClassName(_T("SkinObject"));
    _Localize(_T("SkinObject"));
}

CSkinObject::CSkinObject(LPCTSTR name, LPCTSTR color) : CSkinObject() {
    SetName(name);
    SetColor(color);
}

CSkinObject::CSkinObject(const CSkinObject& source)
    : CElement(),
      m_Name(source.m_Name),
      m_Color(source.m_Color),
      m_pTable(CopyTable(*source.m_pTable)) {
    // The base is built afresh in the initializer list, not copied from the source, so its state
    // has to be brought over here.
    CLocalizeSupport::CopyState(*this, source);
}

CSkinObject::~CSkinObject() = default;

// Storing and loading must stay in step: one string and nothing else. Loading leaves the colour
// and the descriptions as they were.
void CSkinObject::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        CLocalizeSupport::StoreString(ar, m_Name);
    else
        m_Name = CLocalizeSupport::LoadString(ar);
}

bool CSkinObject::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CElement::LoadFromXML(element)) return false;
    // The names read here must match those SaveToXML writes.
    m_Name = element->ReadString(_T("Name"), _T(""));
    m_Color = element->ReadString(_T("Color"), _T(""));
    LoadTable(*m_pTable, element);
    return true;
}

CXMLNodeAbstract* CSkinObject::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (!element) return nullptr;
    element->WriteString(_T("Name"), m_Name);
    element->WriteString(_T("Color"), m_Color);
    SaveTable(*m_pTable, element);
    return element;
}

CString CSkinObject::GetDescription(TLocalizeLanguage language) {
    m_pTable->SetLocalizeLanguage(language);
    return m_pTable->GetString(_T("Description"));
}

IMPLEMENT_DYNAMIC(CSkinManager, CContainer)

CSkinManager::CSkinManager() : m_pTable(NewTable()) {
    _SetClassName(_T("SkinManager"));
    _Localize(_T("SkinManager"));
}

CSkinManager::CSkinManager(const CSkinManager& source)
    : CContainer(), m_pTable(CopyTable(*source.m_pTable)) {
    CLocalizeSupport::CopyList<CSkinObject>(*this, source);
}

CSkinManager::~CSkinManager() = default;

void CSkinManager::Serialize(CArchive& ar) {
    CContainer::Serialize(ar);
    // The table follows the list in the archive, in both directions; swapping the two calls would
    // make stored archives unreadable.
    m_pTable->Serialize(ar);
}

bool CSkinManager::LoadFromXML(CXMLNodeAbstract* element) {
    if (!CContainer::LoadFromXML(element)) return false;
    LoadTable(*m_pTable, element);
    return true;
}

CXMLNodeAbstract* CSkinManager::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CContainer::SaveToXML(parent);
    if (!element) return nullptr;
    SaveTable(*m_pTable, element);
    return element;
}

// Compares the skin's own name, the one SetName stores, whereas GetSkinObject with a text asks the
// container for its object name. The two can therefore disagree about the same text. A null name
// is searched as the empty one.
int CSkinManager::FindSkin(LPCTSTR name) const {
    const LPCTSTR wanted = name ? name : _T("");
    for (int i = 0; i < GetCount(); ++i) {
        const CSkinObject* skin = GetSkinObject(i);
        if (skin && skin->GetName().CompareNoCase(wanted) == 0) return i;
    }
    return -1;
}

CSkinObject* CSkinManager::GetSkinObject(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    // The cast gives null for an element that is not a skin, which is why FindSkin tests each
    // result.
    return dynamic_cast<CSkinObject*>(GetCustomObject(index));
}

CSkinObject* CSkinManager::GetSkinObject(LPCTSTR name) const {
    return dynamic_cast<CSkinObject*>(GetCustomObject(name));
}

CString CSkinManager::GetDescription(LPCTSTR key, TLocalizeLanguage language) {
    m_pTable->SetLocalizeLanguage(language);
    return m_pTable->GetString(key);
}

// Elements created here have to be CSkinObject, or the casts in GetSkinObject would give null for
// them.
CCustomObject* CSkinManager::CreateCustomObject() { return new CSkinObject(); }
