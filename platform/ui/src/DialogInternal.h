// What the property sheets share with the dialog manager.
#pragma once

#include <string>

#include "windows.h"

namespace plat::ui {

// Makes a dialog from template bytes (size bounds the reading).
HWND CreateDialogFromBytes(HINSTANCE instance, const void* bytes, size_t size, HWND parent,
                           DLGPROC proc, LPARAM param, bool wide);
// The bytes of a dialog resource named as in the A or W calls; false with
// FindResource's error.
bool FindDialogResource(HINSTANCE instance, const void* name, bool wideName, const void** bytes,
                        size_t* size);
// Runs a modal loop for the dialog, owner disabled meanwhile, until EndDialog;
// destroys the dialog and returns EndDialog's result.
INT_PTR RunModalDialog(HWND dlg, HWND owner);
// The top-level window that owns what hWndParent names (itself, or the top-level
// ancestor of a child).
HWND OwnerWindow(HWND parent);
// Whether EndDialog was called for the dialog.
bool DialogEnded(HWND dlg);
// Dialog units (average character width and height) of a template font's point
// size; 0 gives the default font's.
void FontUnits(WORD points, int* cx, int* cy);
// Whether the window's class is this name (without regard to case).
bool IsClass(HWND hwnd, std::u16string_view name);

// The rendering of a property sheet, empty for other dialogs (PropSheet.cpp).
std::string DescribeSheet(HWND dlg);

}  // namespace plat::ui
