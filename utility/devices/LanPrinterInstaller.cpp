#include "LanPrinterInstaller.h"

#include <afxsock.h>
#include <afxwin.h>
#include <objbase.h>

#include <new>
#include <string>
#include <vector>

#include "LanguageThread.h"
#include "OSVersionInfo.h"
#include "Setup9x.h"
#include "SetupNT.h"
#include "Utility.h"

namespace {

// The highest number the 9x naming tries; that name is used even when taken.
constexpr int kLastNumberedName = 9999;

// The first description the probe's own rules pick: the one carrying the printer's
// hardware identifier for its single language, or the line-printer description
// when only that port answered.
CPrinterDesc* ProbeRuleChoice(const CPrinterDescList& list, const CLanguageThread& probe) {
    for (int i = 0; i < list.GetPrinterDescCount(); ++i) {
        CPrinterDesc* desc = list.GetPrinterDesc(i);
        if (probe.GetLanguageCount() == 1) {
            if (desc->HasHardwareID(probe.m_Info.HardwareId) &&
                desc->GetPrinterLanguage() == probe.m_Info.Languages[0])
                return desc;
        } else if (desc->GetPrinterLanguage() == _T("GDI_RL") &&
                   desc->GetPrinterProtocol() == _T("LPR")) {
            return desc;
        }
    }
    return nullptr;
}

// The spooler's local printers and connections at level 2, or false.
bool EnumLevel2(std::vector<BYTE>& buffer, DWORD& count) {
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    DWORD needed = 0;
    count = 0;
    if (!EnumPrinters(flags, nullptr, 2, nullptr, 0, &needed, &count)) {
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    }
    if (needed == 0) return true;
    buffer.assign(needed, 0);
    return EnumPrinters(flags, nullptr, 2, buffer.data(), needed, &needed, &count) != FALSE;
}

// The name of the first printer whose port (or driver) equals the text, ignoring
// case; false when none does or the printers cannot be listed.
bool FindPrinter(LPCTSTR text, bool byPort, CString& name) {
    std::vector<BYTE> buffer;
    DWORD count = 0;
    if (!EnumLevel2(buffer, count)) return false;
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        LPCTSTR field = byPort ? printers[i].pPortName : printers[i].pDriverName;
        if (field && _tcsicmp(field, text) == 0 && printers[i].pPrinterName) {
            name = printers[i].pPrinterName;
            return true;
        }
    }
    return false;
}

}  // namespace

CLanPrinterInstaller::CLanPrinterInstaller()
    : m_Log(_T("CorvaneLanvor.log")), m_PortName(_T("0000-0000-0000-0000")) {
    m_Descriptions.LoadFromXMLFile(CUtility::GetCfgProductPath(_T("Lanvor.xml")));
    AfxSocketInit();
    if (m_Descriptions.GetPrinterDescCount() > 0) m_pChosen = m_Descriptions.GetPrinterDesc(0);
}

CLanPrinterInstaller::~CLanPrinterInstaller() = default;

CString CLanPrinterInstaller::NewPortName() {
    GUID guid{};
    if (FAILED(CoCreateGuid(&guid))) return CString();
    // The fourth number carries all eight closing bytes, so distinct GUIDs keep
    // distinct names.
    unsigned long long closing = 0;
    for (BYTE b : guid.Data4) closing = (closing << 8) | b;
    CString name;
    name.Format(_T("%u-%u-%u-"), static_cast<unsigned>(guid.Data1),
                static_cast<unsigned>(guid.Data2), static_cast<unsigned>(guid.Data3));
    return name + CString(std::to_string(closing).c_str());
}

bool CLanPrinterInstaller::HasLanguage(LPCTSTR language) const {
    for (int i = 0; i < m_Descriptions.GetPrinterDescCount(); ++i) {
        if (m_Descriptions.GetPrinterDesc(i)->GetPrinterLanguage().CompareNoCase(
                language ? language : _T("")) == 0)
            return true;
    }
    return false;
}

CString CLanPrinterInstaller::AskForLanguage() const {
    CWinApp* app = AfxGetApp();
    CWnd* main = app ? app->m_pMainWnd : nullptr;
    HWND window = main ? main->GetSafeHwnd() : nullptr;
    // Nobody can answer without a main window: the question is not asked.
    if (!window) return _T("GDI_RL");
    HANDLE events[2] = {CreateEvent(nullptr, FALSE, FALSE, kPclEventName),
                        CreateEvent(nullptr, FALSE, FALSE, kRasterEventName)};
    CString language = _T("GDI_RL");
    if (events[0] && events[1] && ::PostMessage(window, kLanguageQuestion, 0, 0)) {
        // A host that never answers gets the raster language, as a failed wait does.
        if (WaitForMultipleObjects(2, events, FALSE, kLanguageAnswerTimeout) == WAIT_OBJECT_0)
            language = _T("PCL");
    }
    for (HANDLE event : events) {
        if (event) CloseHandle(event);
    }
    return language;
}

