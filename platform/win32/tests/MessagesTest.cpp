/*
 * Checks the texts FormatMessageA and FormatMessageW produce, from system codes and from templates
 * with inserts, and then the basic behaviour of global and local memory blocks. Texts are mostly
 * compared as a string built from the buffer and the returned count, so a wrong length fails as
 * well as a wrong character. FromString supplies the va_list that templates with inserts need; the
 * other forms call the function directly. Where a failure's error code is tested, the last error
 * is cleared first.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// FormatMessageA takes a pointer to a va_list, so a variadic wrapper has to build one. The result
// is the length without the terminator, or 0 on failure with the reason in GetLastError.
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
    // The width mask turns the text's closing line break into a blank, hence the trailing space
    // expected below. The size is 256 characters, not the array's bytes.
    n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_MAX_WIDTH_MASK, nullptr,
                       ERROR_ACCESS_DENIED, 0, wide, 256, nullptr);
    EXPECT_EQ(std::u16string(wide, n), u"Access is denied. ");

    // Cleared so that an error left by an earlier call can't satisfy the check; 0x12345 is a code
    // without a text.
    SetLastError(0);
    EXPECT_EQ(
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0x12345, 0, buf, sizeof buf, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MR_MID_NOT_FOUND));
}

// The codes the registry, the spooler, the ports and the job runner answer, which the
// tools and the suite's programs print: each has its text, in both widths.
TEST(MessageText, EveryCodeTheLayerReportsHasItsText) {
    // These few codes have their exact wording checked; the longer list below is checked for shape
    // only.
    struct Known {
        DWORD code;
        const char* text;
    };
    for (const Known& k : {
             Known{ERROR_REGISTRY_CORRUPT, "The configuration registry database is corrupt."},
             Known{ERROR_PORT_UNREACHABLE,
                   "No service is operating at the destination network endpoint on the remote "
                   "system."},
             Known{ERROR_PRINT_CANCELLED, "Your file waiting to be printed was deleted."},
             Known{ERROR_BAD_PATHNAME, "The specified path is invalid."},
         }) {
        char buf[512];
        DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, k.code, 0, buf, sizeof buf,
                                 nullptr);
        // The system text ends with a line break that the table leaves out, so it is added here.
        EXPECT_EQ(std::string(buf, n), std::string(k.text) + "\r\n") << k.code;
    }
    // A code added here needs a text that ends in a full stop and a line break, with the same
    // length in both widths.
    const DWORD codes[] = {
        // The registry.
        ERROR_REGISTRY_CORRUPT, ERROR_REGISTRY_IO_FAILED, ERROR_KEY_DELETED,
        ERROR_CHILD_MUST_BE_VOLATILE, ERROR_BAD_PATHNAME, ERROR_CANTOPEN, ERROR_CANTREAD,
        ERROR_CANTWRITE, ERROR_MORE_DATA, ERROR_NO_MORE_ITEMS, ERROR_OUTOFMEMORY, ERROR_DISK_FULL,
        // The spooler.
        ERROR_INVALID_LEVEL, ERROR_INVALID_PRINTER_NAME, ERROR_PRINTER_ALREADY_EXISTS,
        ERROR_UNKNOWN_PORT, ERROR_UNKNOWN_PRINTER_DRIVER, ERROR_UNKNOWN_PRINT_MONITOR,
        ERROR_INVALID_PRINT_MONITOR, ERROR_PRINT_MONITOR_ALREADY_INSTALLED,
        ERROR_PRINTER_DRIVER_ALREADY_INSTALLED, ERROR_PRINTER_DRIVER_IN_USE, ERROR_PRINTER_DELETED,
        ERROR_INVALID_PRINTER_STATE, ERROR_INVALID_PRINTER_COMMAND, ERROR_INVALID_DATATYPE,
        ERROR_INVALID_ENVIRONMENT, ERROR_SPL_NO_STARTDOC, ERROR_SPOOL_FILE_NOT_FOUND,
        ERROR_PRINTER_NOT_FOUND,
        // The ports and the job runner.
        ERROR_PRINT_CANCELLED, ERROR_PORT_UNREACHABLE, ERROR_NOT_READY, ERROR_TIMEOUT,
        ERROR_SEM_TIMEOUT, ERROR_BROKEN_PIPE, ERROR_WRITE_FAULT, ERROR_READ_FAULT,
        ERROR_GEN_FAILURE, ERROR_CANCELLED, ERROR_DEVICE_NOT_CONNECTED, ERROR_IO_DEVICE,
        ERROR_INVALID_USER_BUFFER,
        // Files and folders of the root.
        ERROR_CANNOT_MAKE, ERROR_FILENAME_EXCED_RANGE, ERROR_DIRECTORY, ERROR_INVALID_NAME,
        ERROR_WRITE_PROTECT, ERROR_LOCK_VIOLATION, ERROR_OPEN_FAILED};
    for (DWORD code : codes) {
        char narrow[512];
        DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, narrow,
                                 sizeof narrow, nullptr);
        std::string text(narrow, n);
        // This must come before the substr: with fewer than 3 characters, size() - 3 would wrap
        // around and substr would throw. It also rejects a text that is nothing but ".\r\n".
        ASSERT_GT(text.size(), 3u) << code;
        EXPECT_EQ(text.substr(text.size() - 3), ".\r\n") << code;
        WCHAR wide[512];
        // Only the length is compared; a code without a wide text would return 0 and fail.
        EXPECT_EQ(FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM, nullptr, code, 0, wide, 512, nullptr),
                  n)
            << code;
    }
}

TEST(MessageText, InsertsEscapesAndBuffers) {
    char buf[128];
    // %1 without a format is a string, and !d! gives a printf format for %2. %n becomes a line
    // break, %% a percent sign, and %0 ends the message at once, so " ignored" is dropped.
    DWORD n = FromString(buf, sizeof buf, "%1 has %2!d! jobs%n100%% done%0 ignored", "Printer", 3);
    EXPECT_EQ(std::string(buf, n), "Printer has 3 jobs\r\n100% done");

    // With inserts ignored the sequences stay as written, and no arguments need to be passed.
    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_IGNORE_INSERTS,
                       "keep %1 and %2!d!", 0, 0, buf, sizeof buf, nullptr);
    EXPECT_EQ(std::string(buf, n), "keep %1 and %2!d!");

    // With the array flag the last parameter is a plain array of pointer-sized values, cast only
    // to fit the signature. Inserts count from 1, so %2 reads array[1], "first".
    DWORD_PTR array[] = {reinterpret_cast<DWORD_PTR>("second"),
                         reinterpret_cast<DWORD_PTR>("first")};
    n = FormatMessageA(FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY, "%2 %1", 0, 0,
                       buf, sizeof buf, reinterpret_cast<va_list*>(array));
    EXPECT_EQ(std::string(buf, n), "first second");

    SetLastError(0);
    // Eight characters and a terminator don't fit in 4, and the call fails with 0 instead of
    // returning a shortened text.
    EXPECT_EQ(FromString(buf, 4, "too long"), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));

    // With the allocate flag the buffer parameter is really the address of this pointer, hence the
    // cast, and the size is only a minimum. The caller owns the block and must release it with
    // LocalFree.
    LPSTR allocated = nullptr;
    n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER, nullptr,
                       ERROR_INVALID_PARAMETER, 0, reinterpret_cast<LPSTR>(&allocated), 0, nullptr);
    ASSERT_NE(allocated, nullptr);
    EXPECT_EQ(std::string(allocated, n), "The parameter is incorrect.\r\n");
    EXPECT_EQ(LocalFree(allocated), nullptr);
}

TEST(LocalMemory, BlocksKnowTheirSizeAndZeroOnRequest) {
    // GPTR asks for fixed, zeroed memory. A fixed block's handle is its address, so it can be read
    // directly and GlobalLock returns the same pointer.
    auto* block = static_cast<BYTE*>(GlobalAlloc(GPTR, 64));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GlobalSize(block), 64u);
    for (int i = 0; i < 64; ++i) ASSERT_EQ(block[i], 0);
    EXPECT_EQ(GlobalLock(block), block);
    // The free functions return null on success and the handle on failure; freeing null also
    // counts as success.
    EXPECT_EQ(GlobalFree(block), nullptr);
    EXPECT_EQ(LocalFree(nullptr), nullptr);
}

}  // namespace
