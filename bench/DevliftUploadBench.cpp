// A firmware image uploaded through the device proxy (its UNICODE build, as the
// updater links it) to the emulated photo printer's firmware-update device, against
// plain overlapped WriteFile of the same message bytes to the same device.
//
// Equal work on both sides: the same update-mode message (header, count, image)
// goes out on one open handle of the same device, and both sides wait for the
// device's eleven phase reports and its final acknowledgement, each read with an
// overlapped ReadFile. Each side is timed from the start of its upload to the moment
// the final answer was taken (for the proxy, when its upload observer was told the
// upload finished); opening and closing the device are outside the timing. The
// device takes one host connection at a time, so the proxy's channel is closed
// while the plain side runs, and each side starts only once the device has let the
// other's connection go.
//
// The printer paces its flash phases with the machine's clock, which runs faster
// here (--clock-speed, default 20). The proxy's channel gives each write call 5
// seconds of that clock, so the speed must leave the 16 MiB write enough real time.
// The two sides alternate (plain first in one iteration, the proxy first in the
// next), after one untimed round of each. The counters give each side's median and
// the ratio proxy / plain write: its median over the iterations and the worst
// iteration's; a table of the same is printed on standard output.
//
// --pairs=N (default 9) sets how many iterations each size runs; --phase-ms=N the
// printer's time per flash phase (default 200, as the printer has it; 0 leaves the
// transfer and the exchanges alone, with no pauses to hide their cost).
#include <benchmark/benchmark.h>
#include <setupapi.h>
#include <stdlib.h>
#include <windows.h>

#include <afxwin.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Pairs.h"
#include "DeviceProxy.h"
#include "PhotoPrinter.h"
#include "machine/Clock.h"
#include "MachineRoot.h"
#include "machine/Root.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// The program's application object; the library keeps its own.
CWinApp theApp(_T("devlift_upload_bench"));

// The firmware-update driver's interface class, as the device tree lists it.
constexpr GUID kUpdateInterface = {
    0x12186308, 0x9114, 0x47db, {0xb2, 0x5e, 0xf5, 0xeb, 0x72, 0x11, 0xc9, 0xfe}};
constexpr uint8_t kUpdateFirmware = 3;
constexpr uint8_t kRequest = 0;
constexpr uint8_t kAck = 16;
constexpr uint8_t kIak = 48;
constexpr DWORD kAnswerBuffer = 4096;
constexpr auto kWait = 120s;

int g_pairs = 9;
uint32_t g_phaseMs = 200;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Tells when the get-ready thread answered and when an upload finished, with the
// moment it was told (not when a waiter woke).
class CBenchObserver : public FWGRFUObserver, public FWUploalObserver {
public:
    void Notify_GetReadyForUpdate_OK() override { Signal(&m_ready); }
    void Notify_GetReadyForUpdate_NOK() override { Signal(&m_refused); }
    void Notify_UploadProgress(WORD, WORD) override {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_progress;
    }
    void Notify_UploadFinished() override {
        m_finishedAt = Clock::now();
        Signal(&m_finished);
    }

    bool WaitReady() {
        std::unique_lock<std::mutex> lock(m_lock);
        m_changed.wait_for(lock, kWait, [this] { return m_ready + m_refused > 0; });
        return m_ready > 0;
    }
    // When the upload finished, with its phase reports counted; aborts on a hang.
    Clock::time_point WaitFinished(int* progress) {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, kWait, [this] { return m_finished > 0; })) std::abort();
        *progress = m_progress;
        m_finished = m_progress = 0;
        return m_finishedAt;
    }

private:
    void Signal(int* counter) {
        std::lock_guard<std::mutex> guard(m_lock);
        ++*counter;
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ready = 0;
    int m_refused = 0;
    int m_finished = 0;
    int m_progress = 0;
    Clock::time_point m_finishedAt{};
};

