// Running a stage's own program: a stage whose code needs a framework of the other
// text width runs in a process of its own, since one process holds only one of
// them. Its output goes to the demo's, in order.
#pragma once

#include <windows.h>

#include <string>

namespace demo {

// The folder the programs are shown in, ending in "\\": the stages' programs lie
// beside the demo, and set-up puts their files there. Empty when it cannot be read.
std::u16string ProgramFolder();

// Writes the bytes to the file of that name in the program folder, replacing it,
// and shows its path; false when it cannot be written.
bool WriteProgramFile(const char16_t* name, const std::string& bytes);

// Runs the program found in the demo's own folder, with the arguments when given
// (split by the Windows rules), and waits for it; a program that does not end is
// stopped. `what` names it in the lines shown ("applet": "the applet's program
// exited with 0"). True when it exited with 0.
bool RunOwnProgram(const WCHAR* program, const char* what, const std::u16string& arguments = {});

}  // namespace demo
