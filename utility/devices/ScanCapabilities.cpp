/*
 * Holds a device's scan modes, resolutions and duplex flag and moves them to and from XML. The Add
 * methods and assignment go through AddUnique, whereas loading appends directly through readList.
 * LoadFromXML and SaveToXML use the same child names, so a renamed or added list has to change in
 * both tables.
 */
#include "ScanCapabilities.h"

#include "Utility.h"
#include "XMLNodeRef.h"

IMPLEMENT_DYNCREATE(ScanCapabilities, CElement)

ScanCapabilities::ScanCapabilities() {
    _SetClassName(_T("ScanCapabilities"));
    _SetObjectName(_T("ScanCapabilities"));
    EnableLocalize();
}

// Delegates to the default constructor first, because assignment copies neither the class and
// object names nor the localisation setting.
ScanCapabilities::ScanCapabilities(const ScanCapabilities& source) : ScanCapabilities() {
    *this = source;
}

ScanCapabilities& ScanCapabilities::operator=(const ScanCapabilities& source) {
    // Without this test, self-assignment would empty the lists before copying from them.
    if (this == &source) return *this;
    m_Modes.RemoveAll();
    m_XResolutions.RemoveAll();
    m_YResolutions.RemoveAll();
    // Copying through the Add methods drops duplicates that loading let in: a source with 1, 1, 2
    // arrives as 1, 2.
    for (INT_PTR i = 0; i < source.m_Modes.GetSize(); ++i) AddMode(source.m_Modes[i]);
    for (INT_PTR i = 0; i < source.m_XResolutions.GetSize(); ++i)
        AddXResolution(source.m_XResolutions[i]);
    for (INT_PTR i = 0; i < source.m_YResolutions.GetSize(); ++i)
        AddYResolution(source.m_YResolutions[i]);
    m_bCanDoDuplex = source.m_bCanDoDuplex;
    return *this;
}

ScanCapabilities::~ScanCapabilities() = default;

// A linear search that keeps the order of first insertion.
void ScanCapabilities::AddUnique(IntArray& values, int value) {
    for (INT_PTR i = 0; i < values.GetSize(); ++i)
        if (values[i] == value) return;
    values.Add(value);
}

void ScanCapabilities::AddMode(int mode) { AddUnique(m_Modes, mode); }
void ScanCapabilities::AddXResolution(int resolution) { AddUnique(m_XResolutions, resolution); }
void ScanCapabilities::AddYResolution(int resolution) { AddUnique(m_YResolutions, resolution); }

bool ScanCapabilities::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element) return false;
    bool all = true;
    const struct {
        LPCTSTR name;
        IntArray* values;
    } lists[] = {{_T("modes"), &m_Modes},
                 {_T("xresolutions"), &m_XResolutions},
                 {_T("yresolutions"), &m_YResolutions}};
    // A missing list does not stop the load: the others and the duplex flag are still read, and
    // only the result tells.
    for (const auto& list : lists) {
        CXMLNodeRef node(element->SearchNode(list.name));
        if (node.p)
            readList(*list.values, node.p);
        else
            all = false;
    }
    m_bCanDoDuplex = element->ReadBool(_T("canDoDuplex"), false);
    return all;
}

CXMLNodeAbstract* ScanCapabilities::SaveToXML(CXMLNodeAbstract* parent) {
    // The parent is needed only to create the element; null, or a failed creation, gives null.
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetObjectName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    const struct {
        LPCTSTR name;
        const IntArray* values;
    } lists[] = {{_T("modes"), &m_Modes},
                 {_T("xresolutions"), &m_XResolutions},
                 {_T("yresolutions"), &m_YResolutions}};
    for (const auto& list : lists) {
        CXMLNodeRef node(element->AddNode(list.name));
        if (node.p) writeList(*list.values, node.p);
    }
    element->WriteBool(_T("canDoDuplex"), m_bCanDoDuplex);
    return element;
}

// Deliberately empty in effect: nothing is stored, and loading leaves the object's values as they
// are.
void ScanCapabilities::Serialize(CArchive&) {}

void ScanCapabilities::readList(IntArray& values, CXMLNodeAbstract* element) {
    if (!element) return;
    const int count = element->NodeCount();
    for (int i = 0; i < count; ++i) {
        CXMLNodeRef child(element->At(i));
        // Text and comment nodes between the entries are skipped. The entry's own name is not
        // checked, so any child element counts as a number.
        if (!child.p || child.p->GetNodeType() != XML_NODE_ELEMENT) continue;
        values.Add(CUtility::StrToInteger(child.p->GetText()));
    }
}

// Writes one "li" element per number, in list order, the shape that readList takes back. An empty
// list leaves its parent node without entries.
void ScanCapabilities::writeList(const IntArray& values, CXMLNodeAbstract* element) {
    for (INT_PTR i = 0; i < values.GetSize(); ++i) {
        CString text;
        text.Format(_T("%i"), values[i]);
        element->WriteString(_T("li"), text);
    }
}