CString CLanPrinterInstaller::PrinterNameFor(const CPrinterDesc& desc, LPCTSTR networkName) const {
    const CString base = desc.GetPrinterDefaultName();
    if (IsWin98() || IsWinMe()) {
        CString name;
        for (int n = 1; n <= kLastNumberedName; ++n) {
            name.Format(_T("%s(%d)"), base.GetString(), n);
            if (!CSetup::LsPrinterExists(name)) break;
        }
        return name;
    }
    CString inner = desc.GetPrinterName();
    if (inner.IsEmpty()) inner = networkName ? networkName : _T("");
    return base + _T("(") + inner + _T(")");
}

int CLanPrinterInstaller::Install(LPCTSTR address, LPCTSTR networkName, LPCTSTR netbiosName2) {
    m_SetupError = CSetupError();
    // Without an address there is nothing to probe and no port to make.
    if (!address || !*address || !m_pChosen) return 0;

    CLanguageThread probe;
    probe.m_bAutoDelete = FALSE;
    if (probe.CreateThread(CREATE_SUSPENDED)) {
        probe.m_Address = address;
        probe.m_ExtraText1 = _T("");
        probe.m_ExtraText2 = netbiosName2 ? netbiosName2 : _T("");
        probe.ResumeThread();
        WaitForSingleObject(probe.m_hThread, INFINITE);
    }

    const CLanPrinterInfo& info = probe.m_Info;
    if (probe.GetLanguageCount() > 1) {
        CString language = AskForLanguage();
        if (language == _T("PCL") && info.Manufacturer.Find(_T("OKI")) >= 0 &&
            HasLanguage(_T("PCLXL")) && IsWinXPOrLater())
            language = _T("PCLXL");
        for (int i = 0; i < m_Descriptions.GetPrinterDescCount(); ++i) {
            CPrinterDesc* desc = m_Descriptions.GetPrinterDesc(i);
            if (desc->GetPrinterLanguage().CompareNoCase(language) == 0 &&
                desc->GetPrinterProtocol().CompareNoCase(_T("PJL")) == 0 &&
                desc->HasHardwareID(info.HardwareId) && desc->IsSupportedOS()) {
                desc->SetAddress(info.Address);
                desc->SetExtraText1(info.ExtraText1);
                desc->SetExtraText2(info.ExtraText2);
                m_pChosen = desc;
                break;
            }
        }
    } else if (const CPrinterDesc* chosen = probe.GetChosen()) {
        // The probe chose by its own rules: the same description of this list is
        // installed, with what the probe gave it.
        if (CPrinterDesc* desc = ProbeRuleChoice(m_Descriptions, probe)) {
            desc->SetAddress(chosen->GetAddress());
            desc->SetExtraText1(chosen->GetExtraText1());
            desc->SetExtraText2(chosen->GetExtraText2());
            m_pChosen = desc;
        }
    }
    m_pChosen->SetAddress(address);

    if (IsWin98())
        m_pSetup.reset(new (std::nothrow) CSetup98(m_pChosen));
    else if (IsWinMe())
        m_pSetup.reset(new (std::nothrow) CSetupMe(m_pChosen));
    else if (IsWin2000())
        m_pSetup.reset(new (std::nothrow) CSetup2K(m_pChosen));
    else
        m_pSetup.reset(new (std::nothrow) CSetupXP(m_pChosen));
    if (!m_pSetup) {
        m_SetupError.Set(_T("new"), ERROR_NOT_ENOUGH_MEMORY, _T("Unable to allocate memory"));
        return 0;
    }
    m_pChosen->SetPrinterName(PrinterNameFor(*m_pChosen, networkName));
    m_pChosen->SetPortName(m_PortName);
    return m_pSetup->Run(m_SetupError) == 0 ? 1 : 0;
}

bool CLanPrinterInstaller::MyDeletePrinter(LPCTSTR name) {
    SetLastError(0);
    CString copy = name ? name : _T("");
    PRINTER_DEFAULTS defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinter(copy.GetBuffer(), &printer, &defaults)) return true;
    bool deleted = false;
    DWORD needed = 0;
    GetPrinter(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    // A printer whose jobs cannot be counted is kept, as one with jobs is.
    if (needed > 0 && GetPrinter(printer, 2, buffer.data(), needed, &needed)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
        if (info->cJobs == 0) deleted = DeletePrinter(printer) != FALSE;
    }
    ClosePrinter(printer);
    return deleted;
}

bool CLanPrinterInstaller::MyDeletePrinterDriver(LPCTSTR name) {
    CString copy = name ? name : _T("");
    if (DeletePrinterDriver(nullptr, nullptr, copy.GetBuffer())) return true;
    return GetLastError() == ERROR_UNKNOWN_PRINTER_DRIVER;
}

bool CLanPrinterInstaller::RemovePrinter(LPCTSTR text, bool byDriver, bool byPort) {
    const CString given = text ? text : _T("");
    CString name;
    if (byPort) return FindPrinter(given, true, name) && MyDeletePrinter(name);
    if (byDriver) {
        const bool driverGone = MyDeletePrinterDriver(given);
        if (!given.IsEmpty() && FindPrinter(given, false, name)) return MyDeletePrinter(name);
        return driverGone;
    }
    return MyDeletePrinter(given);
}
