/*
 * Plays a scripted session with an emulated photo printer and prints what the agent's classes make
 * of it: the device tree, the printer list, the printer's records, an error that comes and goes, a
 * cable pulled and put back. Each step changes the emulated device, waits for the control's
 * messages to reach a hidden CStatusLog window and then reads the control's own state. Posted
 * messages are recorded only while the calling thread pumps its queue, which WaitFor does through
 * Take. A change to the device tree is followed by both Synchronise calls, devices before
 * printers.
 */
#include "AgentStage.h"

#include <afxwin.h>
#include <setupapi.h>
#include <usbprint.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "DeviceControl.h"
#include "DeviceInformation.h"
#include "Device.h"
#include "Devices.h"
#include "Printers.h"
#include "machine/Clock.h"

namespace demo {
namespace {

// The status window's messages, as the agent's control posts them.
constexpr UINT kRefresh = WM_USER + 22;
// The values from here to kDisconnected follow kRefresh without a gap, because
// CStatusLog::WindowProc picks them out by range; a message added outside that range would not be
// recorded.
constexpr UINT kErrorBegins = WM_USER + 23;
constexpr UINT kErrorEnds = WM_USER + 24;
constexpr UINT kStatusChanged = WM_USER + 25;
constexpr UINT kPrintingBegins = WM_USER + 26;
constexpr UINT kPrintingEnds = WM_USER + 27;
constexpr UINT kConnected = WM_USER + 28;
constexpr UINT kDisconnected = WM_USER + 29;

// Long enough, on the machine's clock, for any change the stage waits for.
constexpr DWORD kWaitMs = 60000;

// Null for a message without a text: WaitFor then prints nothing but still compares it with the
// one it wants.
const char* MessageText(UINT message) {
    switch (message) {
        case kErrorBegins:
            return "an error begins";
        case kErrorEnds:
            return "the error ends";
        case kStatusChanged:
            return "the status changed";
        case kPrintingBegins:
            return "printing begins";
        case kPrintingEnds:
            return "printing ends";
        case kConnected:
            return "connected";
        case kDisconnected:
            return "disconnected";
        default:
            return nullptr;
    }
}

// The printer's status window, hidden: it keeps what the control tells it so
// that the stage can show it.
class CStatusLog : public CWnd {
public:
    // The signature is the one CDeviceControlParts::makeStatusWindow takes; neither argument is
    // used. If the window cannot be created, the object is destroyed and the caller gets null.
    static std::unique_ptr<CWnd> Make(CWnd*, CDeviceControl*) {
        auto wnd = std::make_unique<CStatusLog>();
        if (!wnd->CreateEx(0, nullptr, "Status", WS_POPUP, 100, 100, 200, 120, nullptr, nullptr))
            return nullptr;
        return wnd;
    }

