// photo-printer-emulator: runs one emulated photo printer as its own process.
//
//   photo-printer-emulator [--root DIR] [--usb PORT] [--tcp PORT] [--lpr PORT] [--host ADDR]
//       [--serial TEXT] [--firmware TEXT] [--vendor ID] [--product ID]
//       [--raw-cap BYTES] [--script FILE] [--plug] [--com N] [--update-port NAME]
//       [--wifi ADDR|auto] [--COMMAND VALUE ...]
//
// With --plug (and --usb) the printer is also plugged into the machine's device
// tree while it runs, as a USB printing-class device of its ids, and unplugged
// when it ends; the READY line then ends with " interface=<device path>".
// The products 0x56 to 0x58 take firmware updates: --com gives them a virtual
// serial port, --update-port the name of their update device's socket (default:
// the USB port's); the READY line then also shows " com=<n>".
// With --wifi the printer has its Wi-Fi module (PhotoPrinter.h), answering on TCP
// 9100 at ADDR once it has joined the machine's emulated network (auto: the
// address chosen from its serial); the READY line then shows " wifi=<address>",
// and each Wi-Fi status the module reports comes as a line "WIFI <status>".
// Every scripting command of PrinterScript.h is also an option (--busy, --silent and
// --close-at-request take no value). Once listening it prints one line
//   READY [usb=<socket path>] [tcp=<host>:<port>] [lpr=<host>:<port>] [wifi=<address>]
// then "JOB <n> finished pages=<printed> data=<bytes>" as jobs finish, and for
// a firmware-update product "MODE update" once its boot loader runs and
// "MODE normal firmware=<version>" once it is back. Lines on
// standard input are scripting commands, each answered "OK" or "ERROR <why>". It
// ends on SIGTERM, SIGINT, "quit" or the end of standard input.
#include <arpa/inet.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "PhotoPrinter.h"
#include "MachineRootCheck.h"
#include "PrinterScript.h"
#include "machine/Root.h"

namespace {

std::mutex g_outputLock;

void Say(const std::string& line) {
    std::lock_guard lock(g_outputLock);
    fputs((line + "\n").c_str(), stdout);
    fflush(stdout);
}

const char kUsageText[] =
    "usage: photo-printer-emulator [--root DIR] [--usb PORT [--plug]] [--tcp PORT]\n"
    "           [--lpr PORT] [--host ADDR] [--wifi ADDR|auto] [--serial TEXT]\n"
    "           [--firmware TEXT] [--vendor ID] [--product ID] [--raw-cap BYTES]\n"
    "           [--com N] [--update-port NAME] [--script FILE] [--COMMAND VALUE]...\n"
    "  Runs one emulated photo printer on the machine root (DIR, else PLATFORM_ROOT\n"
    "  or the user's root) until SIGTERM, SIGINT, \"quit\" or the end of standard\n"
    "  input: on a USB port (--plug also plugs it into the device tree), on TCP and\n"
    "  LPR ports of ADDR (127.0.0.1; port 0 takes a free one), and/or with its Wi-Fi\n"
    "  module at ADDR (jobs on its TCP port 9100); at least one of --usb, --tcp,\n"
    "  --lpr and --wifi.\n"
    "  --com and --update-port serve the firmware-update products (0x56 to 0x58).\n"
    "  Each scripting command (emulators/printer/PrinterScript.h) is also an option\n"
    "  (--busy, --silent and --close-at-request take no value), a line of the\n"
    "  --script file and a line on standard input, answered OK or ERROR.\n"
    "  It prints \"READY\" with its addresses once listening, then \"JOB <n> finished\n"
    "  pages=<printed> data=<bytes>\", \"MODE ...\" and \"WIFI <status>\" lines.\n"
    "exit codes: 0 ended, 1 cannot start (no machine root, port in use), 2 usage\n";

int Usage(const std::string& why) {
    fprintf(stderr, "photo-printer-emulator: %s (photo-printer-emulator --help shows the usage)\n",
            why.c_str());
    return 2;
}

// Standard input, read without the stream library so that the thread may still be
// blocked in read() when the process ends.
void ReadCommands(emu::PhotoPrinter& printer) {
    std::string line;
    char buffer[512];
    for (;;) {
        ssize_t n = read(STDIN_FILENO, buffer, sizeof(buffer));
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] != '\n') {
                if (line.size() < 1024) line.push_back(buffer[i]);
                continue;
            }
            if (line == "quit" || line == "quit\r") {
                kill(getpid(), SIGTERM);
                return;
            }
            std::string error;
            Say(emu::ApplyScriptLine(printer, line, &error) ? "OK" : "ERROR " + error);
            line.clear();
        }
    }
    kill(getpid(), SIGTERM);
}

