/*
 * Builds the texts and dialog templates of the information, about and help dialogs in memory and
 * registers them under the program's own module. This has to happen before such a dialog is made,
 * because CHelpDlg and CInfoDlg name their template by id alone. The templates are built first, a
 * table then points into their bytes, and one call registers that table with the strings. Template
 * positions are in dialog units, which scale with the dialog font.
 */
#include "InfoResources.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "InfoResourceIds.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace {

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Texts with % fields are format strings, so their callers must pass matching arguments in the
// same order. ReportExportFailure gives IDS_EXPORT_FAILED a path and an int: "a.Info" and 5 read
// as The file "a.Info" could not be written (error 5). The file type names go into the save
// dialog's filter, where a "|" would split the entry.
const plat::ResourceString kStrings[] = {
    {kEnglish, IDS_ABOUT_TITLE, u"About %s"},
    {kEnglish, IDS_CLOSE, u"Close"},
    {kEnglish, IDS_NOT_CONNECTED, u"Not connected"},
    {kEnglish, IDS_ABOUT_VERSION, u"%s version %d.%d"},
    {kEnglish, IDS_INFO_NOT_AVAILABLE, u"Information on the device is not available."},
    {kEnglish, IDS_INFO_BLANK, u" "},
    {kEnglish, IDS_HELP_TEXT,
     u"- To cancel printing, click \"Cancel\" or press the C button (Cancel) of the printer "
     u"keyboard.\n\n- To resume printing, solve the issue and press the Print button of the "
     u"printer keyboard."},
    {kEnglish, IDS_NOT_AVAILABLE, u"Not Available"},
    {kEnglish, IDS_PRINTER_NAME, u"Printer Name"},
    {kEnglish, IDS_PORT_NAME, u"Port Name"},
    {kEnglish, IDS_DRIVER_NAME, u"Driver Name"},
    {kEnglish, IDS_SHARED, u"Shared"},
    {kEnglish, IDS_DEVICE, u"Device"},
    {kEnglish, IDS_VENDOR_ID, u"Vendor ID"},
    {kEnglish, IDS_PRODUCT_ID, u"Product ID"},
    {kEnglish, IDS_SERIAL_NUMBER, u"Serial Number"},
    {kEnglish, IDS_FIRMWARE, u"Firmware"},
    {kEnglish, IDS_BOOT_LOADER, u"Boot Loader"},
    {kEnglish, IDS_PHOTO_COUNTER, u"Photo Counter"},
    {kEnglish, IDS_HEAD_RESISTOR, u"Thermal Head Resistor Value"},
    {kEnglish, IDS_DRIVER, u"Driver"},
    {kEnglish, IDS_PRODUCT_NAME, u"Product Name"},
    {kEnglish, IDS_PRODUCT_VERSION, u"Product Version"},
    {kEnglish, IDS_EXPORT, u"Export..."},
    {kEnglish, IDS_LOGS, u"Logs..."},
    {kEnglish, IDS_YES, u"Yes"},
    {kEnglish, IDS_NO, u"No"},
    {kEnglish, IDS_MODEL, u"Model"},
    {kEnglish, IDS_INFO_FILES, u"Info Files"},
    {kEnglish, IDS_ALL_FILES, u"All Files"},
    {kEnglish, IDS_LOG_FILES, u"Log Files"},
    {kEnglish, IDS_DEVICE_NOT_CONNECTED, u"Device is not connected"},
    {kEnglish, IDS_INTERNAL_COUNTERS, u"Internal Counters"},
    {kEnglish, IDS_WIFI, u"WiFi"},
    {kEnglish, IDS_WIFI_STATE0, u"USB/WIFI dongle is not connected"},
    {kEnglish, IDS_WIFI_STATE1, u"WIFI dongle ON - WIFI parameters not configured"},
    {kEnglish, IDS_WIFI_STATE2, u"WIFI dongle ON - IP parameters not configured"},
    {kEnglish, IDS_WIFI_STATE3, u"WIFI dongle ON - Ready for wireless printing"},
    {kEnglish, IDS_EXPORT_FAILED, u"The file \"%s\" could not be written (error %d)."},
};

