/*
 * Writes the printer descriptions into the product's configuration folder, then runs a language
 * probe against two emulated printers, one with the raw port switched on and one with the
 * line-printer port alone. For each, StartPrinter sets the printer up and Probe runs a thread to
 * its end; the results are then read from the thread object. A step that yields null or false ends
 * the run early with false. Printers and thread objects live until ShowLanguageProbe returns, so
 * the closing lines can still read them.
 */
#include "BasewerkLan.h"

#include <afx.h>

#include <cstdio>
#include <memory>
#include <string>

#include "BasewerkWorkers.h"
#include "LANHelper.h"
#include "LanguageThread.h"
#include "PhotoPrinter.h"
#include "PrinterScript.h"
#include "Utility.h"

namespace demo {
namespace {

// The product line's descriptions of its network printer, as set-up ships them.
const char kLanvor[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Params>\n"
    "  <Param>\n"
    "    <PrinterModelName>Tessaro LAN PCL</PrinterModelName>\n"
    "    <PrinterLanguage>PCL</PrinterLanguage>\n"
    "    <PrinterProtocol>PJL</PrinterProtocol>\n"
    "    <HardwareID>LPTENUM\\CorvaneTessaro_LAN2F34</HardwareID>\n"
    "  </Param>\n"
    "  <Param>\n"
    "    <PrinterModelName>Tessaro LAN PostScript</PrinterModelName>\n"
    "    <PrinterLanguage>POSTSCRIPT</PrinterLanguage>\n"
    "    <PrinterProtocol>PJL</PrinterProtocol>\n"
    "    <HardwareID>LPTENUM\\CorvaneTessaro_LAN2F34</HardwareID>\n"
    "  </Param>\n"
    "  <Param>\n"
    "    <PrinterModelName>Tessaro LAN</PrinterModelName>\n"
    "    <PrinterLanguage>GDI_RL</PrinterLanguage>\n"
    "    <PrinterProtocol>LPR</PrinterProtocol>\n"
    "  </Param>\n"
    "</Params>\n";

bool WriteDescriptions() {
    const CString path = CUtility::GetCfgProductPath(_T("Lanvor.xml"));
    HANDLE file = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // The array's size counts the literal's closing zero, so one is taken off to keep that byte
    // out of the XML; the check below expects the same number.
    const BOOL ok = ::WriteFile(file, kLanvor, sizeof kLanvor - 1, &written, nullptr);
    ::CloseHandle(file);
    if (!ok || written != sizeof kLanvor - 1) return false;
    std::printf("  printer descriptions written: %s (3 descriptions)\n", Text(path).c_str());
    return true;
}

// An emulated network printer on its own loopback address.
std::unique_ptr<emu::PhotoPrinter> StartPrinter(const char* address, bool raw) {
    emu::PrinterConfig config;
    config.tcp = raw;
    config.tcpHost = address;
    config.tcpPort = 9100;
    config.lprPort = 9700;
    auto printer = std::make_unique<emu::PhotoPrinter>(config);
    std::string error;
    // The printer gets its identity before Start, and a refused line gives up with null before
    // Start is reached.
    for (const char* line : {"pjl-manufacturer Corvane", "pjl-model Tessaro LAN",
                             "pjl-languages PCL,POSTSCRIPT,PCLXL"}) {
        if (!emu::ApplyScriptLine(*printer, line, &error)) return nullptr;
    }
    if (!printer->Start(&error)) {
        std::printf("  cannot start the emulated printer at %s: %s\n", address, error.c_str());
        return nullptr;
    }
    return printer;
}

// The probe as set-up runs it: the thread made suspended, addressed, resumed and
// waited for.
std::unique_ptr<CLanguageThread> Probe(const char* address) {
    auto thread = std::make_unique<CLanguageThread>();
    // An MFC thread object deletes itself when its thread ends unless this flag is cleared. The
    // unique_ptr owns the object here, and the caller still reads it after the thread has ended.
    thread->m_bAutoDelete = FALSE;
    if (!thread->CreateThread(CREATE_SUSPENDED)) return nullptr;
    // The address is set while the thread is still suspended, so its code cannot run without one.
    thread->m_Address = CString(address);
    thread->ResumeThread();
    ::WaitForSingleObject(thread->m_hThread, INFINITE);
    return thread;
}

}  // namespace

bool ShowLanguageProbe() {
    std::string checked;
    // The verdicts are printed but do not enter the result.
    for (LPCTSTR text : {_T("192.168.1.10"), _T("0.1.2.3"), _T("192.168.1.a")}) {
        checked += (checked.empty() ? "" : ", ") + Text(text) +
                   (CLANHelper::IsValidIPAddressEx(text) ? " valid" : " refused");
    }
    std::printf("  address texts: %s\n", checked.c_str());
    if (!WriteDescriptions()) return false;

    const char kBoth[] = "127.0.0.95";
    std::unique_ptr<emu::PhotoPrinter> both = StartPrinter(kBoth, true);
    std::unique_ptr<CLanguageThread> first = both ? Probe(kBoth) : nullptr;
    if (!first) return false;
    std::string languages;
    for (INT_PTR i = 0; i < first->m_Info.Languages.GetSize(); ++i) {
        languages += (i ? ", " : "") + Text(first->m_Info.Languages[i]);
    }
    std::printf("  printer at %s (raw port 9100): %s, hardware id %s\n", kBoth,
                Text(first->m_Info.Manufacturer).c_str(), Text(first->m_Info.HardwareId).c_str());
    std::printf("    described languages: %lu (%s); the user picks one\n",
                static_cast<unsigned long>(first->GetLanguageCount()), languages.c_str());

    const char kLprOnly[] = "127.0.0.96";
    std::unique_ptr<emu::PhotoPrinter> lpr = StartPrinter(kLprOnly, false);
    std::unique_ptr<CLanguageThread> second = lpr ? Probe(kLprOnly) : nullptr;
    if (!second) return false;
    // May be null; the line below then shows "none" and a dash, and the result is false.
    const CPrinterDesc* chosen = second->GetChosen();
    std::printf(
        "  printer at %s (line-printer port 9700 only): chosen \"%s\" for %s, no query "
        "sent (%u)\n",
        kLprOnly, chosen ? Text(chosen->GetPrinterModelName()).c_str() : "none",
        chosen ? Text(chosen->GetAddress()).c_str() : "-", lpr->Counters().identityRequests);
    // The first printer names PCL, POSTSCRIPT and PCLXL, but the descriptions cover only the first
    // two of these, so 2 is expected. The number of identity requests is shown above without being
    // tested.
    return first->GetLanguageCount() == 2 && chosen != nullptr;
}

}  // namespace demo
