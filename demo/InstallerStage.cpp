/*
 * Seeds the emulated machine with an earlier printer installation, lists its state, runs a
 * clean-up script in a separate program and lists the state again. The functions here share almost
 * nothing in memory: the seed goes into the registry, the print queues, the device tree and the
 * INF folder, and the listing reads it back from there. The order is therefore fixed: seed, first
 * listing, script, log, second listing. The result tells whether seeding, writing the script and
 * running it worked; the two listings are for the reader and are not checked.
 */
#include "InstallerStage.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "OwnProgram.h"
#include "machine/Devices.h"
#include "machine/Paths.h"
#include "machine/Unicode.h"
#include "MachineSetup.h"

namespace demo {
namespace {

constexpr const char* kUninstallKey = "software\\microsoft\\windows\\currentversion\\uninstall";
constexpr const char* kMonitorKey =
    "SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Glimora Language Monitor";
// Ends in a backslash because a node's driver value is appended directly; the uninstall key has
// none, so its users add one.
constexpr const char* kClassKeys = "SYSTEM\\CurrentControlSet\\Control\\Class\\";
constexpr const WCHAR* kModelDriver = u"Tessaro Gamma WiFi";
// Given to the plugged devices and searched for in the listing. The script spells the same number
// out as PID_0050, so a change here needs one there too.
constexpr uint16_t kEarlierProduct = 0x0050;

// The C++ file streams open host files, so they need this translation, while Win32 calls such as
// CreateDirectoryA are given the Windows path as it is.
std::string HostPath(const std::string& windowsPath) {
    return plat::WindowsToHostPath(plat::Utf8ToUtf16(windowsPath));
}

// Binary mode keeps the CR LF pairs and the UTF-16 bytes exactly as given. A failed open leaves
// the stream in error, so the result is false.
bool WriteBytes(const std::string& windowsPath, const std::string& bytes) {
    std::ofstream out(HostPath(windowsPath), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// The text as UTF-16 little-endian bytes, without a byte-order mark.
std::string Utf16Bytes(const std::string& text) {
    std::string bytes;
    for (char16_t c : plat::Utf8ToUtf16(text)) {
        // Low byte first: 'V' is 0x0056 and becomes the bytes 56 00.
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

// Creates the key or opens an existing one. Without a name no value is written, which is enough
// where only the key's presence counts.
bool SetKey(const std::string& path, const char* name = nullptr, const std::string& text = {}) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                        &key, nullptr) != ERROR_SUCCESS)
        return false;
    LONG rc = ERROR_SUCCESS;
    // The stored size includes the terminating null that REG_SZ data carries: "Glimora" has 7
    // characters, so 8 bytes are written.
    if (name)
        rc = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                            static_cast<DWORD>(text.size() + 1));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS;
}

// False for a key that cannot be opened for whatever reason, not just for a missing one.
bool KeyExists(const std::string& path) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return folder;
}

// The product number is matched as text inside the instance ID. %04X pads and uses capitals, so
// 0x0050 becomes "PID_0050"; the search is case-sensitive.
bool IsEarlierDevice(const plat::DeviceNode& node) {
    char pid[16];
    std::snprintf(pid, sizeof pid, "PID_%04X", kEarlierProduct);
    return node.instanceId.find(pid) != std::string::npos;
}

// The earlier installation, beside what the demo's other stages installed.
bool SeedEarlierInstallation() {
    bool ok = SetKey(std::string(kUninstallKey) + "\\{Glimora}", "DisplayName", "Glimora") &&
              SetKey(std::string(kUninstallKey) + "\\{Glimora}", "UninstallString",
                     "C:\\Program Files\\Glimora\\unins000.exe /SILENT") &&
              SetKey(kMonitorKey);
    // These calls report failure by a nonzero result, the reverse of SetKey, so they are joined
    // with || and no negation. The driver comes first because both printers name it.
    if (!ok || InstallModelDriver(kModelDriver) ||
        AddUsbPrinter(u"Glimora Studio", u"USB007", kModelDriver) ||
        AddUsbPrinter(u"Glimora Lab", u"USB008", kModelDriver))
        return false;
    // A paused printer keeps its job pending.
    HANDLE studio = nullptr;
    // Pausing a printer needs administrative access to it, which has to be requested when the
    // handle is opened.
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(u"Glimora Studio"), &studio, &all)) return false;
    // At level 0 with no data SetPrinterW carries out the command in its last argument. The result
    // is kept so that the handle is closed before it is tested.
    ok = SetPrinterW(studio, 0, nullptr, PRINTER_CONTROL_PAUSE);
    ClosePrinter(studio);
    const std::string photo = RenderDocument(1, 1024);
    // Spooled only after the pause; a running queue could finish the job before the first listing
    // shows it.
    if (!ok || !SpoolJob(u"Glimora Studio", u"Holiday photo", photo.data(), photo.size()))
        return false;

    for (const char* serial : {"GL000001", "GL000002"}) {
        plat::UsbPrinterPlug plug;
        plug.productId = kEarlierProduct;
        plug.serial = serial;
        // Index 7 is the last of the serial's eight characters, so GL000001 gets USB017 and
        // GL000002 gets USB018.
        plug.port = serial[7] == '1' ? "USB017" : "USB018";
        plug.model = "Tessaro Gamma WiFi";
        if (plat::PlugUsbPrinter(plug)) return false;
    }
    // Read after plugging, because the driver key's name comes from the device node. A node with
    // no driver is skipped; its path would otherwise be the bare class key.
    for (const plat::DeviceNode& node : plat::ReadDeviceTree())
        if (IsEarlierDevice(node) && !node.driver.empty() &&
            !SetKey(kClassKeys + node.driver, "InfPath", "oem10.inf"))
            return false;

    const std::string inf = WindowsFolder() + "\\inf";
    // The results are not tested, since an existing folder also counts as a failure here. A folder
    // that is really missing makes WriteBytes fail below.
    CreateDirectoryA(inf.c_str(), nullptr);
    CreateDirectoryA("C:\\Setup", nullptr);
    // Two INF files carry the suite's name, one in single-byte text and one in UTF-16, while
    // oem12.inf belongs to a network class and lacks the name. The last file is the one the script
    // passes to its driver installation call.
    return WriteBytes(inf + "\\oem10.inf",
                      "[Version]\r\nClass=Printer\r\nCatalogFile=glimora.cat\r\n[Strings]\r\n"
                      "Disk=\"Corvane Suite Pro LL Driver Disk\"\r\n") &&
           WriteBytes(inf + "\\oem10.pnf", "precompiled oem10") &&
           WriteBytes(inf + "\\oem11.inf",
                      Utf16Bytes("[Version]\r\nCatalogFile=VARNO.cat\r\n[Strings]\r\n"
                                 "Product=\"Corvane Suite Pro LL\"\r\n")) &&
           WriteBytes(inf + "\\oem11.pnf", "precompiled oem11") &&
           WriteBytes(inf + "\\oem12.inf", "[Version]\r\nClass=Net\r\nCatalogFile=net.cat\r\n") &&
           WriteBytes(inf + "\\oem12.pnf", "precompiled oem12") &&
           WriteBytes("C:\\Setup\\glimousb.inf",
                      "[Version]\r\nClass=USB\r\nCatalogFile=glimousb.cat\r\n");
}

