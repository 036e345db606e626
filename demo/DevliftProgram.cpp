// The device proxy at work, run by the demo as a program of its own: the updater
// links the proxy's UNICODE build, which stands on the wide framework. One firmware
// update end to end on the in-process emulated devices, then on an emulated photo
// printer over USB whose firmware version changes, then a busy printer that refuses
// to get ready. The machine's clock runs faster so that the devices' flash pauses
// do not make the stage slow.
#include <windows.h>

#include <afxwin.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "DeviceProxy.h"
#include "PhotoPrinter.h"
#include "machine/Clock.h"
#include "machine/Root.h"
#include "machine/Trace.h"
#include "machine/Unicode.h"

namespace {

// The program's application object; the library keeps its own.
CWinApp theApp(_T("suite-demo-devlift"));

// Five times the real pace: the 200 ms flash phases pass quickly, while the
// proxy's 5-second time-outs still leave a real second for each exchange on a
// busy machine.
constexpr double kClockSpeed = 5;
// What the program waits for the proxy's threads and the printer's restarts, in
// real time, before it gives up on them rather than hang the demo.
constexpr auto kWait = std::chrono::seconds(30);

std::string Text(const CString& text) { return plat::Utf16ToUtf8(plat::WideView(text)); }

// The updater's two observers in one: each call is shown as it comes, on the
// proxy's threads, and the program waits for the ones that end a step.
class CShowingObserver : public FWGRFUObserver, public FWUploalObserver {
public:
    void Notify_GetReadyForUpdate_OK() override { Answer(&m_ready, "ready for the update"); }
    void Notify_GetReadyForUpdate_NOK() override { Answer(&m_refused, "refused to get ready"); }
    void Notify_UploadProgress(WORD phaseId, WORD phaseCount) override {
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_progress;
        std::printf("    progress: phase %u of %u\n", static_cast<unsigned>(phaseId),
                    static_cast<unsigned>(phaseCount));
    }
    void Notify_UploadFinished() override { Answer(&m_finished, "upload finished"); }

    // True when the get-ready thread answered in time; `ready` tells which way.
    bool WaitGetReady(bool* ready) {
        std::unique_lock<std::mutex> lock(m_lock);
        const bool answered =
            m_changed.wait_for(lock, kWait, [this] { return m_ready + m_refused > 0; });
        *ready = m_ready > 0;
        m_ready = m_refused = 0;
        return answered;
    }
    // The progress calls of the upload, or -1 when it did not finish in time.
    int WaitUploadFinished() {
        std::unique_lock<std::mutex> lock(m_lock);
        if (!m_changed.wait_for(lock, kWait, [this] { return m_finished > 0; })) return -1;
        const int progress = m_progress;
        m_finished = m_progress = 0;
        return progress;
    }

private:
    void Answer(int* counter, const char* what) {
        std::lock_guard<std::mutex> guard(m_lock);
        ++*counter;
        std::printf("    the observer is told: %s\n", what);
        m_changed.notify_all();
    }

