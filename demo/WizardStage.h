// The set-up wizard's stage: Wizmora run three times on the emulated machine, its
// pages driven by a script and shown as text: a set-up with the USB cable that ends
// with a page printed over Wi-Fi, one without the cable, and one whose connection
// test fails and is diagnosed.
#pragma once

namespace demo {

// False when the stage's program could not run or did not end well.
bool RunWizardStage();

}  // namespace demo