// Appends the lines of a script file; false with the reason when it is no file to
// read (a folder opens, but reads as nothing, so it is refused by name).
bool ReadScript(const std::string& path, std::vector<std::string>* lines, std::string* why) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) {
        *why = "--script " + path + " is a folder, not a script";
        return false;
    }
    std::ifstream file(path);
    if (!file) {
        *why = "cannot read " + path;
        return false;
    }
    for (std::string line; std::getline(file, line);) lines->push_back(line);
    if (file.bad()) {
        *why = "cannot read " + path;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    emu::PrinterConfig config;
    std::vector<std::string> script;  // applied in order once the printer exists
    bool plug = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            fputs(kUsageText, stdout);
            return 0;
        }
        if (option.rfind("--", 0) != 0) return Usage("unexpected argument " + option);
        std::string name = option.substr(2);
        if (name == "plug") {
            plug = true;
            continue;
        }
        if (name == "busy" || name == "silent" || name == "close-at-request") {
            script.push_back(name + " 1");
            continue;
        }
        if (i + 1 >= argc) return Usage(option + " needs a value");
        std::string value = argv[++i];
        uint64_t n = 0;
        if (name == "root") {
            setenv("PLATFORM_ROOT", value.c_str(), 1);
            plat::ResetRootCache();
        } else if (name == "usb") {
            config.usbPort = value;
        } else if (name == "tcp") {
            if (!emu::ParseNumber(value, 65535, &n)) return Usage("bad --tcp " + value);
            config.tcp = true;
            config.tcpPort = static_cast<uint16_t>(n);
        } else if (name == "lpr") {
            if (!emu::ParseNumber(value, 65535, &n) || n == 0) return Usage("bad --lpr " + value);
            config.lprPort = static_cast<uint16_t>(n);
        } else if (name == "host") {
            config.tcpHost = value;
        } else if (name == "vendor" || name == "product" || name == "model") {
            if (!emu::ParseNumber(value, 65535, &n)) return Usage("bad " + option + " " + value);
            (name == "vendor" ? config.vendorId : config.productId) = static_cast<uint16_t>(n);
        } else if (name == "com") {
            if (!emu::ParseNumber(value, 255, &n) || n == 0) return Usage("bad --com " + value);
            config.comPort = static_cast<int>(n);
        } else if (name == "wifi") {
            in_addr address{};
            if (value != "auto" && inet_pton(AF_INET, value.c_str(), &address) != 1)
                return Usage("bad --wifi " + value);
            config.wifi = true;
            config.wifiAddress = value == "auto" ? std::string() : value;
        } else if (name == "update-port") {
            config.updatePort = value;
        } else if (name == "raw-cap") {
            if (!emu::ParseNumber(value, SIZE_MAX, &n)) return Usage("bad --raw-cap " + value);
            config.rawCap = static_cast<size_t>(n);
        } else if (name == "script") {
            std::string why;
            if (!ReadScript(value, &script, &why)) return Usage(why);
        } else {
            script.push_back(name + " " + value);
        }
    }
    if (config.usbPort.empty() && !config.tcp && config.lprPort == 0 && !config.wifi)
        return Usage("give --usb PORT, --tcp PORT and/or --wifi ADDR");
    // The printer lives in a root that is there: a mistyped --root makes none.
    if (!tool::MachineRootIsThere("photo-printer-emulator")) return 1;

    // The signals are taken by sigwait below, never by a thread of the printer.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    emu::PhotoPrinter printer(config);
    for (const auto& line : script) {
        std::string error;
        if (!emu::ApplyScriptLine(printer, line, &error)) return Usage(error);
    }
    std::string error;
    if (!printer.Start(&error)) {
        fprintf(stderr, "photo-printer-emulator: %s\n", error.c_str());
        return 1;
    }
    std::string ready = "READY";
    if (!config.usbPort.empty()) ready += " usb=" + printer.UsbSocketPath();
    if (config.tcp) ready += " tcp=" + config.tcpHost + ":" + std::to_string(printer.TcpPort());
    if (config.lprPort != 0)
        ready += " lpr=" + config.tcpHost + ":" + std::to_string(printer.LprPort());
    if (config.comPort != 0 && printer.Update()) ready += " com=" + std::to_string(config.comPort);
    if (config.wifi) ready += " wifi=" + printer.WifiAddress();
    if (plug) {
        plat::PluggedUsbPrinter plugged;
        if (DWORD rc = printer.PlugIntoDeviceTree(&plugged)) {
            fprintf(stderr, "photo-printer-emulator: plugging failed (error %u)\n",
                    static_cast<unsigned>(rc));
            printer.Stop();
            return 1;
        }
        ready += " interface=" + plugged.interfacePath;
    }
    Say(ready);

    std::atomic<bool> stopping{false};
    std::thread reporter([&] {
        for (uint32_t job = 1; !stopping;) {
            if (!printer.WaitForJobFinished(job, std::chrono::milliseconds(100))) continue;
            auto log = printer.Job(job);
            Say("JOB " + std::to_string(job) + " finished pages=" +
                std::to_string(log->pagesPrinted) + " data=" + std::to_string(log->dataBytes));
            ++job;
        }
    });
    std::thread modes([&] {
        emu::UpdateDevice* update = printer.Update();
        for (emu::UpdateMode shown = emu::UpdateMode::Normal; update && !stopping;) {
            emu::UpdateMode other = shown == emu::UpdateMode::Normal ? emu::UpdateMode::Update
                                                                     : emu::UpdateMode::Normal;
            if (!update->WaitForMode(other, std::chrono::milliseconds(100))) continue;
            shown = other;
            Say(shown == emu::UpdateMode::Update
                    ? std::string("MODE update")
                    : "MODE normal firmware=" + emu::VersionText(update->FirmwareVersion()));
        }
    });
    std::thread wifi([&] {
        for (uint32_t shown = 0; config.wifi && !stopping;) {
            if (!printer.WaitForWifiChanges(shown + 1, std::chrono::milliseconds(100))) continue;
            uint32_t changes = 0;
            std::vector<uint8_t> statuses = printer.WifiStatuses(&changes);
            // Only the last ones are kept: a burst beyond them shows its end.
            size_t fresh = std::min<size_t>(changes - shown, statuses.size());
            for (size_t i = statuses.size() - fresh; i < statuses.size(); ++i)
                Say("WIFI " + std::to_string(statuses[i]));
            shown = changes;
        }
    });
    std::thread(ReadCommands, std::ref(printer)).detach();

    int signal = 0;
    sigwait(&stopSignals, &signal);
    stopping = true;
    reporter.join();
    modes.join();
    wifi.join();
    if (plug) printer.UnplugFromDeviceTree();
    printer.Stop();
    // The command reader may still be blocked on standard input.
    fflush(stdout);
    _exit(0);
}
