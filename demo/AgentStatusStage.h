// The agent at work in the demo's own process: its monitor window and tray icon
// over a USB printer and a LAN printer (on the maker's TCP/IP monitor), each
// printer's status window rendered as text while it is idle, prints, runs out of
// paper and is loaded again, a cancel pressed in the window reaching the printer,
// and a printer's information tree with its "*.Info" and "*.Log" exports. Built
// in the agent's 8-bit text width.
#pragma once

#include <string>

#include "PhotoPrinter.h"

namespace demo {

// usb: the emulated printer plugged in as `usbPrinter`, a printer of the agent's
// model drivers. The LAN printer is the stage's own. False when the agent did not
// show what the stage is there to show.
bool RunAgentStatusStage(emu::PhotoPrinter& usb, const std::string& usbPrinter);

}  // namespace demo
