// How tests and the demo look at and drive dialogs from outside: template bytes read
// back, keys, button presses, the messages a dialog's loop would run, and a hook that
// runs once a modal dialog is up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "win32/dialog_script.h"
#include "win32/types.h"
#include "win32/windows_ui.h"

namespace plat {

// Reads template bytes (either form); false when they are malformed or run past
// size. Control texts given as ordinals come back as such.
PLATFORM_API bool ParseDialogTemplate(const void* bytes, size_t size, DialogTemplate* out);

// The class name of a template ordinal ("Button", "Edit", ...), empty for others.
PLATFORM_API std::u16string DialogClassName(WORD ordinal);

// Hands a key to the dialog as the keyboard would: WM_KEYDOWN to the focused
// control (or the dialog itself), through IsDialogMessage. shift stands for a held
// Shift key (Tab goes backwards). Returns IsDialogMessage's answer.
PLATFORM_API BOOL PressDialogKey(HWND hDlg, UINT vk, bool shift = false);
// Clicks the control with this id: BM_CLICK for a "Button", WM_COMMAND BN_CLICKED
// to its parent for other classes. FALSE when the control is missing, hidden or
// disabled.
PLATFORM_API BOOL PressDialogButton(HWND hDlg, int id);

// Runs the messages already waiting in the calling thread's queue (and those they
// post meanwhile, up to a bound), each through IsDialogMessage(hDlg) when hDlg is
// given: what a dialog's loop would do before the user acts again (a page's
// posted PropSheet_SetWizButtons, a posted PropSheet_PressButton). Returns how
// many ran.
PLATFORM_API size_t PumpDialogMessages(HWND hDlg = nullptr);

// Runs after WM_INITDIALOG of each modal dialog and modal property sheet, on the
// dialog's thread, once the dialog is shown and before its loop reads any message.
// An empty function removes the hook.
using DialogShownHook = std::function<void(HWND)>;
PLATFORM_API void OnDialogShown(DialogShownHook hook);

}  // namespace plat
