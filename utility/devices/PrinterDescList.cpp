// CPrinterDescList: one source, built into Basewerk and BasewerkU and, in its
// earlier 8-bit form, into the set-up wizard.
#include "PrinterDescList.h"

#include "XMLNodeRef.h"

IMPLEMENT_DYNCREATE(CPrinterDescList, CContainer)

CPrinterDescList::CPrinterDescList() {
    _SetClassName(_T("Params"));
    _SetObjectName(_T("Params"));
    EnableLocalize();
}

CPrinterDescList::~CPrinterDescList() = default;

bool CPrinterDescList::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element) return true;
    m_bConfigureWiFi = element->ReadBool(_T("ConfigureWiFi"), false);
    m_Language = element->ReadInteger(_T("Language"), kDefaultLanguage);
    m_DeviceTypeFilter = CIntList(element->ReadString(_T("DeviceTypeFilter"), _T("")));
    // One pass over the children in order: the i-th "Param" found is the i-th
    // description, whatever else stands between them (asking the node for each
    // i-th "Param" afresh would walk the children again for every description).
    const int children = element->NodeCount();
    for (int i = 0; i < children && GetPrinterDescCount() < kMaxDescriptions; ++i) {
        CXMLNodeRef child(element->At(i));
        if (!child.p || child.p->GetNodeName().CompareNoCase(_T("Param")) != 0) continue;
        m_Descriptions.push_back(std::make_unique<CPrinterDesc>());
        m_Descriptions.back()->LoadFromXML(child.p);
    }
    return true;
}

CXMLNodeAbstract* CPrinterDescList::SaveToXML(CXMLNodeAbstract* element) {
    if (!element) return nullptr;
    element->WriteBool(_T("ConfigureWiFi"), m_bConfigureWiFi);
    element->WriteInteger(_T("Language"), m_Language);
    element->WriteString(_T("DeviceTypeFilter"), m_DeviceTypeFilter.ToString());
    return element;
}

CPrinterDesc* CPrinterDescList::GetPrinterDesc(int index) const {
    if (index < 0 || index >= GetPrinterDescCount()) return nullptr;
    return m_Descriptions[static_cast<size_t>(index)].get();
}