struct Bench {
    std::unique_ptr<emu::PhotoPrinter> printer;
    std::unique_ptr<CDeviceProxy> proxy;
    CBenchObserver observer;
    uint32_t connections = 0;  // host connections to the update device so far
};

Bench& TheBench() {
    static Bench bench;
    return bench;
}

// The printer restarted into its boot loader through the proxy, as the updater
// gets it there.
void Setup() {
    Bench& b = TheBench();
    if (b.printer) return;
    emu::PrinterConfig config;
    config.usbPort = "USB056";
    config.productId = 0x56;
    b.printer = std::make_unique<emu::PhotoPrinter>(config);
    std::string error;
    if (!b.printer->Start(&error) || b.printer->PlugIntoDeviceTree() != 0) std::abort();
    b.proxy = std::make_unique<CDeviceProxy>();
    b.proxy->SetNOChannelType(CDeviceProxy::CT_USB);
    if (b.proxy->CallWhoAreYou() != DE_OK || !b.proxy->CallGetReadyForUpdate(&b.observer) ||
        !b.observer.WaitReady())
        std::abort();
    ++b.connections;  // the proxy's update-mode channel
    // Each side opens the device for its own turn.
    b.proxy->DisconnectFromDevice();
    b.printer->Update()->SetPhaseTime(g_phaseMs);
}

// Waits until the device has let go of every connection but the one open now, so
// that the side about to run is served at once.
void WaitOthersClosed(uint32_t stillOpen) {
    Bench& b = TheBench();
    if (!b.printer->Update()->WaitForUpdateConnectionsClosed(b.connections - stillOpen, kWait))
        std::abort();
}

double ThroughProxy(const std::vector<BYTE>& image) {
    Bench& b = TheBench();
    if (b.proxy->ConnectToDevice() != DE_OK) std::abort();
    ++b.connections;
    WaitOthersClosed(1);
    const Clock::time_point start = Clock::now();
    if (!b.proxy->StartFWUpload(image.data(), static_cast<long>(image.size()), &b.observer))
        std::abort();
    int progress = 0;
    const Clock::time_point end = b.observer.WaitFinished(&progress);
    if (!b.proxy->UploadSucceded() || progress != 11) std::abort();
    b.proxy->DisconnectFromDevice();
    return Ms(end - start);
}