    std::mutex m_lock;
    std::condition_variable m_changed;
    int m_ready = 0;
    int m_refused = 0;
    int m_finished = 0;
    int m_progress = 0;
};

const char* ErrorName(DeviceError error) {
    switch (error) {
        case DE_OK:
            return "DE_OK";
        case DE_SEVERAL_DEVICES:
            return "DE_SEVERAL_DEVICES";
        case DE_NO_DEVICE:
            return "DE_NO_DEVICE";
        case DE_NOT_REACHABLE:
            return "DE_NOT_REACHABLE";
    }
    return "?";
}

// Identifies the device and shows what it said; false when it did not answer.
bool Identify(CDeviceProxy& proxy, const char* who) {
    const DeviceError error = proxy.CallWhoAreYou();
    if (error != DE_OK) {
        std::printf("  %s: identification failed, %s\n", who, ErrorName(error));
        return false;
    }
    std::printf(
        "  %s: device type 0x%X \"%s\", boot loader 0x%X \"%s\", firmware 0x%X \"%s\", "
        "op-code 0x%X\n",
        who, static_cast<unsigned>(proxy.GetULDeviceType()), Text(proxy.GetDeviceType()).c_str(),
        static_cast<unsigned>(proxy.GetULBootloaderVersion()),
        Text(proxy.GetBootloaderVersion()).c_str(),
        static_cast<unsigned>(proxy.GetULMainFWVersion()), Text(proxy.GetFirmwareVersion()).c_str(),
        static_cast<unsigned>(proxy.GetOpCode()));
    return true;
}

// Asks the device to get ready; true when the observer heard `expectReady`.
bool GetReady(CDeviceProxy& proxy, CShowingObserver& observer, bool expectReady) {
    if (!proxy.CallGetReadyForUpdate(&observer)) {
        std::printf("  the get-ready thread did not start\n");
        return false;
    }
    bool ready = false;
    if (!observer.WaitGetReady(&ready)) {
        std::printf("  no answer to the get-ready request\n");
        proxy.CancelGetReadyForUpdate();
        return false;
    }
    return ready == expectReady;
}

// Uploads the image with its progress shown; true when all eleven phases came and
// the proxy reports success.
bool Upload(CDeviceProxy& proxy, CShowingObserver& observer, const std::vector<BYTE>& image) {
    std::printf("  uploading %zu bytes:\n", image.size());
    if (!proxy.StartFWUpload(image.data(), static_cast<long>(image.size()), &observer)) {
        std::printf("  the upload did not start\n");
        return false;
    }
    const int progress = observer.WaitUploadFinished();
    const bool succeeded = progress >= 0 && proxy.UploadSucceded();
    std::printf("  %d progress lines, the upload %s\n", progress,
                succeeded ? "succeeded" : "failed");
    return succeeded && progress == 11;
}

std::vector<BYTE> MakeImage(size_t size, unsigned seed) {
    std::vector<BYTE> image(size);
    for (size_t i = 0; i < size; ++i) image[i] = static_cast<BYTE>(i * seed + (i >> 8));
    return image;
}

bool OnTheEmulator() {
    std::printf("  -- the in-process emulated devices (\"NOMode\" and \"FUMode\")\n");
    CShowingObserver observer;
    CDeviceProxy proxy;
    proxy.SetUseEmulator(true);
    if (!Identify(proxy, "normal mode") || !GetReady(proxy, observer, true) ||
        !Identify(proxy, "update mode"))
        return false;
    const std::vector<BYTE> image = MakeImage(48 * 1024, 7);
    if (!Upload(proxy, observer, image)) return false;
    std::ifstream saved(plat::RootPath() + "/c/image.txt", std::ios::binary);
    const std::vector<BYTE> kept{std::istreambuf_iterator<char>(saved), {}};
    std::printf("  the emulator kept the image in c:\\image.txt: %zu bytes, %s\n", kept.size(),
                kept == image ? "the same" : "different");
    const bool rebooted = proxy.CallReboot();
    std::printf("  reboot: %s\n", rebooted ? "acknowledged" : "failed");
    return kept == image && rebooted;
}

bool OnThePrinter(emu::PhotoPrinter& printer) {
    std::printf("  -- the emulated photo printer (product 0x56) over USB\n");
    emu::UpdateDevice& update = *printer.Update();
    CShowingObserver observer;
    CDeviceProxy proxy;
    proxy.SetNOChannelType(CDeviceProxy::CT_USB);
    if (!Identify(proxy, "normal mode")) return false;
    const std::string before = Text(proxy.GetFirmwareVersion());
    if (!GetReady(proxy, observer, true)) return false;
    std::printf("  the printer restarted into its boot loader: %s\n",
                update.Mode() == emu::UpdateMode::Update ? "its update device is plugged"
                                                         : "still in normal mode");
    if (!Identify(proxy, "update mode")) return false;
    const std::vector<BYTE> image = MakeImage(256 * 1024, 13);
    if (!Upload(proxy, observer, image)) return false;
    std::printf("  the printer took the image: %s\n",
                update.LastImage() == image ? "the same bytes" : "different bytes");
    if (!proxy.CallReboot()) {
        std::printf("  reboot: failed\n");
        return false;
    }
    const bool back = update.WaitForMode(emu::UpdateMode::Normal, kWait);
    std::printf("  reboot sent: the printer %s\n",
                back ? "is back in normal mode, its USB node plugged again" : "did not come back");
    // The updater hears of the device change from the system; the proxy follows the
    // device to the channel that is open now.
    const bool followed = proxy.OnDeviceChange();
    std::printf("  device change: the proxy %s\n",
                followed ? "followed it" : "saw nothing to follow yet");
    if (!back || !Identify(proxy, "after the reboot")) return false;
    const std::string after = Text(proxy.GetFirmwareVersion());
    std::printf("  firmware version: \"%s\" -> \"%s\"\n", before.c_str(), after.c_str());
    return after != before && update.LastImage() == image;
}

bool BusyPrinter(emu::PhotoPrinter& printer) {
    std::printf("  -- the same printer, busy\n");
    printer.SetBusy(true);
    CShowingObserver observer;
    CDeviceProxy proxy;
    proxy.SetNOChannelType(CDeviceProxy::CT_USB);
    const bool refused = Identify(proxy, "normal mode") && GetReady(proxy, observer, false);
    const bool normal = printer.Update()->Mode() == emu::UpdateMode::Normal;
    std::printf("  the busy printer %s to get ready and %s in normal mode\n",
                refused ? "refused" : "did not refuse", normal ? "stays" : "does not stay");
    printer.SetBusy(false);
    return refused && normal;
}

// The proxy's own account of its modes, from the machine's trace log.
void ShowModeTraces(size_t from) {
    std::ifstream log(plat::TraceLogPath());
    const std::string all{std::istreambuf_iterator<char>(log), {}};
    size_t start = from < all.size() ? from : all.size();
    std::printf("  the proxy's traces of its modes (\"DeviceUpdate\"):\n");
    while (start < all.size()) {
        size_t end = all.find('\n', start);
        if (end == std::string::npos) end = all.size();
        const std::string line = all.substr(start, end - start);
        // Shown from the module's name on: the time and the process vary.
        const size_t module = line.find("DeviceUpdate: ");
        if (module != std::string::npos && line.find("switch") != std::string::npos &&
            line.find("DeviceProxy") != std::string::npos)
            std::printf("    | %s\n", line.c_str() + module);
        start = end + 1;
    }
}

size_t TraceLogSize() {
    std::ifstream log(plat::TraceLogPath(), std::ios::binary | std::ios::ate);
    return log ? static_cast<size_t>(log.tellg()) : 0;
}

}  // namespace

// 0 when every road came out as it should.
int main() {
    plat::SetClockSpeed(kClockSpeed);
    const bool emulated = OnTheEmulator();

    emu::PrinterConfig config;
    config.usbPort = "USB056";
    config.productId = 0x56;
    config.serial = "TS250-00000056";
    auto printer = std::make_unique<emu::PhotoPrinter>(config);
    std::string error;
    if (!printer->Start(&error) || printer->PlugIntoDeviceTree() != 0) {
        std::printf("  cannot start the emulated printer: %s\n", error.c_str());
        return 1;
    }
    const size_t traced = TraceLogSize();
    const bool updated = OnThePrinter(*printer);
    ShowModeTraces(traced);
    const bool busy = BusyPrinter(*printer);
    printer->UnplugFromDeviceTree();
    printer->Stop();
    std::fflush(stdout);
    return emulated && updated && busy ? 0 : 1;
}
