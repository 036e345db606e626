// The printer installation steps at work, run by the demo as a program of its own
// (it is built on BasewerkU, on the wide framework): a LAN printer described in
// "Lanvor.xml" installed on emulated Windows XP (the maker's port record through the
// monitor's configuration channel, the printer-installation command) and on emulated
// Windows 98 (both monitors, the monitor's registry settings, the 9x driver and the
// printer), then a page printed on the XP printer through the maker's TCP/IP
// monitor to an emulated printer on loopback; last, the printer is added to the
// devices configuration as a LAN device, whose printer set-up probes it, installs the
// description of the language it reports, and removes it with the device.
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DevicesConf.h"
#include "MachineSetup.h"
#include "OSVersionInfo.h"
#include "PhotoPrinter.h"
#include "PrinterScript.h"
#include "PrinterDescList.h"
#include "Setup9x.h"
#include "SetupNT.h"
#include "TSDevicesConf.h"
#include "Utility.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

// The program's application object: the library finds the product's
// configuration folder through it.
CWinApp theApp(_T("suite-demo-install"));

constexpr const char* kPrinterHost = "127.0.0.61";

std::string Text(const CString& text) { return plat::Utf16ToUtf8(plat::WideView(text)); }

// The product line's LAN descriptions, the raster one first; the INF path is filled
// in. The PCL one is for the model that reports that language.
const char kLanvor[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Params>\n"
    "  <ConfigureWiFi>FALSE</ConfigureWiFi>\n"
    "  <Language>5</Language>\n"
    "  <DeviceTypeFilter>3</DeviceTypeFilter>\n"
    "  <Param>\n"
    "    <PrinterModelName>Tessaro Gamma</PrinterModelName>\n"
    "    <PrinterDefaultName>Tessaro Gamma LAN</PrinterDefaultName>\n"
    "    <InfPath>%INF%</InfPath>\n"
    "    <PrinterLanguage>GDI_RL</PrinterLanguage>\n"
    "    <PrinterProtocol>LPR</PrinterProtocol>\n"
    "  </Param>\n"
    "  <Param>\n"
    "    <PrinterModelName>Tessaro Gamma PCL</PrinterModelName>\n"
    "    <PrinterDefaultName>Tessaro Gamma PCL LAN</PrinterDefaultName>\n"
    "    <InfPath>%INF%</InfPath>\n"
    "    <PrinterLanguage>PCL</PrinterLanguage>\n"
    "    <PrinterProtocol>PJL</PrinterProtocol>\n"
    "    <HardwareID>LPTENUM\\CorvaneTessaro_GammaAFE5</HardwareID>\n"
    "  </Param>\n"
    "</Params>\n";

const char kInf[] =
    "; Printer drivers of the Tessaro family.\r\n"
    "[Version]\r\n"
    "Signature=\"$Windows NT$\"\r\n"
    "Class=Printer\r\n"
    "[Manufacturer]\r\n"
    "Corvane=Corvane\r\n"
    "[Corvane]\r\n"
    "\"Tessaro Gamma\" = TESSARO_G, USBPRINT\\CorvaneTessaro_Gamma6F2A\r\n"
    "\"Tessaro Gamma PCL\" = TESSARO_GP, LPTENUM\\CorvaneTessaro_GammaAFE5\r\n";

bool Save(const CString& path, const std::string& bytes) {
    if (!CUtility::SaveBufferToFile(path, reinterpret_cast<const BYTE*>(bytes.data()),
                                    static_cast<int>(bytes.size()))) {
        std::printf("  cannot write %s\n", Text(path).c_str());
        return false;
    }
    std::printf("  written: %s\n", Text(path).c_str());
    return true;
}

// The emulated system for one installation, read afresh by the version tests.
void Emulate(const char* version) {
    plat::SetSetting("version", version);
    ResetOSVersionInfo();
}

void Dump(const std::vector<BYTE>& bytes, size_t offset, size_t count) {
    std::printf("      %04zX ", offset);
    for (size_t i = offset; i < offset + count && i < bytes.size(); ++i)
        std::printf(" %02X", bytes[i]);
    std::printf("\n");
}

CString RegText(const CString& path, LPCTSTR name) {
    CString text;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return _T("(no key)");
    TCHAR data[512] = {};
    DWORD size = sizeof data - sizeof(TCHAR), type = 0;
    if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(data), &size) ==
        ERROR_SUCCESS) {
        if (type == REG_DWORD) {
            text.Format(_T("%u"), *reinterpret_cast<DWORD*>(data));
        } else {
            // A multi-string as its names separated by ", ".
            for (DWORD i = 0; i < size / sizeof(TCHAR); ++i) {
                if (data[i]) {
                    text += data[i];
                } else if (i + 1 < size / sizeof(TCHAR) && data[i + 1]) {
                    text += _T(", ");
                }
            }
        }
    }
    RegCloseKey(key);
    return text;
}

