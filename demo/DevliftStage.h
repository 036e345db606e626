// The device proxy stage: one firmware update end to end through the proxy the
// updater links (identify, get ready, upload with progress, reboot), on the
// in-process emulated devices and on an emulated photo printer over USB whose
// firmware version changes, and a busy printer that refuses to get ready.
#pragma once

namespace demo {

// False when the stage's program could not run or a road did not end as it should.
bool RunDevliftStage();

}  // namespace demo
