// The emulated printer's scripted behaviour as text commands ("name value"), shared
// by the emulator program's options, its --script file and its standard input.
#pragma once

#include <string>

#include "PhotoPrinter.h"

namespace emu {

// Commands (values in decimal or 0x-hex):
//   busy 0|1            status VALUE|ok|paper-out|cover-open|paper-jam|not-ready|ribbon-used-up
//   state N|auto        wifi N               rate BYTES_PER_SECOND (0: at once)
//   buffer BYTES        page-time MS         silent 0|1
//   close-after BYTES   close-at-request 0|1 reply-delay MS
//   garble none|lower-hex|broken-key|short-hex|no-final-uel|bad-signature|no-form-feed|
//          unquoted
//   pjl-manufacturer TEXT (<= 200)   pjl-model TEXT (<= 200)   the identification
//   pjl-languages NAME[,...]|none (at most 64)     pjl-languages-count N|auto
//   split PIECES[:PAUSE_MS]                  serial TEXT (<= 16)   firmware TEXT (<= 8)
//   log PAGES:EVENT:FLASH[,...]              the device log the USB requests read
//   log-fail INDEX|none  (that log entry's request stalls)
//   stall CODE|none      (every vendor request with that code stalls)
// and, for the products that take firmware updates (UpdateDevice.h):
//   flash-time MS        (per flash phase)   next-firmware VERSION (0: build + 1)
//   stale COUNT          (old answers wait for the next host on the update device)
//   unplug-after BYTES   (the update device goes mid-upload; 0: never)
//   update-devices N     (1 to 8 plugged in update mode)    power-cycle 1
bool ApplyScriptCommand(PhotoPrinter& printer, const std::string& name, const std::string& value,
                        std::string* error);
// One line "name value"; blank lines and lines starting with '#' do nothing.
bool ApplyScriptLine(PhotoPrinter& printer, const std::string& line, std::string* error);

bool ParseNumber(const std::string& text, uint64_t max, uint64_t* value);
bool ParseStatusValue(const std::string& text, uint32_t* status);

}  // namespace emu
