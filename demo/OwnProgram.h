// Running a stage's own program: a stage whose code needs a framework of the other
// text width runs in a process of its own, since one process holds only one of
// them. Its output goes to the demo's, in order.
#pragma once

#include <windows.h>

namespace demo {

// Runs the program found in the demo's own folder and waits for it; a program
// that does not end is stopped. `what` names it in the lines shown ("applet":
// "the applet's program exited with 0"). True when it exited with 0.
bool RunOwnProgram(const WCHAR* program, const char* what);

}  // namespace demo
