// The statuses' trace texts and the map from Win32 codes, as tables.
#include <gtest/gtest.h>

#include "TrovixStatus.h"

namespace {

struct TextCase {
    TROVIX_STATUS status;
    const char* text;
};

// Value 12 has the text "Unsuccessful" as its own; 13 and 0xFFFFFFFF expect the same text, which
// pins the fallback just past the last status and at the top of the range.
const TextCase kTexts[] = {
    {0, "Success"},
    {1, "No more file (notification queue is empty)"},
    {2, "Already registered"},
    {3, "Device is not connected"},
    {4, "Device is not registered or already unregistered"},
    {5, "File not found"},
    {6, "Busy"},
    {7, "Time out (no response)"},
    {8, "Invalid parameter"},
    {9, "Insufficient resources"},
    {10, "Feature is not supported"},
    {11, "Operation in progress"},
    {12, "Unsuccessful"},
    {13, "Unsuccessful"},
    {0xFFFFFFFF, "Unsuccessful"},
};

struct MapCase {
    DWORD code;
    TROVIX_STATUS status;
};

// Codes 1, 1235, 5023 and 0xFFFFFFFF expect 12, the status whose text is "Unsuccessful", while 0
// has to stay 0 so that success is not taken for a failure.
const MapCase kMap[] = {
    {0, 0},    {2, 5},    {8, 9},    {18, 1},    {50, 10},   {87, 8}, {170, 6},
    {997, 11}, {1167, 3}, {1460, 7}, {1235, 12}, {5023, 12}, {1, 12}, {0xFFFFFFFF, 12},
};

}  // namespace

TEST(TrovixStatus, TextsFollowTheTableAndAnyOtherValueIsUnsuccessful) {
    for (const TextCase& c : kTexts)
        EXPECT_STREQ(c.text, TrovixStatusText(c.status)) << "status " << c.status;
}

TEST(TrovixStatus, Win32CodesMapThroughTheOneTable) {
    // The code is streamed into the message because the rows share one assertion line.
    for (const MapCase& c : kMap)
        EXPECT_EQ(c.status, TrovixStatusFromWin32(c.code)) << "code " << c.code;
}
