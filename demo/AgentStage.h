// The agent's stage: the USB printer plugged into the device tree, the agent's
// printer list finding the family's printers and their links, and the printer's
// status as the agent reads it while idle and while an error (paper out) comes
// and goes, and the printer unplugged and plugged in again. The agent leaves a USB
// printer alone while the language monitor prints on its port, so a job's
// progress is the printing stage's to show. Built in the agent's 8-bit text width.
#pragma once

#include <string>

#include "PhotoPrinter.h"

namespace demo {

// printer: the spooler's name of the family's printer that `device` serves on
// its USB port. False when the agent did not see what the stage shows.
bool RunAgentStage(emu::PhotoPrinter& device, const std::string& printer);

}  // namespace demo
