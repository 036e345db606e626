// The identifiers of Nettrove's resources.
#pragma once

// The hidden window that hears of suspend, resume and device changes.
#define IDD_PNPWND 4000
// Its one control, which the library leaves alone.
#define IDC_PNPWND_EDIT 5000