void ShowPrinter(const CString& name) {
    HANDLE printer = nullptr;
    CString copy = name;
    if (!OpenPrinter(copy.GetBuffer(), &printer, nullptr)) {
        std::printf("    printer \"%s\": missing\n", Text(name).c_str());
        return;
    }
    DWORD needed = 0;
    GetPrinter(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    if (GetPrinter(printer, 2, buffer.data(), needed, &needed)) {
        auto* info = reinterpret_cast<PRINTER_INFO_2*>(buffer.data());
        std::printf("    printer \"%s\" present: port %s, driver %s, attributes 0x%08X\n",
                    Text(name).c_str(), Text(info->pPortName).c_str(),
                    Text(info->pDriverName).c_str(), static_cast<unsigned>(info->Attributes));
    }
    ClosePrinter(printer);
}

const CString kMonitors = _T("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\");

bool InstallOnXp(CPrinterDesc* desc, CString* printer) {
    Emulate("xpsp2");
    CSetupXP setup(desc);
    CSetupError error;
    CString name;
    if (setup.LsFindANameForThePrinter(error, name, desc->GetPrinterDefaultName()) != 0)
        return false;
    desc->SetPrinterName(name);
    desc->SetPortName(_T("IP_") + desc->GetAddress());
    std::printf("  Windows XP: \"%s\" for %s on port %s of the %s\n", Text(name).c_str(),
                Text(desc->GetPrinterModelName()).c_str(), Text(desc->GetPortName()).c_str(),
                Text(desc->GetMonitorName()).c_str());
    std::vector<BYTE> record;
    CString command;
    if (!setup.BuildPortRecord(error, record) || !setup.BuildInstallCommand(error, command))
        return false;
    std::printf("    the monitor's \"AddPort\" record, %zu bytes (port name, address, TCP port):\n",
                record.size());
    Dump(record, 0, 16);
    Dump(record, 512, 20);
    Dump(record, 544, 4);
    std::printf("    command: %s\n", Text(command).c_str());
    DWORD r = setup.Run(error);
    std::printf(
        "    Run: %u%s\n", static_cast<unsigned>(r),
        r ? (" (" + Text(error.GetContext()) + " " + Text(error.GetMessageText()) + ")").c_str()
          : "");
    ShowPrinter(name);
    std::printf(
        "    port %s: IPAddress %s, PortNumber %s\n", Text(desc->GetPortName()).c_str(),
        Text(RegText(kMonitors + desc->GetMonitorName() + _T("\\Ports\\") + desc->GetPortName(),
                     _T("IPAddress")))
            .c_str(),
        Text(RegText(kMonitors + desc->GetMonitorName() + _T("\\Ports\\") + desc->GetPortName(),
                     _T("PortNumber")))
            .c_str());
    *printer = name;
    return r == 0 && CSetup::LsPrinterExists(name);
}

bool InstallOn98(CPrinterDesc* desc) {
    Emulate("98");
    CSetup98 setup(desc);
    CSetupError error;
    CString name;
    if (setup.LsFindANameForThePrinter(error, name, desc->GetPrinterDefaultName()) != 0)
        return false;
    desc->SetPrinterName(name);
    desc->SetPortName(_T("Tessaro_98"));
    std::printf("  Windows 98: \"%s\" on port %s\n", Text(name).c_str(),
                Text(desc->GetPortName()).c_str());
    DWORD r = setup.Run(error);
    std::printf(
        "    Run: %u%s\n", static_cast<unsigned>(r),
        r ? (" (" + Text(error.GetContext()) + " " + Text(error.GetMessageText()) + ")").c_str()
          : "");
    for (const CString& monitor : {desc->GetMonitorName(), desc->GetLanguageMonitorName9x()})
        std::printf("    monitor %s: %s\n", Text(monitor).c_str(),
                    Text(RegText(kMonitors + monitor, _T("Driver"))).c_str());
    const CString monitorKey = kMonitors + desc->GetMonitorName();
    const CString portKey = monitorKey + _T("\\Ports\\") + desc->GetPortName();
    std::printf("    HKEY_LOCAL_MACHINE\\%s: SilentInstall = %s\n", Text(monitorKey).c_str(),
                Text(RegText(monitorKey, _T("SilentInstall"))).c_str());
    std::printf("    ...\\Ports\\%s: IPAddress = %s, PortNumber = %s\n",
                Text(desc->GetPortName()).c_str(), Text(RegText(portKey, _T("IPAddress"))).c_str(),
                Text(RegText(portKey, _T("PortNumber"))).c_str());
    const CString driverKey =
        _T("SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows 4.0\\Drivers\\")
        _T("Version-0\\") +
        desc->GetPrinterModelName();
    std::printf("    driver %s (Windows 4.0): %s, language monitor %s, dependent files %s\n",
                Text(desc->GetPrinterModelName()).c_str(),
                Text(RegText(driverKey, _T("Driver"))).c_str(),
                Text(RegText(driverKey, _T("Monitor"))).c_str(),
                Text(RegText(driverKey, _T("Dependent Files"))).c_str());
    ShowPrinter(name);
    return r == 0 && CSetup::LsPrinterExists(name);
}

// One page on the installed printer: the model's own driver (as the model's
// installer adds it, with the family's language monitor) prints it through the
// maker's TCP/IP monitor to the printer at the port's address.
bool PrintAPage(const CString& printer, emu::PhotoPrinter& device) {
    if (DWORD rc = demo::InstallModelDriver(u"Tessaro Gamma")) {
        std::printf("  cannot install the model's driver: error %u\n", static_cast<unsigned>(rc));
        return false;
    }
    const std::u16string name(plat::WideView(printer));
    const std::string document = demo::RenderDocument(1, 16 * 1024);
    DWORD job = demo::SpoolJob(name, u"Installed", document.data(), document.size());
    if (!job) {
        std::printf("  cannot spool: error %u\n", static_cast<unsigned>(GetLastError()));
        return false;
    }
    DWORD result = plat::spool::PrintJob(job);
    std::optional<emu::JobLog> log = device.Job(device.JobCount());
    std::printf("  a page on \"%s\": job %u %s; the printer at %s:9100 received %u page(s)\n",
                Text(printer).c_str(), static_cast<unsigned>(job),
                result == ERROR_SUCCESS ? "printed" : "failed", kPrinterHost,
                log ? log->pagesEnded : 0u);
    return result == ERROR_SUCCESS && log && log->pagesEnded == 1;
}

// The lines of "Devices.xml" that show the device with this ID, the printer's port
// (a new name each run) shown as such.
void ShowDevicesFile(const CString& id, const CString& port) {
    const CString text = CUtility::LoadStringFromFile(DevicesConf::FilePath());
    const int start = text.Find(_T(" ID=\"") + id + _T("\""));
    if (start < 0) {
        std::printf("    Devices.xml: no device %s\n", Text(id).c_str());
        return;
    }
    const int end = text.Find(_T("</deviceInfo>"), start);
    CString element = text.Mid(start, end < 0 ? -1 : end - start);
    if (!port.IsEmpty()) element.Replace(port, _T("(the device's new port)"));
    std::printf("    Devices.xml, device %s:\n", Text(id).c_str());
    for (LPCTSTR tag :
         {_T("name"), _T("netBiosOrIP"), _T("connectionType"), _T("PrinterPortName")}) {
        const CString open = CString(_T("<")) + tag + _T(">");
        const CString close = CString(_T("</")) + tag + _T(">");
        const int from = element.Find(open);
        const int to = from < 0 ? -1 : element.Find(close, from);
        if (to >= 0)
            std::printf("      %s\n",
                        Text(element.Mid(from, to + close.GetLength() - from)).c_str());
    }
}

// The name of the printer on the port, or empty.
CString PrinterOnPort(const CString& port) {
    DWORD needed = 0, count = 0;
    EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed);
    if (!needed ||
        !EnumPrinters(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count))
        return CString();
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPortName && port == printers[i].pPortName) return printers[i].pPrinterName;
    }
    return CString();
}

