// The firmware updater at work, run by the demo as a program of its own (Flashwick
// stands on the wide framework): set-up's part first (the updater's string table and
// "Applications.xml" in the program folder, a firmware file signed with the build's
// keys), then "-s -u -o <file>" on an emulated photo printer over USB, its dialogs
// shown as text as they come up and its message boxes as they are answered; then
// the same file with one byte flipped, refused, the printer untouched.
#include <windows.h>

#include <afxwin.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FlashwickApp.h"
#include "FwfSigning.h"
#include "PhotoPrinter.h"
#include "SplitPath.h"
#include "Utility.h"
#include "machine/Clock.h"
#include "machine/Dialogs.h"
#include "machine/Prompts.h"
#include "machine/Render.h"
#include "machine/Unicode.h"

// The program's application object, the updater's own.
extern CFlashwickApp theApp;

namespace {

// Five times the real pace, as for the device proxy's stage: the printer's flash
// phases pass quickly.
constexpr double kClockSpeed = 5;
constexpr auto kWait = std::chrono::seconds(30);

constexpr unsigned kPrinterType = 0x80556;
// One step above the printer's 1.0, so that nothing older is offered.
constexpr unsigned kNewFirmware = 0x10001;

const WCHAR kFirmwareFile[] = u"C:\\Firmware\\Tessaro-1.0.1.fwf";
const WCHAR kDamagedFile[] = u"C:\\Firmware\\Tessaro-1.0.1-damaged.fwf";

std::string Text(const CString& text) { return plat::Utf16ToUtf8(plat::WideView(text)); }

std::vector<unsigned char> ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool WriteMachineFile(const CString& path, const std::vector<unsigned char>& bytes) {
    CUtility::CreateDir(CUtility::FilePath(path));
    CFile file;
    if (bytes.empty() || !file.Open(path, CFile::modeCreate | CFile::modeWrite)) {
        std::printf("  cannot write %s\n", Text(path).c_str());
        return false;
    }
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
    std::printf("  written: %s (%zu bytes)\n", Text(path).c_str(), bytes.size());
    return true;
}

// What set-up puts into the program folder: the string table (named after the
// program that reads it) and the configuration.
bool InstallDataFiles() {
    WCHAR path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    const CString name = CSplitPath(path).GetFilename();
    const CString table =
        CUtility::GetDataComPath(name, nullptr) + _T("\\") + name + _T(".StringTable");
    return WriteMachineFile(table, ReadHostFile(FLASHWICK_DATA "/Flashwick.StringTable")) &&
           WriteMachineFile(CUtility::GetCfgProductPath(_T("Applications.xml"), nullptr, false),
                            ReadHostFile(FLASHWICK_DATA "/Applications.xml"));
}

// A firmware file for the printer, signed with the build's RSA key.
std::vector<unsigned char> SignedFirmware() {
    fwf::KeyPair keys;
    keys.algorithm = 2;
    keys.privateKey = ReadHostFile(FWF_BUILD_KEYS "/2.private");
    keys.publicKey = fwf::PublicKeyOf(keys.algorithm, keys.privateKey);
    fwf::CompatibilityFields fields;
    fields.imageType = 2;
    fields.imageVersion = kNewFirmware;
    fields.deviceTypes = {kPrinterType};
    fields.names = {"Tessaro 250"};
    fields.versionText = "1.0.1";
    fields.image.resize(128 * 1024);
    for (size_t i = 0; i < fields.image.size(); ++i)
        fields.image[i] = static_cast<unsigned char>(i * 29 + (i >> 9));
    return fwf::SignedFile(fields, keys);
}

void ShowRendering(HWND dialog) {
    std::printf("  dialog up:\n");
    const std::string rendering = plat::RenderWindow(dialog);
    size_t start = 0;
    while (start < rendering.size()) {
        size_t end = rendering.find('\n', start);
        if (end == std::string::npos) end = rendering.size();
        std::printf("    | %s\n", rendering.substr(start, end - start).c_str());
        start = end + 1;
    }
}

void ShowBoxes() {
    for (const plat::PromptRecord& box : plat::PromptRecords()) {
        std::string text = plat::Utf16ToUtf8(box.text);
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at))
            text.replace(at, 1, " / ");
        std::printf("  message box \"%s\": \"%s\"\n", plat::Utf16ToUtf8(box.caption).c_str(),
                    text.c_str());
    }
    plat::ResetPrompts();
}

