// Dialog templates in our own form, as programs and tests write them, turned into
// the in-memory DLGTEMPLATE (or DLGTEMPLATEEX) bytes that modules hold as RT_DIALOG
// resources:
//
//     const std::vector<BYTE> kAbout = plat::DialogTemplate{
//         u"About", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 180, 60,
//         {8, u"MS Shell Dlg"},
//         {{plat::kDlgStatic, u"Version 1.0", 16, 10, 10, 120, 10},
//          {plat::kDlgButton, u"&OK", IDOK, 65, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}}
//         .Bytes();
//
// Also the reading of such bytes, and the ways tests drive a dialog: keys, button
// presses, and a hook that runs once a modal dialog is up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "win32/types.h"
#include "win32/windows_ui.h"

namespace plat {

// The predefined control classes of a template, by ordinal.
enum : WORD {
    kDlgButton = 0x0080,
    kDlgEdit = 0x0081,
    kDlgStatic = 0x0082,
    kDlgListBox = 0x0083,
    kDlgScrollBar = 0x0084,
    kDlgComboBox = 0x0085,
};

// A name in a template: nothing, an ordinal, or a text.
struct DlgName {
    DlgName() = default;
    DlgName(WORD number) : ordinal(number) {}
    DlgName(const char16_t* text) : name(text ? text : u"") {}
    DlgName(std::u16string text) : name(std::move(text)) {}
    bool Empty() const { return ordinal == 0 && name.empty(); }
    WORD ordinal = 0;
    std::u16string name;
};

struct DialogControl {
    DlgName className{};
    DlgName text{};
    DWORD id = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    // WS_CHILD | WS_VISIBLE are always added.
    DWORD style = 0;
    DWORD exStyle = 0;
    std::vector<BYTE> creationData{};  // passed to the control at its creation
    DWORD helpId = 0;                  // extended form only
};

struct DialogFont {
    // A constructor rather than an aggregate: GCC 12 otherwise reports the face of a
    // braced DialogTemplate temporary as maybe uninitialized when it is destroyed.
    DialogFont(WORD points = 0, std::u16string faceName = {}, WORD fontWeight = 0,
               BYTE isItalic = 0, BYTE charSet = 0)
        : pointSize(points),
          face(std::move(faceName)),
          weight(fontWeight),
          italic(isItalic),
          charset(charSet) {}
    WORD pointSize = 0;  // 0: no font record (and no DS_SETFONT)
    std::u16string face{};
    WORD weight = 0;  // extended form only
    BYTE italic = 0;
    BYTE charset = 0;
};

struct DialogTemplate {
    DlgName title{};
    DWORD style = 0;  // DS_SETFONT is added when there is a font
    short x = 0, y = 0, cx = 0, cy = 0;
    DialogFont font{};
    std::vector<DialogControl> controls{};
    DWORD exStyle = 0;
    DlgName className{};  // empty: the dialog class "#32770"
    DlgName menu{};
    bool extended = false;  // DLGTEMPLATEEX
    DWORD helpId = 0;

    // The template's bytes; the first byte is DWORD-aligned in the vector's storage.
    PLATFORM_API std::vector<BYTE> Bytes() const;
};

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

// Dialog units of a dialog (its font's average character), false for other
// windows.
PLATFORM_API bool DialogBaseUnits(HWND hDlg, int* cx, int* cy);

}  // namespace plat
