// Translated texts formatted with their arguments: a placeholder per argument of
// the fitting kind formats; anything else shows the translation as it is.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "CheckedFormat.h"

namespace {

// In the second group of rows the expected text repeats the format, whether the number of
// arguments, their kind or the placeholder itself does not fit. The integer rows show narrowing to
// the placeholder's size: -1 becomes 65535 with %hu and 255 with %hhu, and 4294967295 keeps its
// low 32 bits with %d, which gives -1.
TEST(CheckedFormatTest, FormatsOnlyWhenThePlaceholdersFitTheArguments) {
    struct Case {
        const char* format;
        std::vector<CFormatArg> args;
        const char* expected;
    } cases[] = {
        // fitting placeholders
        {"SSID: %s, channel %d", {"HomeNet", 6}, "SSID: HomeNet, channel 6"},
        {"%hs (%u)", {"Access is denied.", 5u}, "Access is denied. (5)"},
        {"100%% %s", {"sure"}, "100% sure"},
        {"no placeholder", {}, "no placeholder"},
        {"[%-6s][%6s][%.2s]", {"ab", "cd", "efgh"}, "[ab    ][    cd][ef]"},
        {"%05d|%x|%X|%#o|%+i", {42, 255, 255, 8, 7}, "00042|ff|FF|010|+7"},
        {"%u %lu %hu %hhu", {-1, -1, -1, -1}, "4294967295 4294967295 65535 255"},
        {"%d %lld", {4294967295LL, 4294967295LL}, "-1 4294967295"},
        {"key %c", {'K'}, "key K"},
        {"%s", {static_cast<LPCSTR>(nullptr)}, ""},
        {"%s and %s", {"%d", "%n"}, "%d and %n"},  // arguments are never formats
        // a translation that does not fit: shown as it is
        {"SSID: %s", {"HomeNet", 6}, "SSID: %s"},
        {"SSID: %s, channel %d, %s", {"HomeNet", 6}, "SSID: %s, channel %d, %s"},
        {"channel %d", {"six"}, "channel %d"},
        {"name %s", {6}, "name %s"},
        {"%s%n", {"x", 1}, "%s%n"},
        {"%p", {1}, "%p"},
        {"%f", {1}, "%f"},
        {"%*d", {1}, "%*d"},
        {"%1$s", {"x"}, "%1$s"},
        {"%ls", {"x"}, "%ls"},
        {"%lls", {"x"}, "%lls"},
        {"%S", {"x"}, "%S"},
        {"%I64d", {1}, "%I64d"},
        {"%300s", {"x"}, "%300s"},
        {"%.9999d", {1}, "%.9999d"},
        {"100%", {}, "100%"},
        {"%-", {1}, "%-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        CString text = CheckedFormat(c.format, std::span<const CFormatArg>(c.args));
        EXPECT_STREQ(static_cast<LPCSTR>(text), c.expected);
    }
}

// A width of 255 still formats, while the 300 tried in the table above does not. The width pads
// but does not cut, so the 1000 letters pass through %255s whole.
TEST(CheckedFormatTest, WidestFieldsStayWithinTheirBound) {
    std::string longText(1000, 'a');
    CString text = CheckedFormat("%255s|%255d", {longText.c_str(), 1});
    // 1000 letters, the bar and the number 1 padded to 255 characters make 1256.
    EXPECT_EQ(text.GetLength(), 1000 + 1 + 255);
    // A null format gives an empty text.
    EXPECT_EQ(CheckedFormat(nullptr, {}).GetLength(), 0);
}

}  // namespace
