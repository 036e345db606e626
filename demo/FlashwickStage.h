// The "firmware update" stage: the updater Flashwick updates an emulated photo
// printer from a signed file, then refuses a damaged one.
#pragma once

namespace demo {

bool RunFlashwickStage();

}  // namespace demo
