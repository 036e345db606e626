/*
 * Installs the printing support and a model driver, starts one emulated printer on USB and one on
 * TCP, adds both to the spooler and prints the same three-page document on each. During a job a
 * second thread polls the port's shared status record and prints its changes. The printers are
 * kept in the caller's DemoPrinters, so they outlast this stage. The clock is sped up only for the
 * two jobs.
 */
#include "PrintStage.h"

#include <windows.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "DeviceStatusRecord.h"
#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "SharedNames.h"
#include "machine/Clock.h"
#include "machine/PrintRunner.h"
#include "machine/Unicode.h"

namespace demo {
namespace {

std::string Narrow(const std::u16string& text) { return plat::Utf16ToUtf8(text); }

const char* StateText(BYTE state) {
    switch (GetStateKind(state)) {
        case VqStateReady:
            return "ready";
        case VqStateBusy:
            return "busy";
        case VqStatePrinting:
        case VqStatePrintingAlt:
            return "printing";
        case VqStateInitialising:
            return "initialising";
        default:
            return "not known yet";
    }
}

// Watches the port's shared status record as the agent does, printing each change.
class RecordWatcher {
public:
    explicit RecordWatcher(const std::u16string& port) : port_(port) {
        thread_ = std::thread([this] { Run(); });
    }
    // Asks the loop to stop and waits for it, so the watcher prints nothing after this; a change
    // since its last poll goes unprinted.
    ~RecordWatcher() {
        stop_ = true;
        thread_.join();
    }

private:
    void Run() {
        WCHAR name[SHARED_NAME_SIZE];
        if (!FormatMonitorName(SharedStatusMapping, port_.c_str(), name, SHARED_NAME_SIZE)) return;
        HANDLE mapping = nullptr;
        const DeviceStatusRecord* view = nullptr;
        // Starts all zero, so a record that is still all zero prints nothing and the first one
        // that differs counts as a change.
        DeviceStatusRecord last{};
        while (!stop_) {
            if (!mapping) {
                // The mapping may not exist yet when the watcher starts, so opening it is tried
                // again at each poll until it succeeds.
                mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, name);
                if (mapping)
                    view = static_cast<const DeviceStatusRecord*>(
                        MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, sizeof(DeviceStatusRecord)));
            }
            if (view && std::memcmp(view, &last, sizeof last) != 0) {
                // The lines below print from this copy, and the next poll compares with it; values
                // that come and go between two polls are not seen.
                last = *view;
                LPCSTR pass = GetPrintingStateText(last.VqPrintingState);
                std::printf("    [%s] %s", Narrow(port_).c_str(), StateText(last.VqState));
                if (last.VqPrintingState != VQ_PASS_NONE)
                    std::printf(", %s %u%%", pass ? pass : "pass", last.VqPrintingPassProgress);
                std::printf(", status 0x%08X, room for %u bytes\n",
                            static_cast<unsigned>(last.VqStatus),
                            static_cast<unsigned>(last.VqFlowControl));
            }
            Sleep(50);
        }
        if (view) UnmapViewOfFile(view);
        if (mapping) CloseHandle(mapping);
    }

    std::u16string port_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

std::string PrinterDataText(const std::u16string& printer, const WCHAR* value) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, nullptr)) return "(no printer)";
    char data[64] = "";
    DWORD type = 0, needed = 0;
    // At most 63 bytes are accepted, which keeps a final zero in the buffer; a longer value fails
    // and shows as "(not set)". If "2.04" is stored with its terminator, needed is 5 and strnlen
    // cuts the text to 4 characters.
    DWORD rc = GetPrinterDataW(handle, const_cast<LPWSTR>(value), &type,
                               reinterpret_cast<LPBYTE>(data), sizeof data - 1, &needed);
    ClosePrinter(handle);
    return rc == ERROR_SUCCESS ? std::string(data, strnlen(data, needed)) : "(not set)";
}