// There is no WS_CAPTION, so the windows have no title bar to drag; CHelpDlg and CInfoDlg make up
// for it in OnNcHitTest.
constexpr DWORD kDialogStyle = WS_POPUP | WS_BORDER | DS_MODALFRAME;
// TVS_LINESATROOT is needed for the top-level items to get an expand button as well.
constexpr DWORD kTreeStyle = TVS_HASBUTTONS | TVS_HASLINES | TVS_LINESATROOT | WS_TABSTOP;

// The margin is 7 units: the buttons and the tree both end at 323 of 330 (273 + 50 and 86 + 237),
// and the tree ends at 124 of 131. SS_NOPREFIX shows an ampersand in the first line as it is, not
// as an underline.
std::vector<BYTE> AboutTemplate() {
    return plat::DialogTemplate{
        {},
        kDialogStyle,
        0,
        0,
        330,
        131,
        {8, u"MS Sans Serif"},
        {{plat::kDlgStatic, {}, IDC_INFO_TEXT1, 87, 7, 157, 10, SS_NOPREFIX},
         {plat::kDlgStatic, {}, IDC_INFO_TEXT2, 87, 20, 157, 10},
         {plat::kDlgButton, {}, IDOK, 273, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {u"SysTreeView32", {}, IDC_INFO_TREE, 86, 38, 237, 86, kTreeStyle},
         {plat::kDlgButton, {}, IDC_INFO_BUTTON1, 273, 22, 50, 14, WS_TABSTOP}}}
        .Bytes();
}

// The text needs several lines, so its static is 100 units high. It ends at 172, 5 units before
// the button at 177.
std::vector<BYTE> HelpTemplate() {
    return plat::DialogTemplate{
        {},
        kDialogStyle,
        0,
        0,
        234,
        114,
        {8, u"MS Sans Serif"},
        {{plat::kDlgButton, u"OK", IDOK, 177, 7, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {plat::kDlgStatic, {}, IDC_INFO_TEXT1, 7, 7, 165, 100}}}
        .Bytes();
}

// These places hold only until CInfoDlg::OnInitDialog moves all four controls, but the 247 x 192
// size decides the client area it lays them out in. The captions are empty because the same method
// sets them.
std::vector<BYTE> InfoTemplate() {
    return plat::DialogTemplate{
        {},
        kDialogStyle,
        0,
        0,
        247,
        192,
        {8, u"MS Sans Serif"},
        {{plat::kDlgButton, {}, IDOK, 190, 171, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {plat::kDlgButton, {}, IDC_INFO_BUTTON1, 190, 7, 50, 14, WS_TABSTOP},
         {plat::kDlgButton, {}, IDC_INFO_BUTTON2, 190, 23, 50, 14, WS_TABSTOP},
         {u"SysTreeView32",
          {},
          IDC_INFO_TREE,
          7,
          7,
          178,
          178,
          static_cast<DWORD>(kTreeStyle | WS_BORDER)}}}
        .Bytes();
}

}  // namespace

void RegisterInformationResources() {
    // The tables are referred to, not copied, so they live as long as the program.
    static const std::vector<BYTE> about = AboutTemplate();
    static const std::vector<BYTE> help = HelpTemplate();
    static const std::vector<BYTE> info = InfoTemplate();
    // Each entry keeps a pointer into a vector above, so those vectors must be built first and
    // never changed afterwards.
    static const plat::ResourceData data[] = {
        {plat::RT_DIALOG_ID, IDD_ABOUTBOX, LANG_NEUTRAL, about.data(),
         static_cast<DWORD>(about.size())},
        {plat::RT_DIALOG_ID, IDD_HELP, LANG_NEUTRAL, help.data(), static_cast<DWORD>(help.size())},
        {plat::RT_DIALOG_ID, IDD_INFO, LANG_NEUTRAL, info.data(), static_cast<DWORD>(info.size())},
    };
    // The initialiser of a local static runs once, even with several threads calling, which is
    // what makes later calls do nothing.
    static const bool registered = [] {
        plat::RegisterModuleResources(::GetModuleHandleA(nullptr), {data, kStrings});
        return true;
    }();
    (void)registered;
}