void ShowMachine(const char* when) {
    std::printf("  %s:\n", when);
    HKEY uninstall;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ, &uninstall) ==
        ERROR_SUCCESS) {
        char name[256];
        for (DWORD i = 0;; ++i) {
            // The call overwrites the length with that of the name found, so it is reset on each
            // turn. Left at 9 after "{Glimora}", it would make a longer next name fail and end the
            // list early.
            DWORD length = sizeof name;
            if (RegEnumKeyExA(uninstall, i, name, &length, nullptr, nullptr, nullptr, nullptr) !=
                ERROR_SUCCESS)
                break;
            std::printf("    uninstall entry: %s\n", name);
        }
        RegCloseKey(uninstall);
    }
    DWORD needed = 0, count = 0;
    // The first call has no buffer and serves to learn the size needed; the second one fills the
    // buffer.
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
    // The extra byte keeps the vector from being empty, and its data pointer usable, when no
    // printer exists.
    std::vector<BYTE> buffer(needed + 1);
    if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) {
        // The name pointers in these records point into the same buffer, so it must live until the
        // loop is done.
        const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        for (DWORD i = 0; i < count; ++i)
            std::printf("    printer: %s (%s), %u job(s)\n",
                        plat::Utf16ToUtf8(plat::WideView(printers[i].pPrinterName)).c_str(),
                        plat::Utf16ToUtf8(plat::WideView(printers[i].pDriverName)).c_str(),
                        static_cast<unsigned>(printers[i].cJobs));
    }
    std::printf("    language monitor key: %s\n", KeyExists(kMonitorKey) ? "present" : "gone");
    // Collected first so that the count can be printed ahead of the devices.
    std::vector<plat::DeviceNode> earlier;
    for (const plat::DeviceNode& node : plat::ReadDeviceTree())
        if (IsEarlierDevice(node)) earlier.push_back(node);
    std::printf("    devices of product 0x%04X: %zu\n", kEarlierProduct, earlier.size());
    // The node and its driver key are looked up separately, so a device that is still listed can
    // show that its key has gone.
    for (const plat::DeviceNode& node : earlier)
        std::printf("    device: %s (%s)%s\n", node.instanceId.c_str(), node.className.c_str(),
                    !node.driver.empty() && KeyExists(kClassKeys + node.driver)
                        ? ", driver key present"
                        : "");
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA((WindowsFolder() + "\\inf\\oem*.*").c_str(), &found);
    std::string files;
    // With no match there is no handle to close and the list stays empty. Otherwise the first name
    // is already in the record, hence a loop that tests at its end.
    if (find != INVALID_HANDLE_VALUE) {
        do files += std::string(" ") + found.cFileName;
        while (FindNextFileA(find, &found));
        FindClose(find);
    }
    std::printf("    INF folder:%s\n", files.c_str());
}

