// Nettrove's resources, registered for the library's module: the template of
// the hidden power-event window.
#include <windows.h>

#include <vector>

#include "NettroveResource.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace {

// Built on the first call and kept from then on, because kData holds a bare pointer into these
// bytes.
const std::vector<BYTE>& PnpWndDialog() {
    static const std::vector<BYTE> bytes = plat::DialogTemplate{
        {},
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,
        0,
        200,
        150,
        {8, u"MS Sans Serif"},
        {{plat::kDlgEdit,
          {},
          IDC_PNPWND_EDIT,
          7,
          7,
          186,
          136,
          ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_BORDER |
              WS_VSCROLL}}}.Bytes();
    return bytes;
}

// Both calls return the same vector, so pointer and length describe the same bytes.
const plat::ResourceData kData[] = {
    {plat::RT_DIALOG_ID, static_cast<WORD>(IDD_PNPWND), LANG_NEUTRAL, PnpWndDialog().data(),
     static_cast<DWORD>(PnpWndDialog().size())},
};

// Statics of one file are built from top to bottom, so kData is filled before it is handed over
// here.
const plat::ResourceRegistrar gRegistrar({kData, {}, nullptr});

}  // namespace