    // Runs the thread's waiting messages and hands back what arrived.
    std::vector<UINT> Take() {
        // The null window handle takes messages for all windows of this thread, not just this one.
        // Dispatching is what calls WindowProc, which fills m_messages.
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        std::vector<UINT> out;
        // Swapping leaves m_messages empty, so a message is handed out once.
        out.swap(m_messages);
        return out;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Keeps WM_USER + 23 to WM_USER + 29; kRefresh itself, WM_USER + 22, is left out. Recorded
        // messages still go on to the base class.
        if (message > kRefresh && message <= kDisconnected) m_messages.push_back(message);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<UINT> m_messages;
};

// Shows what the control tells its window until `wanted` arrives; false when it
// does not within kWaitMs of the machine's clock.
bool WaitFor(CDeviceControl* control, UINT wanted) {
    // The cast gives null for a missing window or one of another class, and the wait then fails at
    // once instead of running out its time.
    auto* log = dynamic_cast<CStatusLog*>(control->GetStatusWindow());
    if (!log) return false;
    DWORD start = GetTickCount();
    for (;;) {
        // Returning on the wanted message drops whatever follows it in the same batch, so a later
        // WaitFor does not see those messages.
        for (UINT message : log->Take()) {
            if (const char* text = MessageText(message))
                std::printf("    the agent's window is told: %s\n", text);
            if (message == wanted) return true;
        }
        // Unsigned subtraction stays right when the tick count wraps: from 0xFFFFFF00 to
        // 0x00000100 it gives 0x200, 512 ms.
        DWORD elapsed = GetTickCount() - start;
        if (elapsed >= kWaitMs) return false;
        // With no handles to wait on, this sleeps until input arrives or the remaining time is
        // over. The check above keeps kWaitMs - elapsed above zero; without it the difference
        // could wrap to a huge wait.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, kWaitMs - elapsed, QS_ALLINPUT);
    }
}

// Returns an owning string, so a caller may pass c_str() of the temporary to printf: it lives
// until that whole call has ended.
std::string Fixed(const CHAR* field, size_t size) {
    char text[32] = "";
    CopyFixedText(text, sizeof text, field, size);
    return text;
}

const char* StateText(BYTE state) {
    switch (state) {
        case VQ_READY:
            return "ready";
        case VQ_BUSY:
            return "busy";
        case VQ_PRINTING:
        case VQ_PRINTING_ALT:
            return "printing";
        default:
            return "other";
    }
}

const char* PassText(BYTE pass) {
    static const char* const kPasses[] = {"none",   "feed in", "cyan",    "magenta",
                                          "yellow", "coating", "feed out"};
    // The pass number is the index into the table, so the order of the names matters: 2 gives
    // cyan, 6 feed out, and 7 or more falls to other.
    return pass < sizeof kPasses / sizeof kPasses[0] ? kPasses[pass] : "other";
}

void ShowStatus(const CStatusRecord& record) {
    std::printf("    status record: %s", StateText(record.GetState()));
    if (record.IsPrinting(nullptr))
        std::printf(", %s pass %u%%", PassText(record.GetPrintingState()),
                    record.GetPassProgress());
    DWORD category = 0;
    if (record.GetErrorClass(&category))
        std::printf(", error 0x%08X (class 0x%08X)", static_cast<unsigned>(record.GetStatus()),
                    static_cast<unsigned>(category));
    else
        std::printf(", no error");
    std::printf("\n");
}

// What the agent's information dialog reads of the printer.
bool ShowInformation(CDeviceControl* control) {
    CDeviceInformation info;
    control->ReadDeviceInformation(&info);
    // Both records must be valid before either is shown, since the lines below read from both.
    if (!info.m_bInfoRecordValid || !info.m_bStatusRecordValid) {
        std::printf("    the printer does not answer\n");
        return false;
    }
    const DeviceInformationRecord& r = info.m_infoRecord;
    std::printf("    information record: serial %s, firmware %s, boot %s, product 0x%04X\n",
                Fixed(r.Serial, sizeof r.Serial).c_str(),
                Fixed(r.FirmwareVersion, sizeof r.FirmwareVersion).c_str(),
                Fixed(r.BootVersion, sizeof r.BootVersion).c_str(), r.ProductId);
    std::printf("    counters: photos %u and %u, internal %u/%u/%u/%u\n",
                static_cast<unsigned>(r.PhotoCounter1), static_cast<unsigned>(r.PhotoCounter2),
                static_cast<unsigned>(r.InternalCounter1), r.InternalCounter2, r.InternalCounter3,
                r.InternalCounter4);
    ShowStatus(info.m_statusRecord);
    return true;
}

std::string Property(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
    char buffer[512] = "";
    DWORD type = 0;
    // One byte less than the buffer is offered, so the zero it was filled with stays at the end
    // and the text is terminated even at 511 bytes. A property that is missing or too long gives
    // an empty string.
    if (!SetupDiGetDeviceRegistryPropertyA(set, device, property, &type,
                                           reinterpret_cast<PBYTE>(buffer), sizeof buffer - 1,
                                           nullptr))
        return "";
    return buffer;
}

// The present devices as the device-installation functions list them, with the
// USB printing interfaces.
void ShowDeviceTree() {
    HDEVINFO set =
        SetupDiGetClassDevsA(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE) {
        std::printf("  cannot list the devices: error %u\n", static_cast<unsigned>(GetLastError()));
        return;
    }
    std::printf("  present devices:\n");
    SP_DEVINFO_DATA device{};
    // The device-installation functions check cbSize, so it must be set before the structure is
    // first passed; the same holds for item below.
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        char id[256] = "";
        SetupDiGetDeviceInstanceIdA(set, &device, id, sizeof id, nullptr);
        std::printf("    %s\n      class %s, \"%s\"\n", id,
                    Property(set, &device, SPDRP_CLASS).c_str(),
                    Property(set, &device, SPDRP_DEVICEDESC).c_str());
    }
    SetupDiDestroyDeviceInfoList(set);

