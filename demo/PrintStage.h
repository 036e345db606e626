// The printing stage of the demo: jobs printed on emulated printers over USB and
// over TCP through the spooler, the language monitor and the port monitors, with
// the shared status record watched as an agent would.
#pragma once

#include <memory>
#include <string>

#include "PhotoPrinter.h"

namespace demo {

// The emulated printers of the demo and their names at the spooler; the later
// stages go on using them. Stopped when this goes.
struct DemoPrinters {
    DemoPrinters() = default;
    DemoPrinters(const DemoPrinters&) = delete;
    DemoPrinters& operator=(const DemoPrinters&) = delete;
    ~DemoPrinters() {
        if (usb) usb->Stop();
        if (tcp) tcp->Stop();
    }

    std::unique_ptr<emu::PhotoPrinter> usb, tcp;
    std::u16string usbPrinter = u"Tessaro 200", usbPort = u"USB001";
    std::u16string tcpPrinter = u"Glimora 500", tcpPort = u"IP_127.0.0.1";
    // The model driver the USB printer is installed with, which the agent knows.
    std::u16string usbDriver = u"Tessaro Alpha";
    // What the USB printer reports of itself, and its last job stores.
    std::string usbSerial = "TS200-00012345", usbFirmware = "2.04";
};

// Starts and installs the printers and prints a job on each. False when a
// printer could not be set up or a job did not print.
bool RunPrintStage(DemoPrinters& printers);

}  // namespace demo
