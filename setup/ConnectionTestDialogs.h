// The connection test's resources: the page's dialog 150, the diagnosis dialog
// 175, the traffic-light bitmaps 165 to 167 and the clip 164, as the bytes the
// page and the dialog register for the program.
#pragma once

#include <windows.h>

#include <vector>

namespace connection_test {

enum : UINT {
    IDD_CONNECTION_TEST = 150,
    IDD_DIAGNOSTIC = 175,
    IDR_TEST_CLIP = 164,
    IDB_LIGHT_GREEN = 165,
    IDB_LIGHT_ORANGE = 166,
    IDB_LIGHT_RED = 167,
    IDR_APPLICATION_ICON = 128,
    IDC_TITLE = 1004,
    IDC_TEXT = 1087,
    IDC_FRAME_PC = 1112,
    IDC_SIGNAL_PC = 1092,
    IDC_FRAME_PRINTER = 1113,
    IDC_SIGNAL_PRINTER = 1093,
    IDC_RUNNING_TEXT = 1071,
    IDC_LIGHT = 1119,
    IDC_CLIP = 1117,
    IDC_DIAGNOSIS = 1094,
};

std::vector<BYTE> ConnectionTestTemplate();
std::vector<BYTE> DiagnosticTemplate();
// A traffic light whose one lamp (top red, middle orange, bottom green) is lit.
std::vector<BYTE> LightBitmap(UINT bitmapId);
// A clip of no frames: what the animation needs to open and play.
std::vector<BYTE> TestClip();

}  // namespace connection_test
