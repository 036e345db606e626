/*
 * Keeps children as raw pointers in one array and carries them through archives, XML and sorting.
 * Both loaders empty the list first unless m_bLoadAdding is set, then ask CreateCustomObject for
 * an empty child, let it read itself and append it. Saving likewise goes through each child's own
 * method, so nested containers recurse. DeleteAt destroys children while the Remove calls only
 * drop pointers, and m_bDeleteAll decides which of the two the destructor does.
 */
#include "Container.h"

#include <algorithm>

#include "Dictionary.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNCREATE(CContainer, CCustomObject)

namespace {

// What a loading archive has left to give: its buffer is handed back to the file
// first, so the file's position is the archive's.
ULONGLONG BytesLeft(CArchive& ar) {
    ar.Flush();
    CFile* file = ar.GetFile();
    const ULONGLONG length = file->GetLength();
    // Seek rather than GetPosition: a file over one member of an array file
    // positions within that member.
    const ULONGLONG position = file->Seek(0, CFile::current);
    // A position past the end gives 0; the unsigned subtraction would wrap to a huge number.
    return length > position ? length - position : 0;
}

}  // namespace

CContainer::CContainer() : m_pData(new CPtrArray()), m_pSortProc(&CContainer::DefaultSortProc) {
    _SetClassName(_T("Container"));
}

CContainer::~CContainer() {
    // During destruction the virtual DeleteAt resolves to this class's version, so an override in
    // a derived container does not run here.
    if (m_bDeleteAll)
        DeleteAll();
    else
        RemoveAll();
}

CCustomObject* CContainer::CreateCustomObject() { return nullptr; }

int CContainer::Add(CCustomObject* child) { return static_cast<int>(m_pData->Add(child)); }

// A count above 1 stores the one pointer in that many adjacent slots. DeleteAt deletes slot by
// slot, so a child the list is to delete belongs in a single slot.
void CContainer::InsertAt(int index, CCustomObject* child, int count) {
    m_pData->InsertAt(index, child, count);
}

void CContainer::DeleteAt(int index, int count) {
    if (index < 0 || count <= 0 || index >= GetCount()) return;
    // Cut to what the list holds: index 3 with count 10 in a list of 5 deletes the children at 3
    // and 4.
    count = std::min(count, GetCount() - index);
    for (int i = index; i < index + count; ++i) {
        auto* child = static_cast<CCustomObject*>(m_pData->GetAt(i));
        if (!child) continue;
        try {
            delete child;
        } catch (...) {
            // A child whose destructor fails is gone all the same.
        }
    }
    // The slots go only after all the deletes, so until then the list still holds pointers to
    // destroyed children. A child's destructor must not walk its container.
    m_pData->RemoveAt(index, count);
}

// Goes through the virtual DeleteAt one child at a time; an override has to shrink the list, or
// this loop does not end.
void CContainer::DeleteAll() {
    while (GetCount() != 0) DeleteAt(0, 1);
}

void CContainer::RemoveAt(int index, int count) { m_pData->RemoveAt(index, count); }

void CContainer::RemoveAll() { m_pData->RemoveAll(); }

void CContainer::SetAt(int index, CElement* child) { m_pData->SetAt(index, child); }

// Growing adds null entries; shrinking drops pointers without deleting their objects.
void CContainer::SetSize(int newSize, int growBy) { m_pData->SetSize(newSize, growBy); }

int CContainer::GetCount() const { return static_cast<int>(m_pData->GetSize()); }

CCustomObject* CContainer::GetCustomObject(int index) const {
    return static_cast<CCustomObject*>(m_pData->GetAt(index));
}

CCustomObject* CContainer::GetCustomObject(LPCTSTR name) const {
    if (!name) return nullptr;
    // Names need not be unique: the first match in list order is returned, and null entries are
    // passed over.
    for (int i = 0; i < GetCount(); ++i) {
        CCustomObject* child = GetCustomObject(i);
        if (child && child->_GetObjectName().Compare(name) == 0) return child;
    }
    return nullptr;
}

// The cast is unchecked here and in the three lookups below, so the caller must know the child's
// real kind.
CElement* CContainer::GetElement(int index) const {
    return static_cast<CElement*>(GetCustomObject(index));
}

CElement* CContainer::GetElement(LPCTSTR name) const {
    return static_cast<CElement*>(GetCustomObject(name));
}

CContainer* CContainer::GetContainer(int index) const {
    return static_cast<CContainer*>(GetCustomObject(index));
}

CContainer* CContainer::GetContainer(LPCTSTR name) const {
    return static_cast<CContainer*>(GetCustomObject(name));
}

// Looser than GetCustomObject: with a child named "Abc", "ABC" exists here but the lookup by name
// returns null.
bool CContainer::_ObjectExists(LPCTSTR name) const {
    if (!name) return false;
    for (int i = 0; i < GetCount(); ++i) {
        CCustomObject* child = GetCustomObject(i);
        if (child && child->_GetObjectName().CompareNoCase(name) == 0) return true;
    }
    return false;
}

// ---- sorting

int CContainer::DefaultSortProc(CCustomObject* a, CCustomObject* b) { return a->Compare(b); }

bool CContainer::Permute(int a, int b) {
    if (a < 0 || b < 0 || a >= GetCount() || b >= GetCount()) return false;
    void* held = m_pData->GetAt(a);
    m_pData->SetAt(a, m_pData->GetAt(b));
    m_pData->SetAt(b, held);
    return true;
}

