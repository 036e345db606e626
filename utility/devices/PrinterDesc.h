// One printer model for one printer language, as the installation steps need it:
// names, the 9x driver files, the INF, the port and language monitors, the language
// and protocol, and the hardware identifiers a probed printer is recognised by.
// Read from a "Param" element of a set-up XML file; never written back.
//
// One source, two forms: the library's (both widths) and the set-up wizard's
// earlier 8-bit form (PRINTER_DESC_WIZARD_FORM), which has no system filter and
// keeps the run-time address texts in the list instead.
#pragma once

#include <vector>

#include "Element.h"

class BASEWERK_API CPrinterDesc : public CElement {
    DECLARE_DYNCREATE(CPrinterDesc)

public:
    CPrinterDesc();
    CPrinterDesc(const CPrinterDesc&) = delete;
    CPrinterDesc& operator=(const CPrinterDesc&) = delete;
    ~CPrinterDesc() override;

    // Never fails: every missing key takes its default. The two lists are rebuilt.
    bool LoadFromXML(CXMLNodeAbstract* element) override;
    // Descriptions are only ever read from files: writes nothing, answers the node.
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* element) override;
    void Serialize(CArchive& ar) override;

#ifndef PRINTER_DESC_WIZARD_FORM
    // Whether the description may be used on the running system.
    bool IsSupportedOS() const;

    CString GetSupportedOS() const { return m_SupportedOS; }
    void SetSupportedOS(LPCTSTR text) { m_SupportedOS = text; }
    bool GetDisplayForEndUser() const { return m_bDisplayForEndUser; }
    void SetDisplayForEndUser(bool display) { m_bDisplayForEndUser = display; }
    CString GetAddress() const { return m_Address; }
    void SetAddress(LPCTSTR text) { m_Address = text; }
    CString GetExtraText1() const { return m_ExtraText1; }
    void SetExtraText1(LPCTSTR text) { m_ExtraText1 = text; }
    CString GetExtraText2() const { return m_ExtraText2; }
    void SetExtraText2(LPCTSTR text) { m_ExtraText2 = text; }
#endif

    CString GetPrinterProtocol() const { return m_PrinterProtocol; }
    void SetPrinterProtocol(LPCTSTR text) { m_PrinterProtocol = text; }
    CString GetPrinterLanguage() const { return m_PrinterLanguage; }
    void SetPrinterLanguage(LPCTSTR text) { m_PrinterLanguage = text; }
    CString GetPortName() const { return m_PortName; }
    void SetPortName(LPCTSTR text) { m_PortName = text; }
    CString GetPrinterName() const { return m_PrinterName; }
    void SetPrinterName(LPCTSTR text) { m_PrinterName = text; }
    CString GetPrinterModelName() const { return m_PrinterModelName; }
    void SetPrinterModelName(LPCTSTR text) { m_PrinterModelName = text; }
    CString GetPrinterDefaultName() const { return m_PrinterDefaultName; }
    void SetPrinterDefaultName(LPCTSTR text) { m_PrinterDefaultName = text; }
    CString GetPrinterDriverModuleName9x() const { return m_PrinterDriverModuleName9x; }
    void SetPrinterDriverModuleName9x(LPCTSTR text) { m_PrinterDriverModuleName9x = text; }
    CString GetPrinterDriverHelpFile9x() const { return m_PrinterDriverHelpFile9x; }
    void SetPrinterDriverHelpFile9x(LPCTSTR text) { m_PrinterDriverHelpFile9x = text; }
    CString GetPrinterDriverDependentFiles9x() const { return m_PrinterDriverDependentFiles9x; }
    void SetPrinterDriverDependentFiles9x(LPCTSTR text) { m_PrinterDriverDependentFiles9x = text; }
    CString GetPrinterDriverPrintProcessor9x() const { return m_PrinterDriverPrintProcessor9x; }
    void SetPrinterDriverPrintProcessor9x(LPCTSTR text) { m_PrinterDriverPrintProcessor9x = text; }
    CString GetPrinterDriverDataType9x() const { return m_PrinterDriverDataType9x; }
    void SetPrinterDriverDataType9x(LPCTSTR text) { m_PrinterDriverDataType9x = text; }
    CString GetInfPath() const { return m_InfPath; }
    void SetInfPath(LPCTSTR text) { m_InfPath = text; }
    CString GetMonitorName() const { return m_MonitorName; }
    void SetMonitorName(LPCTSTR text) { m_MonitorName = text; }
    CString GetMonitorDllName() const { return m_MonitorDllName; }
    void SetMonitorDllName(LPCTSTR text) { m_MonitorDllName = text; }
    CString GetMonitorDllName9x() const { return m_MonitorDllName9x; }
    void SetMonitorDllName9x(LPCTSTR text) { m_MonitorDllName9x = text; }
    CString GetLanguageMonitorName9x() const { return m_LanguageMonitorName9x; }
    void SetLanguageMonitorName9x(LPCTSTR text) { m_LanguageMonitorName9x = text; }
    CString GetHardwareID() const { return m_HardwareID; }
    void SetHardwareID(LPCTSTR text) { m_HardwareID = text; }

    // The 9x driver's dependent files, in order.
    const std::vector<CString>& GetDependentFiles() const { return m_DependentFiles; }
    // The hardware identifiers (and identifier parts), in order.
    const std::vector<CString>& GetHardwareIDs() const { return m_HardwareIDs; }
    // Whether one whole entry equals the text, case-sensitively.
    bool HasHardwareID(LPCTSTR text) const;

    // The six files of the 9x driver when the file names none.
    static const LPCTSTR kDefaultDependentFiles[6];

private:
    struct TextKey;
    static const TextKey kTextKeys[];

    void RebuildLists();

#ifndef PRINTER_DESC_WIZARD_FORM
    CString m_SupportedOS;
    bool m_bDisplayForEndUser = true;
    CString m_Address;
    CString m_ExtraText1;
    CString m_ExtraText2;
#endif
    CString m_PrinterProtocol;
    CString m_PrinterLanguage;
    CString m_PortName;
    CString m_PrinterName;
    std::vector<CString> m_DependentFiles;
    CString m_PrinterModelName;
    CString m_PrinterDefaultName;
    CString m_PrinterDriverModuleName9x;
    CString m_PrinterDriverHelpFile9x;
    CString m_PrinterDriverDependentFiles9x;
    CString m_PrinterDriverPrintProcessor9x;
    CString m_PrinterDriverDataType9x;
    CString m_InfPath;
    CString m_MonitorName;
    CString m_MonitorDllName;
    CString m_MonitorDllName9x;
    CString m_LanguageMonitorName9x;
    CString m_HardwareID;
    std::vector<CString> m_HardwareIDs;
};
