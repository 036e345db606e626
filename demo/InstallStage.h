// The printer installation stage: a LAN printer installed from its description on
// emulated Windows XP and Windows 98 by the utility library's installation steps,
// then a page printed on it (in a program of its own, suite-demo-install).
#pragma once

namespace demo {

// False when an installation or the page failed.
bool RunInstallStage();

}  // namespace demo