// The LAN printer set-up as the devices configuration runs it: a LAN device added to
// the configuration gets a port of its own and its printer installed by a thread of
// its own (the LAN printer installer), which probes the printer for its language;
// deleting the device removes the printer on that port.
bool SetUpThroughTheDevices() {
    Emulate("xpsp2");
    CString id, port;
    {
        CTSDevicesConf conf;
        conf.Load();
        auto record = std::make_unique<DeviceInfo>();
        record->SetName(_T("Tessaro LAN"));
        record->SetSerialNumber(_T("TS500-00061061"));
        record->SetNetbiosOrIP(CString(kPrinterHost));
        record->SetConnectionType(_T("Lan"));
        std::unique_ptr<CTSDeviceInfo> device(conf.AddDevice(record.release()));
        if (!device) return false;
        id = device->GetID();
        port = device->GetPrinterPortName();
        conf.Save();
        std::printf(
            "  LAN device \"Tessaro LAN\" at %s added to the devices configuration: "
            "device %s, a new printer port: %s\n",
            kPrinterHost, Text(id).c_str(), port.IsEmpty() ? "no" : "yes");
    }  // a configuration ends once the printer installations it started have
    const CString name = PrinterOnPort(port);
    std::printf("    the printer set-up installed \"%s\"\n", Text(name).c_str());
    HANDLE printer = nullptr;
    CString copy = name;
    if (!name.IsEmpty() && OpenPrinter(copy.GetBuffer(), &printer, nullptr)) {
        DWORD needed = 0;
        GetPrinter(printer, 2, nullptr, 0, &needed);
        std::vector<BYTE> buffer(needed);
        if (GetPrinter(printer, 2, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2*>(buffer.data());
            std::printf("    printer \"%s\" present: on the device's port, driver %s\n",
                        Text(name).c_str(), Text(info->pDriverName).c_str());
        }
        ClosePrinter(printer);
    }
    ShowDevicesFile(id, port);
    bool deleted = false;
    {
        CTSDevicesConf conf;
        conf.Load();
        for (int i = 0; i < conf.GetCount() && !deleted; ++i) {
            std::unique_ptr<CTSDeviceInfo> device(conf.GetDevice(i));
            if (device && device->GetID() == id) {
                conf.DeleteAt(i);
                conf.Save();
                deleted = true;
            }
        }
    }
    std::printf("  device %s %s from the devices configuration\n", Text(id).c_str(),
                deleted ? "deleted" : "NOT deleted");
    ShowPrinter(name);
    ShowDevicesFile(id, port);
    const CString log = CUtility::GetWindowsDirectoryW() + _T("\\CorvaneLanvor.log");
    std::printf("    set-up log: %s\n", Text(log).c_str());
    return deleted && !name.IsEmpty() && !CSetup::LsPrinterExists(name) &&
           PrinterOnPort(port).IsEmpty();
}

}  // namespace

