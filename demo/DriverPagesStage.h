// The printer driver's property pages as a user opens them on the USB printer:
// the document page, through the spooler's document properties, and the device
// page, through the printer's properties, which shows the serial number and
// firmware version that the printer's last job stored. Both are cancelled.
#pragma once

#include <string>

namespace demo {

// False when a page could not be opened or did not show what the job stored.
bool RunDriverPagesStage(const std::u16string& printer, const std::string& serial,
                         const std::string& firmware);

}  // namespace demo
