// Dialog templates in our own form, as programs write them where a resource script
// would on Windows, turned into the in-memory DLGTEMPLATE (or DLGTEMPLATEEX) bytes
// that modules hold as RT_DIALOG resources (see win32/resource_script.h):
//
//     const std::vector<BYTE> kAbout = plat::DialogTemplate{
//         u"About", WS_POPUP | WS_CAPTION | DS_MODALFRAME, 0, 0, 180, 60,
//         {8, u"MS Shell Dlg"},
//         {{plat::kDlgStatic, u"Version 1.0", 16, 10, 10, 120, 10},
//          {plat::kDlgButton, u"&OK", IDOK, 65, 40, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}}
//         .Bytes();
#pragma once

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

}  // namespace plat
