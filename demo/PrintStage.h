// The printing stage of the demo: jobs printed on emulated printers over USB and
// over TCP through the spooler, the language monitor and the port monitors, with
// the shared status record watched as an agent would.
#pragma once

namespace demo {

// False when a printer could not be set up or a job did not print.
bool RunPrintStage();

}  // namespace demo
