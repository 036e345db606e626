// Flashwick's dialog templates and icons. The labels and the get-ready bar are
// Ctrlvane's controls, named by their window classes.
#include "FlashwickResources.h"

#include <windows.h>
#include <commctrl.h>

#include <vector>

#include "FlashwickResourceIds.h"
#include "ctrlvane/CtrlvaneClasses.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace {

using plat::kDlgButton;
using plat::kDlgEdit;
using plat::kDlgListBox;
using plat::kDlgStatic;

// Shared by the four dialogs; the main one adds a minimise box.
constexpr DWORD kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr DWORD kButton = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kGroup = BS_GROUPBOX;
const char16_t* const kLabel = CTRLVANE_LABEL_CLASSW;

// Positions and sizes are in dialog units with a margin of 7. In the file row the edit ends at 7 +
// 220 = 227 and the browse button runs from 231 to 253, which is 260 - 7. The three buttons below
// are 76 wide with gaps of 9, starting at 7, 92 and 177.
std::vector<BYTE> MainDialog() {
    return plat::DialogTemplate{
        {},
        kDialogStyle | WS_MINIMIZEBOX,
        0,
        0,
        260,
        110,
        {8, u"MS Sans Serif"},
        {{kDlgStatic, {}, IDC_STATIC_TITLE, 7, 7, 246, 20, SS_CENTER},
         {kDlgStatic, {}, IDC_STATIC_FILE, 7, 34, 246, 10},
         {kDlgEdit, {}, IDC_EDIT_FILE, 7, 46, 220, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP},
         {kDlgButton, {}, IDC_BTN_BROWSE, 231, 46, 22, 14, BS_ICON | kButton},
         {kDlgButton, {}, IDC_BTN_STARTUPLOAD, 7, 89, 76, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {kDlgButton, {}, IDC_BTN_CHECK, 92, 89, 76, 14, kButton},
         {kDlgButton, {}, IDC_BTN_QUIT, 177, 89, 76, 14, kButton}}}
        .Bytes();
}

// Two columns inside three group boxes: captions run from 14 to 124, values from 128 to 266, and
// the boxes from 7 to 273. The boxes follow each other with a gap of 4: the first ends at 20 + 44
// = 64 and the next starts at 68. The OK button is centred, with 115 units on either side of its
// 50.
std::vector<BYTE> CheckDialog() {
    return plat::DialogTemplate{
        {},
        kDialogStyle,
        0,
        0,
        280,
        210,
        {8, u"MS Sans Serif"},
        {{kLabel, {}, IDC_LABEL_FILE, 7, 7, 266, 10},
         {kDlgButton, {}, IDC_GROUP_FW_VERSION, 7, 20, 266, 44, kGroup},
         {kLabel, {}, IDC_LABEL_DEVICE_FW_CAPTION, 14, 32, 110, 10},
         {kDlgEdit, {}, IDC_EDIT_DEVICE_FW, 128, 30, 138, 12, ES_READONLY | WS_BORDER},
         {kLabel, {}, IDC_LABEL_FILE_FW_CAPTION, 14, 48, 110, 10},
         {kLabel, {}, IDC_LABEL_FILE_VERSION, 128, 48, 138, 10},
         {kDlgButton, {}, IDC_GROUP_DEVICE_TYPE, 7, 68, 266, 76, kGroup},
         {kLabel, {}, IDC_LABEL_DEVICE_TYPE_CAPTION, 14, 80, 110, 10},
         {kLabel, {}, IDC_LABEL_DEVICE_TYPE, 128, 80, 138, 10},
         {kLabel, {}, IDC_LABEL_COMP_DEVICE_CAPTION, 14, 94, 110, 10},
         {kDlgListBox, {}, IDC_LIST_FILE_DEVICES, 128, 94, 138, 44, WS_BORDER | WS_VSCROLL},
         {kDlgButton, {}, IDC_GROUP_TECHNICAL, 7, 148, 266, 30, kGroup},
         {kLabel, {}, IDC_LABEL_BOOTLOADER_CAPTION, 14, 160, 110, 10},
         {kLabel, {}, IDC_LABEL_BOOTLOADER, 128, 160, 138, 10},
         {kDlgButton, u"OK", IDOK, 115, 187, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP}}}
        .Bytes();
}

// There is no button here, but the system menu's close command still reaches the dialog as Cancel,
// so the dialog class has to handle it while the upload runs.
std::vector<BYTE> LoadingDialog() {
    return plat::DialogTemplate{
        {},
        kDialogStyle,
        0,
        0,
        220,
        60,
        {8, u"MS Sans Serif"},
        {{kDlgStatic, {}, IDC_STATIC_LOADING, 7, 7, 206, 20},
         {PROGRESS_CLASSW, {}, IDC_PROGRESS_UPLOAD, 7, 34, 206, 12, PBS_SMOOTH | WS_BORDER}}}
        .Bytes();
}

// The label and the bar use Ctrlvane's window classes, which must be registered before the dialog
// is created: Windows fails to create a dialog that names an unknown class. The button pair is
// centred, from 56 to 164 in a width of 220. Both buttons are empty here and get their texts in
// OnInitDialog.
std::vector<BYTE> GetReadyDialog() {
    return plat::DialogTemplate{
        {},
        kDialogStyle,
        0,
        0,
        220,
        80,
        {8, u"MS Sans Serif"},
        {{CTRLVANE_TOVALABEL_CLASSW, {}, IDC_LABEL_GETREADY, 7, 7, 206, 20},
         {CTRLVANE_PROGRESSX_CLASSW, {}, IDC_PROGRESS_GETREADY, 7, 32, 206, 12, WS_BORDER},
         {kDlgButton, {}, IDOK, 56, 59, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
         {kDlgButton, {}, IDCANCEL, 114, 59, 50, 14, kButton}}}
        .Bytes();
}

// The entries in data hold plain pointers to the bytes owned by blobs, so the two must live
// together and a blob must not change once its entry is made.
struct Tables {
    std::vector<std::vector<BYTE>> blobs;
    std::vector<plat::ResourceData> data;
};

const Tables& BuildTables() {
    // A static local is built on the first call and kept until the process ends, so the pointers
    // in the entries stay valid after registration.
    static const Tables tables = [] {
        Tables t;
        struct Icon {
            WORD id;
            COLORREF color;
        };
        const Icon icons[] = {{IDR_MAINFRAME, RGB(0, 96, 192)}, {IDI_BROWSE, RGB(224, 176, 0)}};
        struct Dialog {
            WORD id;
            std::vector<BYTE> (*make)();
        };
        const Dialog dialogs[] = {{IDD_FIRMWAREUPDATE_DIALOG, MainDialog},
                                  {IDD_CHECKMATCH_DIALOG, CheckDialog},
                                  {IDD_LOADINGFIRMWARE_DIALOG, LoadingDialog},
                                  {IDD_GETREADYFORUPDATE_DIALOG, GetReadyDialog}};
        // Reserved first: the tables point into the blobs.
        t.blobs.reserve(std::size(icons) * 2 + std::size(dialogs));
        // Icon images have their own numbers, apart from the icon ids the program loads by.
        // IDR_MAINFRAME's group refers to image 1 and IDI_BROWSE's to image 2.
        WORD imageId = 1;
        for (const Icon& icon : icons) {
            const auto& image = t.blobs.emplace_back(plat::PlainIconImage(icon.color));
            t.data.push_back({plat::RT_ICON_ID, imageId, LANG_NEUTRAL, image.data(),
                              static_cast<DWORD>(image.size())});
            // An icon takes two resources: the image, and a group that names the image by number
            // and size. The group is what carries the icon's id, and it can be made only once the
            // image's size is known.
            const auto& group = t.blobs.emplace_back(
                plat::PlainIconGroup(imageId, static_cast<DWORD>(image.size())));
            t.data.push_back({plat::RT_GROUP_ICON_ID, icon.id, LANG_NEUTRAL, group.data(),
                              static_cast<DWORD>(group.size())});
            ++imageId;
        }
        // Each dialog takes one blob. With two for each icon that makes 2 * 2 + 4 = 8, exactly the
        // number reserved; a new resource kind must be added to that sum.
        for (const Dialog& dialog : dialogs) {
            const auto& bytes = t.blobs.emplace_back(dialog.make());
            t.data.push_back({plat::RT_DIALOG_ID, dialog.id, LANG_NEUTRAL, bytes.data(),
                              static_cast<DWORD>(bytes.size())});
        }
        return t;
    }();
    return tables;
}

}  // namespace

void RegisterFlashwickResources() {
    // The static's initialiser does the registration, so the language guarantees that it runs
    // once, even if two threads arrive together.
    static const bool registered = [] {
        const Tables& t = BuildTables();
        plat::RegisterModuleResources(::GetModuleHandleW(nullptr), {t.data, {}});
        return true;
    }();
    (void)registered;
}
