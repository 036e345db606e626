// Labels and frames start empty: every text comes from the page's string table
// when the page is made or shown.
#include "ParameterPageDialogs.h"

#include <commctrl.h>

#include "win32/dialog_script.h"

namespace parameter_pages {

namespace {

// DS_CONTROL makes the page behave as part of the dialog that contains it, so the Tab key moves
// between the controls of both.
constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION | DS_3DLOOK | DS_CONTROL;
// Sizes and positions here are dialog units, not pixels, so the layout scales with the font below.
constexpr short kPageWidth = 317;
constexpr short kPageHeight = 193;
const plat::DialogFont kFont{8, u"MS Shell Dlg"};

constexpr DWORD kEditStyle = ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
// A drop-down list takes no typed text, so its value can be read as a position.
constexpr DWORD kListStyle = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kAddressStyle = WS_TABSTOP;

// Where the labels and fields of a frame's rows go.
constexpr short kLabelX = 21, kLabelWidth = 110;
// Labels end at 21 + 110 = 131, just before the fields. Fields end at 135 + 160 = 295, inside the
// frame's right edge at 310.
constexpr short kFieldX = 135, kFieldWidth = 160;
// Leaves 6 units between two edit fields, which are 14 high.
constexpr short kRowHeight = 20;

plat::DialogControl Title() { return {plat::kDlgStatic, u"", kTitle, 7, 5, 303, 16, SS_LEFT}; }
plat::DialogControl Text(short y, short height) {
    return {plat::kDlgStatic, u"", kText, 7, y, 303, height, SS_LEFT};
}
plat::DialogControl Frame(short y, short height) {
    return {plat::kDlgButton, u"", kFrame, 7, y, 303, height, BS_GROUPBOX};
}
// The 2 added units centre the 10-high label on the 14-high field of the same row: row 2 with top
// 45 puts the field at 85 and the label at 87.
plat::DialogControl Label(int id, short row, short top) {
    return {plat::kDlgStatic,
            u"",
            static_cast<DWORD>(id),
            kLabelX,
            static_cast<short>(top + row * kRowHeight + 2),
            kLabelWidth,
            10,
            SS_LEFT};
}
plat::DialogControl Edit(int id, short row, short top) {
    return {plat::kDlgEdit,
            u"",
            static_cast<DWORD>(id),
            kFieldX,
            static_cast<short>(top + row * kRowHeight),
            kFieldWidth,
            14,
            kEditStyle};
}
// For a combo box the height includes the dropped list, so 80 is not the height of the closed box
// and may reach past the next rows.
plat::DialogControl List(int id, short row, short top) {
    return {plat::kDlgComboBox,
            u"",
            static_cast<DWORD>(id),
            kFieldX,
            static_cast<short>(top + row * kRowHeight),
            kFieldWidth,
            80,
            kListStyle};
}
// The common controls library must have registered this window class before a dialog that names it
// can be created.
plat::DialogControl Address(int id, short row, short top) {
    return {WC_IPADDRESSW,
            u"",
            static_cast<DWORD>(id),
            kFieldX,
            static_cast<short>(top + row * kRowHeight),
            100,
            14,
            kAddressStyle};
}

// The order of the controls is also the order in which the Tab key visits them, so a new field
// belongs at its place in the list rather than at the end.
std::vector<BYTE> Page(const char16_t* title, std::vector<plat::DialogControl> controls) {
    return plat::DialogTemplate{title,      kPageStyle,  0,     0,
                                kPageWidth, kPageHeight, kFont, std::move(controls)}
        .Bytes();
}

}  // namespace

// Rows lie at 45, 65 and 85, inside a frame that runs from 30 to 110. A fourth row at 105 would
// need a taller frame.
std::vector<BYTE> WifiParameterTemplate() {
    constexpr short top = 45;
    return Page(u"Wi-Fi",
                {Title(), Frame(30, 80), Label(kSsidLabel, 0, top), Edit(kSsidEdit, 0, top),
                 Label(kNetworkTypeLabel, 1, top), List(kNetworkTypeList, 1, top),
                 Label(kChannelLabel, 2, top), List(kChannelList, 2, top)});
}

// The hint takes a fifth row, at 45 + 4 * 20 = 125, under the key field. It ends at 135, within
// the frame's end at 145.
std::vector<BYTE> WepParameterTemplate() {
    constexpr short top = 45;
    return Page(u"WEP", {Title(),
                         Frame(30, 115),
                         Label(kEncryptionLabel, 0, top),
                         List(kEncryptionList, 0, top),
                         Label(kAuthenticationLabel, 1, top),
                         List(kAuthenticationList, 1, top),
                         Label(kActiveKeyLabel, 2, top),
                         List(kActiveKeyList, 2, top),
                         Label(kKeyLabel, 3, top),
                         Edit(kKeyEdit, 3, top),
                         {plat::kDlgStatic, u"", kKeyFormatHint, kFieldX, top + 4 * kRowHeight,
                          kFieldWidth, 10, SS_LEFT}});
}

// Uses the control identifiers of the full WEP page but has no authentication or active key list,
// so code working on both pages must expect those two to be absent.
std::vector<BYTE> SimpleWepParameterTemplate() {
    constexpr short top = 90;
    return Page(u"WEP", {Title(),
                         Text(25, 50),
                         Frame(75, 75),
                         Label(kEncryptionLabel, 0, top),
                         List(kEncryptionList, 0, top),
                         Label(kKeyLabel, 1, top),
                         Edit(kKeyEdit, 1, top),
                         {plat::kDlgStatic, u"", kKeyFormatHint, kFieldX, top + 2 * kRowHeight,
                          kFieldWidth, 10, SS_LEFT}});
}

// Has no frame, so looking up kFrame on this page finds nothing. The text ends at 80, above the
// row at 90.
std::vector<BYTE> SsidPageTemplate(const char16_t* title) {
    constexpr short top = 90;
    return Page(title, {Title(), Text(25, 55), Label(kSsidLabel, 0, top), Edit(kSsidEdit, 0, top)});
}

// The check box sits at 43 to 55, above the first row at 62. The fifth row starts at 142 and ends
// at 156, inside the frame's end at 185.
std::vector<BYTE> IpParameterTemplate() {
    constexpr short top = 62;
    return Page(u"IP", {Title(),
                        Frame(30, 155),
                        {plat::kDlgButton, u"", kAutoIpCheck, kLabelX, 43, 250, 12,
                         BS_AUTOCHECKBOX | WS_TABSTOP},
                        Label(kAddressLabel, 0, top),
                        Address(kAddressField, 0, top),
                        Label(kMaskLabel, 1, top),
                        Address(kMaskField, 1, top),
                        Label(kGatewayLabel, 2, top),
                        Address(kGatewayField, 2, top),
                        Label(kNetbios1Label, 3, top),
                        Edit(kNetbios1Edit, 3, top),
                        Label(kNetbios2Label, 4, top),
                        Edit(kNetbios2Edit, 4, top)});
}

// Takes the vector's data pointer and size, so growing or reassigning the vector afterwards leaves
// the resource pointing at old memory.
plat::ResourceData DialogResource(UINT dialogId, const std::vector<BYTE>& bytes) {
    return {plat::RT_DIALOG_ID, static_cast<WORD>(dialogId), LANG_NEUTRAL, bytes.data(),
            static_cast<DWORD>(bytes.size())};
}

// Shows just the second NetBIOS name, under the same identifiers as on the IP page.
std::vector<BYTE> NetbiosNameTemplate() {
    constexpr short top = 105;
    return Page(u"NetBIOS", {Title(), Text(25, 60), Frame(90, 40), Label(kNetbios2Label, 0, top),
                             Edit(kNetbios2Edit, 0, top)});
}

}  // namespace parameter_pages
