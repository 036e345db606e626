// The LAN interface stage: the emulated LAN device serves its XML pages on its
// loopback address; a program outside the suite loads Nettrove and, through its
// exports, reads the device's status, puts a setting and reads it back, then hears
// of a suspend and resume broadcast by the system through its power callbacks.
#pragma once

namespace demo {

// False when the device could not serve, the caller's program failed, or the
// device did not receive the setting.
bool RunLanStage();

}  // namespace demo