bool PrintOn(const std::u16string& printer, const std::u16string& port, emu::PhotoPrinter& device,
             const std::string& document) {
    std::printf("\n  %s on %s\n", Narrow(printer).c_str(), Narrow(port).c_str());
    DWORD job = SpoolJob(printer, u"Holiday photos", document.data(), document.size());
    if (!job) {
        std::printf("    cannot spool: error %u\n", static_cast<unsigned>(GetLastError()));
        return false;
    }
    DWORD result;
    {
        // The end of this block destroys the watcher, which keeps its lines above the job's
        // outcome.
        RecordWatcher watcher(port);
        result = plat::spool::PrintJob(job);
    }
    // The job count doubles as the number of the latest job, so it is read before the device takes
    // another one.
    uint32_t number = device.JobCount();
    std::optional<emu::JobLog> log = device.Job(number);
    std::printf("    job %u: %s\n", static_cast<unsigned>(job),
                result == ERROR_SUCCESS ? "printed" : "failed");
    if (log) {
        std::printf(
            "    the printer received %u pages, %llu bytes of raster data, %u status requests\n",
            log->pagesEnded, static_cast<unsigned long long>(log->dataBytes), log->statusRequests);
    }
    std::printf("    printer data: SerialNumber \"%s\", FirmwareVersion \"%s\"\n",
                PrinterDataText(printer, u"SerialNumber").c_str(),
                PrinterDataText(printer, u"FirmwareVersion").c_str());
    // Three is the page count RunPrintStage gives to RenderDocument; the two must change together.
    // A job reported as printed still fails here if the device logged no job or another number of
    // pages.
    return result == ERROR_SUCCESS && log && log->pagesEnded == 3;
}

}  // namespace

bool RunPrintStage(DemoPrinters& printers) {
    std::printf("\n== Printing on emulated printers ==\n");
    if (DWORD rc = InstallPrintingRoad()) {
        std::printf("cannot install the printing road: error %u\n", static_cast<unsigned>(rc));
        return false;
    }
    if (DWORD rc = InstallModelDriver(printers.usbDriver)) {
        std::printf("cannot install the model's driver: error %u\n", static_cast<unsigned>(rc));
        return false;
    }

    emu::PrinterConfig usbConfig;
    usbConfig.usbPort = Narrow(printers.usbPort);
    usbConfig.serial = printers.usbSerial;
    usbConfig.firmware = printers.usbFirmware;
    usbConfig.bufferSize = 64 * 1024;
    usbConfig.pageTimeMs = 2000;
    printers.usb = std::make_unique<emu::PhotoPrinter>(usbConfig);

    emu::PrinterConfig tcpConfig;
    tcpConfig.tcp = true;
    // The number is left at zero here and asked of the printer through TcpPort() after Start, so
    // AddTcpPrinter has to come after that.
    tcpConfig.tcpPort = 0;
    tcpConfig.serial = "GL500-00098765";
    tcpConfig.firmware = "3.10b";
    tcpConfig.bufferSize = 64 * 1024;
    tcpConfig.pageTimeMs = 2000;
    printers.tcp = std::make_unique<emu::PhotoPrinter>(tcpConfig);

    std::string error;
    if (!printers.usb->Start(&error) || !printers.tcp->Start(&error)) {
        std::printf("cannot start the emulated printers: %s\n", error.c_str());
        return false;
    }
    if (AddUsbPrinter(printers.usbPrinter, printers.usbPort, printers.usbDriver) ||
        AddTcpPrinter(printers.tcpPrinter, printers.tcpPort, u"127.0.0.1",
                      printers.tcp->TcpPort())) {
        std::printf("cannot add the printers\n");
        return false;
    }
    // The monitor's waits are seconds long; run the machine's clock faster.
    plat::SetClockSpeed(8.0);
    std::string document = RenderDocument(3, 100 * 1024);
    bool ok = PrintOn(printers.usbPrinter, printers.usbPort, *printers.usb, document);
    // PrintOn stands before ok so that the second job is printed even when the first one failed.
    ok = PrintOn(printers.tcpPrinter, printers.tcpPort, *printers.tcp, document) && ok;
    plat::SetClockSpeed(1.0);
    return ok;
}

}  // namespace demo