// Partitions around the middle child until the range has fewer than two. With a procedure a - b,
// which puts larger first, 1 3 2 takes pivot 3 and becomes 3 1 2; the range 1 2 is then swapped,
// giving 3 2 1. Children that compare equal may change their relative order.
void CContainer::QuickSort(CContainer* container, int lo, int hi, TSortProc proc) {
    while (lo < hi) {
        // Held by pointer, so it stays the same child when a swap moves it. The procedure must
        // answer 0 for a child against itself, since that is what stops the scans at the pivot.
        CCustomObject* pivot = container->GetCustomObject(lo + (hi - lo) / 2);
        int i = lo;
        int j = hi;
        do {
            while (proc(container->GetCustomObject(i), pivot) > 0) ++i;
            while (proc(container->GetCustomObject(j), pivot) < 0) --j;
            // Equal indexes also pass: the swap changes nothing, but both move on and the loop can
            // end.
            if (i <= j) {
                container->Permute(i, j);
                ++i;
                --j;
            }
        } while (i <= j);
        // The smaller side is sorted by recursion and the larger one by the loop,
        // so no order of children can make the recursion deeper than log n.
        if (j - lo < hi - i) {
            if (lo < j) QuickSort(container, lo, j, proc);
            lo = i;
        } else {
            if (i < hi) QuickSort(container, i, hi, proc);
            hi = j;
        }
    }
}

bool CContainer::Sort(TSortProc proc) {
    if (GetCount() < 1) return false;
    QuickSort(this, 0, GetCount() - 1, proc ? proc : m_pSortProc);
    return true;
}

// Finds where the candidate belongs in a list already in order, behind its equals, and inserts
// nothing. With a - b, a 5 against 9 5 5 2 gives 3.
int CContainer::SortItems(TSortProc proc, CCustomObject* candidate) {
    for (int i = 0; i < GetCount(); ++i)
        if (proc(candidate, GetCustomObject(i)) > 0) return i;
    return GetCount();
}

// ---- persistence

void CContainer::Serialize(CArchive& ar) {
    // The base part comes first in both directions; the count would be misread otherwise.
    CCustomObject::Serialize(ar);
    if (ar.IsStoring()) {
        CUtility::ArStoreInt(ar, GetCount());
        for (int i = 0; i < GetCount(); ++i) GetCustomObject(i)->Serialize(ar);
        return;
    }
    if (!m_bLoadAdding) DeleteAll();
    const int count = CUtility::ArLoadInt(ar);
    // Every stored child takes at least one byte: a count beyond the bytes left
    // is a damaged form, refused before anything is made for it.
    if (count > 0 && static_cast<ULONGLONG>(count) > BytesLeft(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    for (int i = 0; i < count; ++i) {
        // Held by a smart pointer so that a child whose Serialize throws is freed; those added
        // before it stay in the list.
        std::unique_ptr<CCustomObject> child(CreateCustomObject());
        if (!child) break;  // a container without an item class loads no children
        child->Serialize(ar);
        Add(child.release());
    }
}

int CContainer::InventoryFiles(CDictionary* list, LPCTSTR tag) {
    int total = 0;
    for (int i = 0; i < GetCount(); ++i) {
        CCustomObject* child = GetCustomObject(i);
        if (child) total += child->InventoryFiles(list, tag);
    }
    return total;
}

bool CContainer::LoadFromXML(CXMLNodeAbstract* element) {
    // Runs before the element is checked, so a refused load also leaves the list empty unless
    // loading adds.
    if (!m_bLoadAdding) DeleteAll();
    if (!element) return false;
    if (!_GetLocalizeEnable() && !element->ContainsAttribute(_T("Class"), _GetClassName()))
        return false;
    // The localized form has no Count attribute, as SaveToXML writes none, so its nodes are
    // counted instead.
    const int count = _GetLocalizeEnable()
                          ? element->NodeCount()
                          : CUtility::StrToInteger(element->GetAttribute(_T("Count")));
    if (count <= 0) return true;
    // A stored Count of 5 over 3 nodes reads 3; a Count of 2 reads only the first two.
    const int available = std::min(count, element->NodeCount());
    for (int i = 0; i < available; ++i) {
        std::unique_ptr<CCustomObject> child(CreateCustomObject());
        CXMLNodeRef node(element->At(i));
        if (!child || !node.p || !node.p->HasAttributes()) continue;
        // A node of another class is skipped and its unused child freed; the load still answers
        // true.
        if (node.p->GetAttribute(_T("Class")).Compare(child->_GetClassName()) != 0) continue;
        // In the localized form the tag itself carries the child's name, where the plain form has
        // the class name.
        if (_GetLocalizeEnable()) child->_SetObjectName(node.p->GetNodeName());
        if (child->LoadFromXML(node.p)) Add(child.release());
    }
    return true;
}

CXMLNodeAbstract* CContainer::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    const bool localized = _GetLocalizeEnable();
    CXMLNodeAbstract* element =
        parent->CreateNode(localized ? _GetObjectName() : _GetClassName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->AddAttribute(_T("Class"), _GetClassName());
    if (!localized) element->AddAttributeInteger(_T("Count"), GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        CCustomObject* child = GetCustomObject(i);
        CXMLNodeAbstract* childElement = child ? child->SaveToXML(element) : nullptr;
        // A child that wrote into this element and answered it has nothing to append.
        if (!childElement || childElement == element) continue;
        CXMLNodeRef appended(element->AddNode(childElement));
        // Records the list position; LoadFromXML goes by node order and does not read it.
        if (appended.p && !localized) appended.p->AddAttributeInteger(_T("Id"), i);
    }
    return element;
}