int main() {
    emu::PrinterConfig config;
    config.tcp = true;
    config.tcpHost = kPrinterHost;
    config.tcpPort = 9100;
    config.serial = "TS500-00061061";
    emu::PhotoPrinter device(config);
    std::string problem;
    // What the printer reports to the set-up's probe: one language.
    for (const char* line :
         {"pjl-manufacturer Corvane", "pjl-model Tessaro Gamma", "pjl-languages PCL"}) {
        if (!emu::ApplyScriptLine(device, line, &problem)) {
            std::printf("  cannot describe the LAN printer: %s\n", problem.c_str());
            return 1;
        }
    }
    if (!device.Start(&problem)) {
        std::printf("  cannot start the LAN printer: %s\n", problem.c_str());
        return 1;
    }
    const CString inf = CUtility::GetCfgProductPath(_T("Tessaro.INF"));
    std::string lanvor = kLanvor;
    for (size_t at = lanvor.find("%INF%"); at != std::string::npos; at = lanvor.find("%INF%"))
        lanvor.replace(at, 5, Text(inf));
    const CString lanvorPath = CUtility::GetCfgProductPath(_T("Lanvor.xml"));
    bool ok = Save(inf, kInf) && Save(lanvorPath, lanvor);
    CPrinterDescList list;
    ok = ok && list.LoadFromXMLFile(lanvorPath) && list.GetPrinterDescCount() == 2;
    CString xpPrinter;
    if (ok) {
        CPrinterDesc* desc = list.GetPrinterDesc(0);
        desc->SetAddress(CString(kPrinterHost));
        std::printf("  description: %s, monitor %s, INF %s\n",
                    Text(desc->GetPrinterModelName()).c_str(), Text(desc->GetMonitorName()).c_str(),
                    Text(desc->GetInfPath()).c_str());
        ok = InstallOnXp(desc, &xpPrinter);
        ok = InstallOn98(desc) && ok;
        Emulate("xpsp2");
        ok = ok && PrintAPage(xpPrinter, device);
        ok = ok && SetUpThroughTheDevices();
    }
    Emulate("xpsp2");
    device.Stop();
    return ok ? 0 : 1;
}