std::string UpdateDevicePath() {
    HDEVINFO set = SetupDiGetClassDevsA(&kUpdateInterface, nullptr, nullptr,
                                        DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) std::abort();
    SP_DEVICE_INTERFACE_DATA itf{};
    itf.cbSize = sizeof itf;
    std::vector<BYTE> buffer(4096);
    std::string path;
    if (SetupDiEnumDeviceInterfaces(set, nullptr, &kUpdateInterface, 0, &itf)) {
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(buffer.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (SetupDiGetDeviceInterfaceDetailA(set, &itf, detail, static_cast<DWORD>(buffer.size()),
                                             nullptr, nullptr))
            path = detail->DevicePath;
    }
    SetupDiDestroyDeviceInfoList(set);
    if (path.empty()) std::abort();
    return path;
}

struct HandleCloser {
    void operator()(HANDLE handle) const { CloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

// One overlapped request to its end: the bytes it moved.
DWORD Complete(HANDLE device, OVERLAPPED* overlapped, BOOL started) {
    DWORD done = 0;
    if (!started && GetLastError() != ERROR_IO_PENDING) std::abort();
    if (!GetOverlappedResult(device, overlapped, &done, TRUE)) std::abort();
    return done;
}

// The same message the proxy sends, written by one overlapped WriteFile; then the
// device's answers read until its final acknowledgement.
double PlainWrite(const std::vector<BYTE>& message) {
    Bench& b = TheBench();
    Handle device(CreateFileA(UpdateDevicePath().c_str(), GENERIC_READ | GENERIC_WRITE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr));
    if (device.get() == INVALID_HANDLE_VALUE) {
        device.release();
        std::abort();
    }
    ++b.connections;
    WaitOthersClosed(1);
    Handle event(CreateEventA(nullptr, TRUE, FALSE, nullptr));
    OVERLAPPED overlapped{};
    overlapped.hEvent = event.get();
    const Clock::time_point start = Clock::now();
    BOOL started = WriteFile(device.get(), message.data(), static_cast<DWORD>(message.size()),
                             nullptr, &overlapped);
    if (Complete(device.get(), &overlapped, started) != message.size()) std::abort();
    std::vector<BYTE> answer(kAnswerBuffer);
    int reports = 0;
    for (;;) {
        overlapped = OVERLAPPED{};
        overlapped.hEvent = event.get();
        started = ReadFile(device.get(), answer.data(), kAnswerBuffer, nullptr, &overlapped);
        if (Complete(device.get(), &overlapped, started) < 2 || answer[0] != kUpdateFirmware)
            std::abort();
        if (answer[1] == kAck) break;
        if (answer[1] != kIak) std::abort();
        ++reports;
    }
    const Clock::time_point end = Clock::now();
    if (reports != 11) std::abort();
    return Ms(end - start);
}

// The update-mode upload request as the device reads it: type, code, two reserved
// bytes, the image's 32-bit count (little-endian) and the image.
std::vector<BYTE> UploadMessage(const std::vector<BYTE>& image) {
    const auto n = static_cast<uint32_t>(image.size());
    std::vector<BYTE> message = {kUpdateFirmware, kRequest,     0, 0, BYTE(n), BYTE(n >> 8),
                                 BYTE(n >> 16),   BYTE(n >> 24)};
    message.insert(message.end(), image.begin(), image.end());
    return message;
}

void UploadAgainstPlainWrite(benchmark::State& state) {
    Setup();
    const size_t size = static_cast<size_t>(state.range(0)) << 20;
    std::vector<BYTE> image(size);
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<BYTE>(i * 13 + (i >> 12));
    const std::vector<BYTE> message = UploadMessage(image);
    // Both sides once untimed, and both must have delivered the whole image.
    PlainWrite(message);
    if (TheBench().printer->Update()->LastImage() != image) std::abort();
    ThroughProxy(image);
    if (TheBench().printer->Update()->LastImage() != image) std::abort();
    bench::Pairs pairs;
    for (auto _ : state)
        pairs.Run([&] { return PlainWrite(message); }, [&] { return ThroughProxy(image); });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * size));
    pairs.SetCounters(state, "plain", "proxy");
    std::printf(
        "proxy upload / plain overlapped write, %lld MiB, clock x%g, flash phases of "
        "%u ms, %zu iterations (ms):\n",
        static_cast<long long>(state.range(0)), plat::ClockSpeed(),
        static_cast<unsigned>(g_phaseMs), pairs.base.size());
    pairs.PrintTable("plain", "proxy", 2, " (goal: within 1.5)");
}

}  // namespace

int main(int argc, char** argv) {
    double speed = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--clock-speed=", 14) == 0) speed = std::atof(argv[i] + 14);
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            g_pairs = std::max(1, std::atoi(argv[i] + 8));
        if (std::strncmp(argv[i], "--phase-ms=", 11) == 0)
            g_phaseMs = static_cast<uint32_t>(std::atoi(argv[i] + 11));
    }
    const BenchMachineRoot root("devlift-bench");
    if (!root.Made()) return 2;
    plat::SetClockSpeed(speed);
    // 1 MiB for CI's single run, and the 16 MiB image the goal is set for.
    for (int mib : {1, 16})
        benchmark::RegisterBenchmark("UploadAgainstPlainWrite", UploadAgainstPlainWrite)
            ->Arg(mib)
            ->Iterations(g_pairs)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    {
        Bench& b = TheBench();
        b.proxy.reset();
        if (b.printer) b.printer->Stop();
        b.printer.reset();
    }
    return 0;
}
