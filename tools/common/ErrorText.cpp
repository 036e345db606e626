/*
 * Asks Windows for the text of an error code and puts it on one line behind the number.
 */
#include "ErrorText.h"

namespace tool {

std::string ErrorText(DWORD code) {
    char text[512] = "";
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                             code, 0, text, sizeof text, nullptr);
    // n is 0 when the system has no text, and the answer is then just the number.
    std::string s(text, n);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == '.')) s.pop_back();
    return "error " + std::to_string(code) + (s.empty() ? "" : ": " + s);
}

}  // namespace tool
