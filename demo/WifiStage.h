// The Wi-Fi library's stage: the PC's interfaces, its Wi-Fi adapter put onto the
// printer's ad hoc network with WEP, and the signal it receives.
#pragma once

namespace demo {

// False when the stage's program could not run or did not end well.
bool RunWifiStage();

}  // namespace demo