    set = SetupDiGetClassDevsA(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                               DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return;
    std::printf("  USB printing interfaces:\n");
    SP_DEVICE_INTERFACE_DATA item{};
    item.cbSize = sizeof item;
    for (DWORD i = 0;
         SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &item); ++i) {
        alignas(DWORD) char buffer[1024] = {};
        auto* detail = reinterpret_cast<PSP_DEVICE_INTERFACE_DETAIL_DATA_A>(buffer);
        // The size of the fixed structure, not of the buffer: the path runs on past the structure,
        // and the room for it is given separately as sizeof buffer.
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_A);
        if (SetupDiGetDeviceInterfaceDetailA(set, &item, detail, sizeof buffer, nullptr, nullptr))
            std::printf("    %s\n", detail->DevicePath);
    }
    SetupDiDestroyDeviceInfoList(set);
}

void ShowPrinterList(CPrinters& printers) {
    std::printf("  the agent's printer list:\n");
    static const char* const kPortTypes[] = {"no link of its own", "USB", "LAN"};
    POSITION pos = printers.m_map.GetStartPosition();
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        printers.m_map.GetNextAssoc(pos, name, control);
        // Types 0 to 2 index kPortTypes; a larger one prints a question mark instead of reading
        // past the table.
        DWORD type = control->GetPortType();
        std::printf(
            "    %s on %s (%s), %s, link %s\n", static_cast<LPCSTR>(name), control->GetPortName(),
            type < 3 ? kPortTypes[type] : "?",
            control->IsConnected() ? "connected" : "not connected",
            control->GetDevice() ? static_cast<LPCSTR>(control->GetDevice()->GetLink()) : "(none)");
    }
}

bool ErrorComesAndGoes(CDeviceControl* control, emu::PhotoPrinter& device) {
    std::printf("\n  the printer runs out of paper:\n");
    device.SetStatus(emu::kStatusPaperOut);
    bool began = WaitFor(control, kErrorBegins);
    CStatusRecord record;
    if (began && control->GetDevice()->ReadStatus(&record) == ERROR_SUCCESS) ShowStatus(record);
    std::printf("    in error: %s\n", control->IsInError() ? "yes" : "no");
    std::printf("  paper is loaded again:\n");
    device.SetStatus(emu::kStatusOk);
    // Without the first message the second wait is skipped, so a failure costs one time limit and
    // not two.
    bool ended = began && WaitFor(control, kErrorEnds);
    if (ended && control->GetDevice()->ReadStatus(&record) == ERROR_SUCCESS) ShowStatus(record);
    std::printf("    in error: %s\n", control->IsInError() ? "yes" : "no");
    return began && ended && !control->IsInError();
}

// The agent learns of links at its next look at the spooler and the device tree.
bool UnplugAndPlugAgain(CPrinters& printers, CDevices& devices, CDeviceControl* control,
                        emu::PhotoPrinter& device) {
    std::printf("\n  the printer's cable is pulled:\n");
    device.UnplugFromDeviceTree();
    // The printers are matched against the device list, so that list has to be brought up to date
    // first.
    devices.Synchronise();
    printers.Synchronise(devices);
    bool gone = WaitFor(control, kDisconnected) && !control->IsConnected();
    std::printf("    connected: %s\n", control->IsConnected() ? "yes" : "no");
    std::printf("  and plugged in again:\n");
    device.PlugIntoDeviceTree();
    devices.Synchronise();
    printers.Synchronise(devices);
    bool back = WaitFor(control, kConnected) && control->IsConnected();
    std::printf("    connected: %s\n", control->IsConnected() ? "yes" : "no");
    return gone && back;
}

}  // namespace

bool RunAgentStage(emu::PhotoPrinter& device, const std::string& printer) {
    std::printf("\n== The agent's printer list ==\n");
    if (DWORD rc = device.PlugIntoDeviceTree()) {
        std::printf("cannot plug the printer in: error %u\n", static_cast<unsigned>(rc));
        return false;
    }
    std::printf("  the USB printer is plugged in\n");
    ShowDeviceTree();

    CDeviceControlParts parts;
    // Set before CPrinters takes the parts: WaitFor works only with controls whose status window
    // is a CStatusLog.
    parts.makeStatusWindow = &CStatusLog::Make;
    bool ok = false;
    {
        CPrinters printers(parts);
        CDevices devices;
        devices.Synchronise();
        printers.Synchronise(devices);
        ShowPrinterList(printers);
        CDeviceControl* control = nullptr;
        // Lookup comes first, so control is not used when the name is not in the map.
        if (!printers.m_map.Lookup(printer.c_str(), control) || !control->IsConnected()) {
            std::printf("  the agent does not reach %s\n", printer.c_str());
        } else {
            std::printf("\n  %s as the agent reads it, idle:\n", printer.c_str());
            ok = ShowInformation(control);
            // The agent polls every quarter second; nothing needs real time here.
            plat::SetClockSpeed(8.0);
            // The call stands to the left of ok, so it runs even after an earlier step failed; the
            // other way round, the short circuit would skip it. The same goes for the cable step.
            ok = ErrorComesAndGoes(control, device) && ok;
            plat::SetClockSpeed(1.0);
            ok = UnplugAndPlugAgain(printers, devices, control, device) && ok;
        }
    }
    return ok;
}

}  // namespace demo
