// What DispatchMessage hands to the windows: a message for a live window goes to
// its procedure, a WM_TIMER with a TIMERPROC to that procedure.
#pragma once

#include "win32/messages.h"

namespace plat::ui {

// True when the message was for a window or a timer procedure (*result is then
// DispatchMessage's answer); false leaves it to the dispatch hook.
bool DispatchToWindow(const MSG& msg, bool wide, LRESULT* result);

}  // namespace plat::ui
