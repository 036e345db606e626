// The utility library's workers in the stage's program: a task whose worker
// thread counts the ticks of its timer until the program stops it.
#pragma once

namespace demo {

// True when the task counted its ticks in its own thread and stopped when told.
bool ShowTask();

}  // namespace demo
