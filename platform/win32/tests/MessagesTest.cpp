#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

DWORD FromString(char* out, DWORD size, const char* message, ...) {
    va_list args;
    va_start(args, message);
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING, message, 0, 0, out, size, &args);
    va_end(args);
    return n;
}

TEST(MessageText, SystemTextsEndWithALineBreak) {
    char buf[256];
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, ERROR_FILE_NOT_FOUND, 0, buf,
                             sizeof buf, nullptr);
    EXPECT_EQ(std::string(buf, n), "The system cannot find the file specified.\r\n");

    WCHAR wide[256];
    n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
                       ERROR_ACCESS_DENIED, 0, wide, 256, nullptr);
    EXPECT_EQ(std::u16string(wide, n), u"Access is denied. ");

    SetLastError(0);
    EXPECT_EQ(
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buf, sizeof buf, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

TEST(MessageText, InsertsEscapesAndBuffers) {
    char buf[128];
    DWORD n = FromString(buf, sizeof buf, "%1 has %2!d! jobs%n100%% done%0 ignored", "Printer", 3);
    EXPECT_EQ(std::string(buf, n), "Printer has 3 jobs\r\n100% done");

    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS,
                       "keep %1 and %2!d!", 0, 0, buf, sizeof buf, nullptr);
    EXPECT_EQ(std::string(buf, n), "keep %1 and %2!d!");

    DWORD_PTR array[] = {reinterpret_cast<DWORD_PTR>("second"),
                         reinterpret_cast<DWORD_PTR>("first")};
    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%2 %1", 0, 0,
                       buf, sizeof buf, reinterpret_cast<va_list*>(array));
    EXPECT_EQ(std::string(buf, n), "first second");

    SetLastError(0);
    EXPECT_EQ(FromString(buf, 4, "too long"), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    LPSTR allocated = nullptr;
    n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                       ERROR_INVALID_PARAMETER, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::string(allocated, n), "The parameter is incorrect.\r\n");
    EXPECT_EQ(LocalFree(allocated), nullptr);
}

TEST(LocalMemory, BlocksKnowTheirSizeAndZeroOnRequest) {
    auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 64u);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0);
    EXPECT_EQ(GlobalLock(block), block);
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

}  // namespace
