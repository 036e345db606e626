// The status agent's processor use on a machine with ten printers of the family
// (five on emulated USB devices, five on the maker's TCP/IP port to emulated LAN
// printers): a real agent process, measured from the system's own accounting of
// its user and system time, first while every printer is idle, then while each
// prints job after job through the language monitor. Real seconds, real clock.
//
//   agent_cpu_bench [SECONDS [USB LAN]]
//     SECONDS: the length of each period (60 by default); USB, LAN: how many
//     printers of each kind (5 and 5 by default), to tell their shares apart.
//
// It fails when a job cannot be printed or the agent does not run to the end. CI runs
// it with 1-second periods, one printer of each kind and the machine's clock sped up
// (PLATFORM_CLOCK_SPEED), which shortens the settling and the jobs.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <windows.h>

#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "machine/MakerTcpMonitor.h"
#include "machine/PrintRunner.h"
#include "MachineRoot.h"
#include "machine/Root.h"
#include "machine/Tray.h"

namespace {

using Clock = std::chrono::steady_clock;

// utime + stime of a process, in seconds; negative when it cannot be read.
double ProcessCpuSeconds(DWORD pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The command name may hold spaces: the fields follow its closing parenthesis.
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14) utime = std::stoull(field);
        if (i == 15) stime = std::stoull(field);
    }
    return static_cast<double>(utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

size_t ThreadCount(DWORD pid) {
    std::error_code ec;
    size_t n = 0;
    for (auto it =
             std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ec);
         !ec && it != std::filesystem::directory_iterator(); ++it)
        ++n;
    return n;
}

bool AddFamilyPrinter(const std::u16string& name, const std::u16string& port,
                      const std::u16string& driver) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(name.c_str());
    info.pPortName = const_cast<LPWSTR>(port.c_str());
    info.pDriverName = const_cast<LPWSTR>(driver.c_str());
    info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!handle) return false;
    ClosePrinter(handle);
    return true;
}

std::u16string U16(const std::string& s) { return std::u16string(s.begin(), s.end()); }

struct Period {
    double cpu = 0;
    double wall = 0;
};

Period Measure(DWORD pid, int seconds) {
    const double before = ProcessCpuSeconds(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    Period p;
    p.cpu = ProcessCpuSeconds(pid) - before;
    p.wall = std::chrono::duration<double>(Clock::now() - start).count();
    return p;
}

void Report(const char* what, const Period& p, double selfCpu) {
    std::printf(
        "%-9s agent %.3f s of processor in %.1f s = %.2f%% of one core"
        "  (this process: spooler and emulators %.2f%%)\n",
        what, p.cpu, p.wall, 100.0 * p.cpu / p.wall, 100.0 * selfCpu / p.wall);
}

}  // namespace

