// The script and record of the common dialogs (see commdlg.h), for tests and the
// demo. Each kind of dialog (file, colour, printer) takes its answers in order
// from a queue of its own. Process-wide.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "win32/types.h"

namespace plat {

// ---- file dialogs (GetOpenFileName, GetSaveFileName) ----------------------------

// The user picks `path` (a Windows path, as the dialog would return it);
// filterIndex 0 keeps the filter the caller chose.
PLATFORM_API void PushFileDialogAnswer(std::u16string path, DWORD filterIndex = 0);
PLATFORM_API void PushFileDialogCancel();

struct FileDialogRecord {
    bool save;  // GetSaveFileName
    HWND owner;
    std::u16string title;
    std::u16string initialDir;
    std::u16string initialFile;  // what lpstrFile held
    std::u16string defExt;
    std::vector<std::pair<std::u16string, std::u16string>> filters;  // (text, patterns)
    DWORD filterIndex;
    DWORD flags;
    bool scripted;        // false: no answer was queued
    bool ok;              // the call's result
    std::u16string path;  // what the caller got
};
PLATFORM_API std::vector<FileDialogRecord> FileDialogRecords();

// ---- colour dialog (ChooseColor) ------------------------------------------------

PLATFORM_API void PushColorAnswer(DWORD color);
PLATFORM_API void PushColorCancel();

struct ColorDialogRecord {
    HWND owner;
    DWORD initial;  // rgbResult as given
    DWORD flags;
    bool scripted;
    bool ok;
    DWORD color;
};
PLATFORM_API std::vector<ColorDialogRecord> ColorDialogRecords();

// ---- printer dialog (PrintDlg) --------------------------------------------------

struct PrintAnswer {
    std::u16string printer;
    std::u16string driver = u"winspool";
    std::u16string port = u"USB001";
    WORD copies = 1;
    DWORD flags = 0;  // PD_PAGENUMS, PD_SELECTION, PD_COLLATE, PD_PRINTTOFILE to add
    WORD fromPage = 0;
    WORD toPage = 0;
    short orientation = 0;  // DMORIENT_*, 0: portrait
};
PLATFORM_API void PushPrintAnswer(PrintAnswer answer);
PLATFORM_API void PushPrintCancel();

struct PrintDialogRecord {
    HWND owner;
    DWORD flags;  // as given
    WORD copies;  // nCopies as given
    bool scripted;
    bool ok;
    std::u16string printer;
};
PLATFORM_API std::vector<PrintDialogRecord> PrintDialogRecords();

// Reset hook for tests: forgets every queue and record.
PLATFORM_API void ResetCommonDialogs();

}  // namespace plat
