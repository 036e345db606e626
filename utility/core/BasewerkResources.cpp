// Basewerk's resources, registered for the library's module: the debug dialog,
// whose template the library has always carried in French only.
#include <windows.h>

#include <vector>

#include "BasewerkResource.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace {

// The bytes are built on the first call and kept in a function-local static, so the pointer and
// the size that kData takes from two separate calls describe one and the same buffer.
const std::vector<BYTE>& DebugDialog() {
    static const std::vector<BYTE> bytes = plat::DialogTemplate{
        u"Debug",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME,
        0,
        0,
        320,
        200,
        {8, u"MS Shell Dlg"},
        {{plat::kDlgButton, u"OK", IDOK, 263, 179, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {plat::kDlgListBox, u"", static_cast<DWORD>(IDC_DEBUG_LIST), 7, 7, 306, 165,
          LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP},
         {plat::kDlgButton, u"Clear", static_cast<DWORD>(IDC_DEBUG_CLEAR), 7, 179, 50, 14,
          BS_PUSHBUTTON | WS_TABSTOP},
         {plat::kDlgButton, u"Freeze display", static_cast<DWORD>(IDC_DEBUG_FREEZE), 63, 179, 70,
          14, BS_PUSHBUTTON | WS_TABSTOP}}}.Bytes();
    return bytes;
}

// Filled at run time, since its entries call DebugDialog. It has to stay above gRegistrar: objects
// of one source file are initialised in the order of their definitions.
const plat::ResourceData kData[] = {
    {plat::RT_DIALOG_ID, static_cast<WORD>(IDD_DEBUG_DLG), MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT),
     DebugDialog().data(), static_cast<DWORD>(DebugDialog().size())},
};

// Constructing this object hands the table over while the module's static objects are initialised,
// so no start-up function here has to do it.
const plat::ResourceRegistrar gRegistrar({kData, {}, nullptr});

}  // namespace
