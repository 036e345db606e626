// The suite's main job on an emulated machine. Each stage shows what the suite
// can do so far, on the machine root named by PLATFORM_ROOT.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "AgentStage.h"
#include "AgentStatusStage.h"
#include "BasewerkStage.h"
#include "ConfigurationStage.h"
#include "DevliftStage.h"
#include "FlashwickStage.h"
#include "DriverPagesStage.h"
#include "InstallerStage.h"
#include "LanStage.h"
#include "MailStage.h"
#include "InstallStage.h"
#include "MimeStage.h"
#include "PrintStage.h"
#include "TrayAppletStage.h"
#include "WifiStage.h"
#include "WizardStage.h"
#include "Strovel/Strovel.h"
#include "machine/Root.h"
#include "machine/Unicode.h"

namespace {

void Heading(const char* title) { std::printf("\n== %s ==\n", title); }

std::string Narrow(const WCHAR* text) { return plat::Utf16ToUtf8(plat::WideView(text)); }

void ShowSystem() {
    Heading("Emulated machine");
    std::printf("machine root: %s\n", plat::RootPath().c_str());
    const char* systems[] = {"98", "2000", "xpsp2", "vista"};
    for (const char* system : systems) {
        plat::SetSetting("version", system);
        OSVERSIONINFOA info{};
        info.dwOSVersionInfoSize = sizeof info;
        GetVersionExA(&info);
        std::printf("  %-6s -> %s %lu.%lu build %lu %s\n", system,
                    info.dwPlatformId == VER_PLATFORM_WIN32_NT ? "NT family" : "9x family",
                    static_cast<unsigned long>(info.dwMajorVersion),
                    static_cast<unsigned long>(info.dwMinorVersion),
                    static_cast<unsigned long>(info.dwBuildNumber & 0xFFFF), info.szCSDVersion);
    }
    plat::SetSetting("version", "xpsp2");
    char language[64] = "";
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, language, sizeof language);
    std::printf("user language 0x%04X (%s), ANSI code page %u\n", GetUserDefaultLangID(), language,
                GetACP());
    char windows[MAX_PATH] = "";
    GetWindowsDirectoryA(windows, MAX_PATH);
    std::printf("Windows folder: %s\n", windows);
}

void ShowRegistry() {
    Heading("Registry");
    HKEY run = nullptr;
    LONG rc =
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run", 0,
                        nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr);
    if (rc != ERROR_SUCCESS) {
        std::printf("cannot open the Run key: %ld\n", static_cast<long>(rc));
        return;
    }
    const char16_t agent[] = u"C:\\Program Files\\Photo Suite\\VqAgent.exe";
    RegSetValueExW(run, u"VqAgent", 0, REG_SZ, reinterpret_cast<const BYTE*>(agent), sizeof agent);
    WCHAR name[256];
    BYTE data[1024];
    for (DWORD i = 0;; ++i) {
        DWORD nameLen = 256, dataLen = sizeof data, type = 0;
        if (RegEnumValueW(run, i, name, &nameLen, nullptr, &type, data, &dataLen) != ERROR_SUCCESS)
            break;
        std::printf("  Run\\%s = %s\n", Narrow(name).c_str(),
                    type == REG_SZ ? Narrow(reinterpret_cast<WCHAR*>(data)).c_str() : "(binary)");
    }
    RegCloseKey(run);
}

void ShowStrings() {
    Heading("Strings");
    Strovel::CStringW title(u"Imprimante photo \u00e9tat");
    Strovel::CStringB utf8;
    Strovel::UTF16ToUTF8(title, utf8);
    std::printf("UTF-16 %u units -> UTF-8 %u bytes: %.*s\n", title.StrLen(), utf8.StrLen(),
                static_cast<int>(utf8.StrLen()),
                reinterpret_cast<const char*>(static_cast<const unsigned char*>(utf8)));
    Strovel::CStringA status;
    status.Format("%s: %d%% printed", "Tessaro 200", 42);
    std::printf("formatted: %s\n", static_cast<const char*>(status));
}

}  // namespace

int main() {
    // The stages show the message boxes themselves; the layer does not show them
    // again on a terminal, in this process nor in the programs it starts.
    setenv("PLATFORM_PROMPTS_STDERR", "0", 0);
    std::printf("Photo printer suite: demo on an emulated machine\n");
    ShowSystem();
    ShowRegistry();
    ShowStrings();
    demo::DemoPrinters printers;
    struct {
        const char* name;
        bool ok;
    } stages[] = {{"printing", demo::RunPrintStage(printers)},
                  {"tray applet", demo::RunTrayAppletStage()},
                  {"Basewerk", demo::RunBasewerkStage()},
                  {"configuration", demo::RunConfigurationStage()},
                  {"agent", false},
                  {"agent at work", false},
                  {"driver pages", false},
                  {"device proxy", false},
                  {"firmware update", false},
                  {"MIME parser", false},
                  {"LAN interface", false},
                  {"Wi-Fi library", false},
                  {"installer", false},
                  {"printer installation", false},
                  {"mail", false},
                  {"set-up wizard", false}};
    // The agent and the pages work on the printer that printed; without it they
    // have nothing to show.
    if (stages[0].ok) {
        stages[4].ok = demo::RunAgentStage(*printers.usb, Narrow(printers.usbPrinter.c_str()));
        stages[5].ok =
            demo::RunAgentStatusStage(*printers.usb, Narrow(printers.usbPrinter.c_str()));
        stages[6].ok = demo::RunDriverPagesStage(printers.usbPrinter, printers.usbSerial,
                                                 printers.usbFirmware);
    }
    stages[7].ok = demo::RunDevliftStage();
    stages[8].ok = demo::RunFlashwickStage();
    stages[9].ok = demo::RunMimeStage();
    stages[10].ok = demo::RunLanStage();
    stages[11].ok = demo::RunWifiStage();
    // It removes the suite's printers, as an uninstall does: after every stage that
    // shows them.
    stages[12].ok = demo::RunInstallerStage();
    // Its printers are its own, installed after that clean-up.
    stages[13].ok = demo::RunInstallStage();
    stages[14].ok = demo::RunMailStage();
    // It installs printers of its own, after the installer actions' clean-up. Its
    // cable page goes on only with exactly one of the family's printers on USB: the
    // printing stage's USB printer is unplugged first.
    if (printers.usb) printers.usb->UnplugFromDeviceTree();
    stages[15].ok = demo::RunWizardStage();
    bool ok = true;
    for (const auto& stage : stages) {
        if (!stage.ok) std::printf("\nThe %s stage failed.\n", stage.name);
        ok = ok && stage.ok;
    }
    if (ok) std::printf("\nDone.\n");
    return ok ? 0 : 1;
}
