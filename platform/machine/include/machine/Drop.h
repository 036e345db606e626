// Dropping files on a window as a user would from a file browser: for tests and
// the demo.
#pragma once

#include <string>
#include <vector>

#include "win32/types.h"

namespace plat {

// Posts WM_DROPFILES with a new drop of the paths to the window, or to its nearest
// ancestor that accepts files (DragAcceptFiles), and answers that window; null
// (nothing posted) when none accepts, the list is empty or the window is gone.
// The receiver frees the drop with DragFinish.
PLATFORM_API HWND DropFiles(HWND hwnd, const std::vector<std::u16string>& paths);

// Drops not yet freed with DragFinish in this process, for leak checks.
PLATFORM_API size_t LivingDropCount();

}  // namespace plat
