// The installer actions' stage: a machine that holds an earlier installation
// (its uninstall entry, printers with a pending job, the language monitor's key,
// USB devices with their driver keys, OEM INF and PNF files) is cleaned up by a
// set-up script that tools/ostrid-run runs on Ostrid. The stage shows the machine
// before and after, the calls and their results, the uninstaller the script
// answered instead of running it, and "Ostrid.log".
#pragma once

namespace demo {

// False when the machine could not be seeded or the script did not run through.
bool RunInstallerStage();

}  // namespace demo
