// The tray-icon applet stage: a small applet whose icon appears in the
// notification area with its tip; a right click on it chooses "Close" from its
// menu, which ends the applet's loop. The applet is a program of its own.
#pragma once

namespace demo {

// False when the applet did not run to its end as a user would see it.
bool RunTrayAppletStage();

}  // namespace demo
