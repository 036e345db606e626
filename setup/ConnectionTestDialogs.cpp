/*
 * Builds in memory the two dialog templates, the traffic-light picture and the clip of the
 * connection test, each handed back as a fresh byte vector. The dialogs are described as control
 * lists that plat::DialogTemplate turns into bytes, while the bitmap and the clip are laid out
 * here field by field. No function keeps state, so they may be called in any order, but whoever
 * passes on a pointer into the bytes must keep the vector alive.
 */
#include "ConnectionTestDialogs.h"

#include <commctrl.h>

#include <cstring>
#include <string>

#include "win32/dialog_script.h"

namespace connection_test {

namespace {

using plat::kDlgButton;
using plat::kDlgEdit;
using plat::kDlgStatic;

// Overwrites four bytes in place, in the little-endian order of Windows machines; at + 4 must not
// pass the end, since nothing grows here.
void Put32(std::vector<BYTE>& bytes, size_t at, uint32_t value) {
    std::memcpy(bytes.data() + at, &value, sizeof value);
}

void Append(std::vector<BYTE>& bytes, const char* fourCC, uint32_t value) {
    bytes.insert(bytes.end(), fourCC, fourCC + 4);
    // Put32 only overwrites, so the room must exist first.
    bytes.resize(bytes.size() + 4);
    Put32(bytes, bytes.size() - 4, value);
}

}  // namespace

std::vector<BYTE> ConnectionTestTemplate() {
    return plat::DialogTemplate{
        u"",
        WS_CHILD | WS_DISABLED | WS_CAPTION,
        0,
        0,
        317,
        193,
        {8, u"MS Shell Dlg"},
        {
            {kDlgStatic, u"", IDC_TITLE, 10, 6, 297, 14},
            {kDlgButton, u"", IDC_FRAME_PC, 10, 26, 200, 30, BS_GROUPBOX},
            {PROGRESS_CLASSW, u"", IDC_SIGNAL_PC, 18, 38, 184, 10, WS_BORDER},
            // The printer's own signal level has no source: frame and bar stay hidden.
            {kDlgButton, u"", IDC_FRAME_PRINTER, 10, 60, 200, 30, BS_GROUPBOX},
            {PROGRESS_CLASSW, u"", IDC_SIGNAL_PRINTER, 18, 72, 184, 10, WS_BORDER},
            {kDlgEdit, u"", IDC_RUNNING_TEXT, 10, 96, 297, 70,
             ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | WS_VSCROLL | WS_BORDER},
            {kDlgStatic, IDB_LIGHT_RED, IDC_LIGHT, 230, 20, 16, 40, SS_BITMAP},
            {ANIMATE_CLASSW, u"", IDC_CLIP, 260, 26, 40, 30, ACS_CENTER | ACS_TRANSPARENT},
            {kDlgButton, u"", IDC_DIAGNOSIS, 237, 172, 70, 14, WS_TABSTOP | WS_DISABLED},
        }}
        .Bytes();
}

std::vector<BYTE> DiagnosticTemplate() {
    return plat::DialogTemplate{
        u"",
        WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
        0,
        0,
        240,
        90,
        {8, u"MS Shell Dlg"},
        {
            {kDlgStatic, IDR_APPLICATION_ICON, 0xFFFF, 8, 8, 20, 20, SS_ICON},
            {kDlgStatic, u"", IDC_TEXT, 36, 8, 196, 50},
            {kDlgButton, u"?", IDC_DIAGNOSIS, 8, 68, 20, 14, WS_TABSTOP},
            {kDlgButton, u"OK", IDOK, 182, 68, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP},
        }}
        .Bytes();
}

// The result has the form of a bitmap resource: header and pixels, with no BITMAPFILEHEADER in
// front. An id that matches no lamp leaves all three grey.
std::vector<BYTE> LightBitmap(UINT bitmapId) {
    constexpr int kWidth = 16;
    constexpr int kHeight = 40;
    constexpr int kStride = kWidth * 3;  // a multiple of 4
    // Around the centres 7, 20 and 33 this gives rows 2-12, 15-25 and 28-38: the lamps neither
    // overlap nor leave the 40 rows, which the unchecked pixel writes below rely on.
    constexpr int kRadius = 5;
    struct Lamp {
        int centreY;  // from the top
        UINT lit;
        BYTE rgb[3];
    } lamps[] = {{7, IDB_LIGHT_RED, {0xE0, 0x10, 0x10}},
                 {20, IDB_LIGHT_ORANGE, {0xF0, 0x90, 0x00}},
                 {33, IDB_LIGHT_GREEN, {0x10, 0xC0, 0x30}}};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    std::vector<BYTE> bytes(sizeof header + kStride * kHeight, 0x20);  // the dark housing
    std::memcpy(bytes.data(), &header, sizeof header);
    BYTE* pixels = bytes.data() + sizeof header;
    for (const Lamp& lamp : lamps) {
        const bool lit = lamp.lit == bitmapId;
        for (int y = lamp.centreY - kRadius; y <= lamp.centreY + kRadius; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const int dx = x - kWidth / 2;
                const int dy = y - lamp.centreY;
                if (dx * dx + dy * dy > kRadius * kRadius) continue;
                // For y = 7 and x = 8 this is 32 * 48 + 24 = 1560 bytes into the pixels.
                BYTE* p = pixels + (kHeight - 1 - y) * kStride + x * 3;  // bottom-up rows
                p[0] = lit ? lamp.rgb[2] : 0x50;                         // blue, green, red
                p[1] = lit ? lamp.rgb[1] : 0x50;
                p[2] = lit ? lamp.rgb[0] : 0x50;
            }
    }
    return bytes;
}

std::vector<BYTE> TestClip() {
    // RIFF "AVI " with a main header list holding an empty main header.
    std::vector<BYTE> bytes;
    Append(bytes, "RIFF", 0);
    bytes.insert(bytes.end(), {'A', 'V', 'I', ' '});
    // The list type (4), the avih chunk header (8) and its data (56) make 68 bytes.
    Append(bytes, "LIST", 4 + 8 + 56);
    bytes.insert(bytes.end(), {'h', 'd', 'r', 'l'});
    Append(bytes, "avih", 56);
    bytes.resize(bytes.size() + 56, 0);
    // The RIFF size leaves out its own 8-byte header and is known only now: 88 bytes in all give
    // 80.
    Put32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
    return bytes;
}

}  // namespace connection_test
