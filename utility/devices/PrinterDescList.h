// The printer descriptions of a product line as a set-up XML file gives them
// (root "Params"), with the file's three wizard settings. The descriptions stay in
// the list's own array, not among the container's children.
//
// In the set-up wizard's 8-bit form (PRINTER_DESC_WIZARD_FORM) the list also keeps
// the run-time address texts and the index of the current description.
#pragma once

#include <memory>
#include <vector>

#include "Container.h"
#include "IntList.h"
#include "PrinterDesc.h"

class BASEWERK_API CPrinterDescList : public CContainer {
    DECLARE_DYNCREATE(CPrinterDescList)

public:
    // Descriptions read beyond this many are ignored.
    static constexpr int kMaxDescriptions = 1000;
    // A TLocalizeLanguage value: English.
    static constexpr int kDefaultLanguage = 5;

    CPrinterDescList();
    ~CPrinterDescList() override;

    // The three settings, then up to kMaxDescriptions "Param" children in file order.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // Writes the three settings into the node and answers it; descriptions are not
    // written.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* element) override;

    int GetPrinterDescCount() const { return static_cast<int>(m_Descriptions.size()); }
    // Null outside 0 .. count - 1.
    CPrinterDesc* GetPrinterDesc(int index) const;

    bool GetConfigureWiFi() const { return m_bConfigureWiFi; }
    void SetConfigureWiFi(bool configure) { m_bConfigureWiFi = configure; }
    int GetLanguage() const { return m_Language; }
    void SetLanguage(int language) { m_Language = language; }
    const CIntList& GetDeviceTypeFilter() const { return m_DeviceTypeFilter; }
    void SetDeviceTypeFilter(const CIntList& filter) { m_DeviceTypeFilter = filter; }

#ifdef PRINTER_DESC_WIZARD_FORM
    CString GetAddress() const { return m_Address; }
    void SetAddress(LPCTSTR text) { m_Address = text; }
    CString GetExtraText1() const { return m_ExtraText1; }
    void SetExtraText1(LPCTSTR text) { m_ExtraText1 = text; }
    CString GetExtraText2() const { return m_ExtraText2; }
    void SetExtraText2(LPCTSTR text) { m_ExtraText2 = text; }
    int GetCurrentIndex() const { return m_CurrentIndex; }
    void SetCurrentIndex(int index) { m_CurrentIndex = index; }
    // The description at the current index; null when the index is outside the list.
    CPrinterDesc* GetCurrent() const { return GetPrinterDesc(m_CurrentIndex); }
#endif

private:
    bool m_bConfigureWiFi = false;
    int m_Language = kDefaultLanguage;
    std::vector<std::unique_ptr<CPrinterDesc>> m_Descriptions;
    CIntList m_DeviceTypeFilter;
#ifdef PRINTER_DESC_WIZARD_FORM
    CString m_Address;
    CString m_ExtraText1;
    CString m_ExtraText2;
    int m_CurrentIndex = 0;
#endif
};
