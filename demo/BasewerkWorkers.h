// The utility library's workers, shared files and system helpers in the stage's
// program: an array file compiled from two small files and read back, a task whose
// worker thread counts the ticks of its timer until the program stops it, a block
// of memory shared with a second process of the same program, the process list,
// INI files, the registry and input masks.
#pragma once

#include <afx.h>

#include <string>

namespace demo {

// The text as UTF-8, as the program prints it.
std::string Text(const CString& text);

// True when the array file lists both members and gives the one read back whole.
bool ShowArrayFile();
// True when the task counted its ticks in its own thread and stopped when told.
bool ShowTask();
// Makes the block, starts this program again as the second process and shows
// what it wrote and that this process was told of it. True when both held.
bool ShowSharedBlock();
// The second process: opens the block of that name, writes into it until the
// first process says it heard; 0 when it did.
int RunSharedBlockPeer(const char* name);

// Lists the machine's processes with an emulated printer started among them, ends
// the printer by its program's name; true when it is gone from the list.
bool ShowProcesses();
// True when an INI file and a few registry values of each type read back as written.
bool ShowIniAndRegistry();
// True when three texts pass or fail an input mask as they should.
bool ShowInputMask();

}  // namespace demo
