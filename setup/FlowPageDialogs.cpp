// The dialogs of the pages that steer the set-up, and the side pictures that every
// page of the wizard shows. The dialogs' texts are placeholders: every page puts
// its own texts in from its string table when it is made.
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "FlowPages.h"
#include "win32/dialog_script.h"
#include "win32/resource_script.h"

namespace {

constexpr DWORD kPageStyle = WS_CHILD | WS_CAPTION | DS_3DLOOK | DS_CONTROL;
constexpr short kPageWidth = 317, kPageHeight = 193;
// The side picture takes the first 80 units, so the text column starts 10 further right and ends
// at 310 of 317.
constexpr short kTextLeft = 90, kTextWidth = 220;

// Side pictures, by kind of page, with their colours.
constexpr WORD kWelcomePicture = 176, kChoicePicture = 178, kPrinterPicture = 179,
               kNetworkPicture = 180;
constexpr std::pair<WORD, COLORREF> kPictures[] = {{kWelcomePicture, RGB(0, 84, 166)},
                                                   {kChoicePicture, RGB(0, 128, 128)},
                                                   {kPrinterPicture, RGB(214, 110, 0)},
                                                   {kNetworkPicture, RGB(40, 140, 60)}};
constexpr int kPictureWidth = 120, kPictureHeight = 314;

// A side picture: its colour at the top fading to white at the bottom, with a
// darker edge on the side that meets the page.
std::vector<BYTE> SidePictureBitmap(COLORREF colour) {
    // Bitmap rows are padded to a multiple of 4 bytes. 120 * 3 = 360 needs no padding, but the
    // rounding keeps other widths right.
    const int stride = (kPictureWidth * 3 + 3) & ~3;
    std::vector<BYTE> bytes(sizeof(BITMAPINFOHEADER) +
                            static_cast<size_t>(stride) * kPictureHeight);
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kPictureWidth;
    header.biHeight = kPictureHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::memcpy(bytes.data(), &header, sizeof header);
    BYTE* pixels = bytes.data() + sizeof header;
    // Blue first, because 24-bit pixels are stored as blue, green, red; index c below relies on
    // this order.
    const int channels[3] = {GetBValue(colour), GetGValue(colour), GetRValue(colour)};
    for (int y = 0; y < kPictureHeight; ++y) {
        // A positive biHeight means bottom-up rows, so the top line y = 0 goes to stored row 313.
        BYTE* row = pixels + static_cast<size_t>(kPictureHeight - 1 - y) * stride;
        for (int x = 0; x < kPictureWidth; ++x)
            for (int c = 0; c < 3; ++c) {
                // The last three columns, 117 to 119, get half the colour. -1 marks the other
                // pixels; a channel of 0 still gives edge 0, hence the test for >= 0 below.
                const int edge = x >= kPictureWidth - 3 ? channels[c] / 2 : -1;
                // Multiplying before dividing keeps the fade smooth in whole numbers. A channel of
                // 0 is 0 at y = 0, 255 * 156 / 313 = 127 at y = 156 and exactly 255 at y = 313.
                row[x * 3 + c] = static_cast<BYTE>(
                    edge >= 0 ? edge
                              : channels[c] + (255 - channels[c]) * y / (kPictureHeight - 1));
            }
    }
    return bytes;
}

// The picture is named "#<id>", which the static loads as the bitmap of that number.
plat::DialogControl SidePicture(WORD bitmap) {
    // Picture 176 becomes "#176"; digits are plain ASCII, so widening them one by one is exact.
    const std::string number = std::to_string(bitmap);
    return {plat::kDlgStatic,
            u"#" + std::u16string(number.begin(), number.end()),
            static_cast<DWORD>(IDC_SIDE_PICTURE),
            0,
            0,
            80,
            kPageHeight,
            SS_BITMAP};
}

plat::DialogControl Title() {
    return {plat::kDlgStatic,
            u"Title",
            static_cast<DWORD>(IDC_STATIC_TITLE),
            kTextLeft,
            8,
            kTextWidth,
            16,
            SS_LEFT};
}

plat::DialogControl Text(int id, short y, short height) {
    return {plat::kDlgStatic, u"Text", static_cast<DWORD>(id), kTextLeft, y, kTextWidth,
            height,           SS_LEFT};
}

// A pair of radio buttons, the first opening its group.
std::array<plat::DialogControl, 2> Radios(int first, int second, short y) {
    // Only the first button has WS_GROUP, so both belong to one group and checking one clears the
    // other. With y = 130 the buttons sit at 130 and 146.
    return {
        plat::DialogControl{plat::kDlgButton, u"1", static_cast<DWORD>(first), kTextLeft + 10, y,
                            kTextWidth - 10, 12, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP},
        plat::DialogControl{plat::kDlgButton, u"2", static_cast<DWORD>(second), kTextLeft + 10,
                            static_cast<short>(y + 16), kTextWidth - 10, 12, BS_AUTORADIOBUTTON}};
}

std::vector<BYTE> Page(std::vector<plat::DialogControl> controls) {
    return plat::DialogTemplate{
        u"Wizmora",           kPageStyle,         0, 0, kPageWidth, kPageHeight,
        {8, u"MS Shell Dlg"}, std::move(controls)}
        .Bytes();
}

// Puts the radio buttons last. Template order is also tab order, and a group runs until the next
// WS_GROUP control, so a control added after them without that style would join their group.
std::vector<plat::DialogControl> WithRadios(std::vector<plat::DialogControl> controls,
                                            const std::array<plat::DialogControl, 2>& radios) {
    controls.insert(controls.end(), radios.begin(), radios.end());
    return controls;
}

// The entries in data point into the buffers held by blobs. Moving the struct keeps those
// addresses; a copy's data would still point into the original, so pass it by reference.
struct Dialogs {
    std::vector<std::vector<BYTE>> blobs;
    std::vector<plat::ResourceData> data;
};

// Builds everything on the first call and keeps it until the program ends, so the addresses in
// data stay valid for whoever registered them.
const Dialogs& BuildDialogs() {
    static const Dialogs dialogs = [] {
        // Controls are placed by hand so that they don't overlap: on the interface page the text
        // ends at 32 + 80 = 112, the label runs from 120 to 132 and the combo box starts at 136.
        // The combo box's height of 80 includes its dropped-down list.
        const std::pair<UINT, std::vector<plat::DialogControl>> pages[] = {
            {IDD_WELCOME, WithRadios({SidePicture(kWelcomePicture), Title(),
                                      Text(IDC_STATIC_PRESENTATION, 32, 90)},
                                     Radios(IDC_RADIO_SIMPLE, IDC_RADIO_EXPERT, 130))},
            {IDD_INSTALL_TYPE,
             WithRadios({SidePicture(kChoicePicture), Title(), Text(IDC_STATIC_TEXT, 32, 70)},
                        Radios(IDC_RADIO_INFRA, IDC_RADIO_ADHOC, 110))},
            {IDD_INSTALL_MODE_AH,
             WithRadios({SidePicture(kChoicePicture), Title(), Text(IDC_STATIC_TEXT, 32, 70)},
                        Radios(IDC_RADIO_USB, IDC_RADIO_PAPER, 110))},
            {IDD_PLUG_USB_LINE,
             {SidePicture(kPrinterPicture), Title(), Text(IDC_STATIC_TEXT, 32, 150)}},
            {IDD_PRINT_PARAMETER,
             {SidePicture(kPrinterPicture), Title(), Text(IDC_STATIC_TEXT, 32, 150)}},
            {IDD_REPORT_PARAMETER,
             {SidePicture(kNetworkPicture),
              Title(),
              Text(IDC_STATIC_TEXT, 32, 120),
              {plat::kDlgEdit, u"", static_cast<DWORD>(IDC_EDIT_KEY), kTextLeft, 160, kTextWidth,
               14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP}}},
            {IDD_INSTALL_RESULT,
             {SidePicture(kWelcomePicture), Title(), Text(IDC_STATIC_TEXT, 32, 150)}},
            {IDD_SELECT_INTERFACE,
             {SidePicture(kNetworkPicture),
              Title(),
              Text(IDC_STATIC_TEXT, 32, 80),
              Text(IDC_STATIC_INTERFACE, 120, 12),
              {plat::kDlgComboBox, u"", static_cast<DWORD>(IDC_COMBO_INTERFACE), kTextLeft, 136,
               kTextWidth, 80, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP}}},
        };
        Dialogs built;
        // Room for 8 pages and 4 pictures, so adding a blob doesn't move the earlier ones.
        built.blobs.reserve(std::size(pages) + std::size(kPictures));
        for (const auto& [id, controls] : pages) {
            built.blobs.push_back(Page(controls));
            // Taken from the stored blob, not from a temporary, because the entry keeps just an
            // address and a size. The blob must not be changed or resized after this.
            const std::vector<BYTE>& bytes = built.blobs.back();
            built.data.push_back({plat::RT_DIALOG_ID, static_cast<WORD>(id), LANG_NEUTRAL,
                                  bytes.data(), static_cast<DWORD>(bytes.size())});
        }
        // Pictures are registered under the same numbers that SidePicture writes into the dialogs;
        // a new picture needs an entry in kPictures to be found.
        for (const auto& [id, colour] : kPictures) {
            built.blobs.push_back(SidePictureBitmap(colour));
            const std::vector<BYTE>& bytes = built.blobs.back();
            built.data.push_back({plat::RT_BITMAP_ID, id, LANG_NEUTRAL, bytes.data(),
                                  static_cast<DWORD>(bytes.size())});
        }
        return built;
    }();
    return dialogs;
}

}  // namespace

// Call this before creating a page that uses these dialogs or pictures. The static registrar is
// made on the first call, and later calls do nothing. BuildDialogs finishes its own static first,
// so at exit the bytes are destroyed after the registrar that refers to them.
void RegisterFlowPageDialogs() {
    static const plat::ResourceRegistrar registrar({BuildDialogs().data, {}, nullptr});
}
