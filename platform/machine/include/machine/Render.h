// A text rendering of windows, for tests and the demo to show what a user would
// see: each window on a line with its class, id, text, position and state, its
// children indented beneath it. Controls add what they show beyond their text
// (a check mark, a progress value, the items of a list) through a describer
// registered for their class.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "win32/types.h"

namespace plat {

// What a window of one class shows beyond its title, as UTF-8 for the end of its
// line ("checked", "42%", "items: A | B"); empty when nothing. Runs on the thread
// that renders, so it should read the window's state without sending messages to
// another thread's window (SendMessage to the caller's own windows is fine).
using WindowDescriber = std::function<std::string(HWND)>;

// Registers (or replaces) the describer of a class, named without regard to case.
PLATFORM_API void RegisterWindowDescriber(std::u16string_view className, WindowDescriber describer);

// Sections added after the windows of RenderDesktop (the notification area, ...).
using RenderSection = std::function<std::string()>;
PLATFORM_API void RegisterRenderSection(std::string name, RenderSection section);

// The window and its children, one line each, in UTF-8:
//   <indent><class> #<id> "<text>" at (x,y) wxh[ hidden][ disabled][ <describer>]
// Positions are relative to the parent's client area (top-level: the screen).
// Children follow their parent in z-order, two spaces further in.
PLATFORM_API std::string RenderWindow(HWND hwnd);

// Every visible top-level window of this process, then the registered sections.
PLATFORM_API std::string RenderDesktop();

}  // namespace plat