// The set-up's script: the earlier installation removed, the new USB driver's INF
// copied in. The uninstaller is answered, not run.
const char kScript[] =
    "load\n"
    "launches 0\n"
    "call Load\n"
    "expect 1\n"
    "call GetGlimoraPrinterJobs null\n"
    "call DeleteGlimoraPrinter\n"
    "call DeleteGlimoraLanguageMonitor \"text:Glimora Language Monitor\"\n"
    "call DeleteGlimoraDeviceClassUSB text:USB\\VID_1A5C&PID_0050\n"
    "call SearchAndDeleteVarno\n"
    "call SearchAndDeletePnpFiles text:C:\\WINDOWS\\inf\\oem*.inf text:glimora.inf null\n"
    "call UninstallVESK\n"
    "expect 1\n"
    "call Install2kOrXpUsbDriver text:C:\\Setup text:glimousb.inf out:Destination:260\n"
    "print Destination\n"
    "call UnLoad\n";

}  // namespace

bool RunInstallerStage() {
    std::printf("\n== Ostrid, the installer actions ==\n");
    if (!SeedEarlierInstallation()) {
        std::printf("cannot seed the earlier installation: error %u\n",
                    static_cast<unsigned>(GetLastError()));
        return false;
    }
    ShowMachine("before");
    // Written after the first listing and before the run, which gets this file's host path as its
    // argument.
    if (!WriteBytes("C:\\Setup\\cleanup.txt", kScript)) return false;
    std::printf("  the set-up's script C:\\Setup\\cleanup.txt, run by ostrid-run:\n");
    // One argument, quoted: the machine root's path may hold blanks.
    const bool ran =
        RunOwnProgram(u"ostrid-run.exe", "set-up script",
                      u"\"" + plat::Utf8ToUtf16(HostPath("C:\\Setup\\cleanup.txt")) + u"\"");
    std::printf("  %s\\Ostrid.log:\n", WindowsFolder().c_str());
    // A log that cannot be opened yields no lines and does not change the stage's result.
    std::ifstream log(HostPath(WindowsFolder() + "\\Ostrid.log"), std::ios::binary);
    for (std::string line; std::getline(log, line);) {
        // Binary reading leaves the CR of a CR LF pair at the end of the line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::printf("    %s\n", line.c_str());
    }
    // Listed even after a failed run, so that a partial clean-up can be seen.
    ShowMachine("after");
    return ran;
}

}  // namespace demo
