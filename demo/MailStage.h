// The mail stage: the emulated LAN device mails a fax report to its host's mail
// server, and the caller registered for the device is told of it and drains the
// XML notification; then a stored mail is pushed to the device, which shows it.
// A program of the stage's own loads Nettrove, as the suite's callers do.
#pragma once

namespace demo {

// False when the stage's program failed.
bool RunMailStage();

}  // namespace demo