// One start of the updater with this command line, as the program's own start-up
// runs it.
void RunUpdater(const CString& commandLine) {
    std::printf("\n  Flashwick %s\n", Text(commandLine).c_str());
    std::fflush(stdout);
    CString line = commandLine;
    theApp.m_lpCmdLine = line.GetBuffer();
    theApp.InitInstance();
    theApp.ExitInstance();
    std::fflush(stdout);
}

std::string Version(emu::UpdateDevice& update) {
    char text[32];
    const unsigned v = update.FirmwareVersion();
    std::snprintf(text, sizeof text, "0x%X", v);
    return text;
}

}  // namespace

// 0 when the valid file was uploaded and the damaged one refused.
int main(int, char** argv) {
    plat::SetClockSpeed(kClockSpeed);
    CString program(plat::Utf8ToUtf16(argv[0]).c_str());
    if (!AfxWinInit(::GetModuleHandle(nullptr), nullptr, program.GetBuffer(), SW_SHOWNORMAL))
        return 1;

    std::printf("  set-up's files in the program folder:\n");
    if (!InstallDataFiles()) return 1;
    const std::vector<unsigned char> file = SignedFirmware();
    std::vector<unsigned char> damaged = file;
    fwf::DamageByte(damaged, damaged.size() - 1000);
    if (!WriteMachineFile(kFirmwareFile, file) || !WriteMachineFile(kDamagedFile, damaged))
        return 1;

    emu::PrinterConfig config;
    config.usbPort = "USB058";
    config.productId = 0x56;
    config.serial = "TS250-00000058";
    auto printer = std::make_unique<emu::PhotoPrinter>(config);
    std::string error;
    if (!printer->Start(&error) || printer->PlugIntoDeviceTree() != 0) {
        std::printf("  cannot start the emulated printer: %s\n", error.c_str());
        return 1;
    }
    emu::UpdateDevice& update = *printer->Update();
    // The emulated boot loader does not read the image: it is told which version
    // the file carries.
    update.SetNextFirmware(kNewFirmware);
    std::printf("  the emulated photo printer (product 0x56) on USB058, firmware %s\n",
                Version(update).c_str());

    plat::ResetPrompts();
    plat::OnDialogShown(ShowRendering);
    RunUpdater(CString(_T("-s -u -o ")) + kFirmwareFile);
    ShowBoxes();
    const bool back = update.WaitForMode(emu::UpdateMode::Normal, kWait);
    const bool took = update.LastImage().size() == 128 * 1024;
    std::printf("  the printer took the image: %s; it is %s, firmware %s\n",
                took ? "128 KiB" : "nothing",
                back ? "back in normal mode" : "not back in normal mode", Version(update).c_str());
    const bool updated = took && back && update.FirmwareVersion() == kNewFirmware;

    const emu::UpdateCounters before = update.Counters();
    RunUpdater(CString(_T("-s -u -o ")) + kDamagedFile);
    ShowBoxes();
    const emu::UpdateCounters after = update.Counters();
    const bool untouched = after.updateRequests == before.updateRequests &&
                           after.imagesAccepted == before.imagesAccepted &&
                           update.Mode() == emu::UpdateMode::Normal &&
                           update.FirmwareVersion() == kNewFirmware;
    std::printf("  the printer %s: firmware %s, %u update requests as before\n",
                untouched ? "is untouched" : "was touched", Version(update).c_str(),
                static_cast<unsigned>(after.updateRequests));

    plat::OnDialogShown({});
    printer->UnplugFromDeviceTree();
    printer->Stop();
    std::fflush(stdout);
    return updated && untouched ? 0 : 1;
}