int main(int argc, char** argv) {
    setvbuf(stdout, nullptr, _IOLBF, 0);  // lines as they come, when redirected too
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const int usbCount = argc > 3 ? std::clamp(atoi(argv[2]), 0, 99) : 5;
    const int lanCount = argc > 3 ? std::clamp(atoi(argv[3]), 0, 99) : 5;
    const BenchMachineRoot root("agent-cpu");
    if (!root.Made()) return 2;

    if (demo::InstallPrintingRoad() != ERROR_SUCCESS ||
        demo::InstallModelDriver(u"Tessaro Alpha") != ERROR_SUCCESS ||
        demo::InstallModelDriver(u"Tessaro Gamma") != ERROR_SUCCESS) {
        std::fprintf(stderr, "cannot install the printing road\n");
        return 1;
    }
    std::vector<std::unique_ptr<emu::PhotoPrinter>> devices;
    std::vector<std::u16string> names;
    for (int i = 1; i <= usbCount + lanCount; ++i) {
        const bool usb = i <= usbCount;
        emu::PrinterConfig config;
        char text[32];
        std::snprintf(text, sizeof text, "VQ%010d", i);
        config.serial = text;
        config.pageTimeMs = 1000;  // each job lasts a few seconds
        std::u16string port;
        if (usb) {
            std::snprintf(text, sizeof text, "USB%03d", i);
            config.usbPort = text;
            port = U16(text);
        } else {
            config.tcp = true;
            config.tcpPort = 0;
            port = U16("IP_CPU" + std::to_string(i));
        }
        devices.push_back(std::make_unique<emu::PhotoPrinter>(config));
        std::string error;
        if (!devices.back()->Start(&error)) {
            std::fprintf(stderr, "printer %d: %s\n", i, error.c_str());
            return 1;
        }
        if (usb) {
            plat::spool::AddUsbPort(port);
            devices.back()->PlugIntoDeviceTree();
        } else {
            plat::spool::AddMakerTcpPort(port, u"127.0.0.1", devices.back()->TcpPort());
        }
        names.push_back(U16("Printer " + std::to_string(i)));
        if (!AddFamilyPrinter(names.back(), port, usb ? u"Tessaro Alpha" : u"Tessaro Gamma")) {
            std::fprintf(stderr, "cannot add printer %d: %u\n", i, GetLastError());
            return 1;
        }
    }

    std::string agentPath;
    {
        char self[4096] = {};
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n <= 0) return 2;
        agentPath =
            (std::filesystem::path(std::string(self, n)).parent_path() / "VqAgent").string();
    }
    std::string command = '"' + agentPath + '"';
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION agent{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &agent)) {
        std::fprintf(stderr, "cannot start %s: %u\n", agentPath.c_str(), GetLastError());
        return 1;
    }
    CloseHandle(agent.hThread);
    // Settled once its icon is up and a few polls have gone by (on the machine's clock,
    // which the agent's polls follow).
    for (int i = 0; i < 200 && plat::MachineTrayIcons().empty(); ++i)
        WaitForSingleObject(agent.hProcess, 50);
    Sleep(3000);
    std::printf("agent pid %u, %zu threads, %d printers (%d USB, %d LAN), %d s per period\n",
                agent.dwProcessId, ThreadCount(agent.dwProcessId), usbCount + lanCount, usbCount,
                lanCount, seconds);

    double self0 = ProcessCpuSeconds(getpid());
    Period idle = Measure(agent.dwProcessId, seconds);
    Report("idle", idle, ProcessCpuSeconds(getpid()) - self0);

    std::atomic<bool> stop{false};
    std::atomic<int> jobs{0};
    std::atomic<int> failed{0};
    std::vector<std::thread> printing;
    const std::string document = demo::RenderDocument(3, 64 * 1024);
    for (const auto& name : names)
        printing.emplace_back([&, name] {
            while (!stop) {
                DWORD job = demo::SpoolJob(name, u"photo", document.data(), document.size());
                if (job == 0 || plat::spool::PrintJob(job) != ERROR_SUCCESS) {
                    ++failed;
                    break;
                }
                ++jobs;
            }
        });
    self0 = ProcessCpuSeconds(getpid());
    Period busy = Measure(agent.dwProcessId, seconds);
    double selfBusy = ProcessCpuSeconds(getpid()) - self0;
    std::printf("          %zu agent threads while printing\n", ThreadCount(agent.dwProcessId));
    stop = true;
    for (auto& t : printing) t.join();
    Report("printing", busy, selfBusy);
    std::printf("          %d jobs printed\n", jobs.load());
    // Still running after both periods: the measurement was of a live agent.
    bool agentRan = WaitForSingleObject(agent.hProcess, 0) == WAIT_TIMEOUT;

    command = '"' + agentPath + "\" -DestroyAll";
    PROCESS_INFORMATION stopper{};
    if (CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                       &startup, &stopper)) {
        WaitForSingleObject(stopper.hProcess, 30000);
        CloseHandle(stopper.hThread);
        CloseHandle(stopper.hProcess);
    }
    bool agentEnded = WaitForSingleObject(agent.hProcess, 30000) == WAIT_OBJECT_0;
    if (!agentEnded) TerminateProcess(agent.hProcess, 1);
    CloseHandle(agent.hProcess);
    for (auto& d : devices) {
        d->UnplugFromDeviceTree();
        d->Stop();
    }
    if (failed) std::fprintf(stderr, "%d printers stopped on a job that failed\n", failed.load());
    if (!agentRan) std::fprintf(stderr, "the agent ended before it was asked to\n");
    if (!agentEnded) std::fprintf(stderr, "the agent did not end when asked to\n");
    return failed || !agentRan || !agentEnded ? 1 : 0;
}
