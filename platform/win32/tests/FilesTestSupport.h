// Small helpers shared by the files part's tests.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "plat/Paths.h"
#include "machine/Root.h"

namespace files_test {

// "<error N>", for results that are either a text or an error.
inline std::string ErrorText(DWORD error) {
    std::string out = "<error ";
    out += std::to_string(error);
    out += '>';
    return out;
}

// Writes `text` to a new (or replaced) file; false when anything fails.
inline bool WriteText(const std::u16string& path, std::string_view text) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    BOOL ok = WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &done, nullptr);
    CloseHandle(h);
    return ok && done == text.size();
}

// The whole file, or "<error N>".
inline std::string ReadText(const std::u16string& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return ErrorText(GetLastError());
    std::string out;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) out.append(buffer, got);
    CloseHandle(h);
    return out;
}

// A fresh folder "C:\<name>" for one test, which is also the current directory.
class Folder : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        // Numbered, so a repeated run starts in a fresh folder too.
        static int runs = 0;
        name += '_';
        name += std::to_string(++runs);
        dir_ = u"C:\\" + std::u16string(name.begin(), name.end());
        ASSERT_TRUE(CreateDirectoryW(dir_.c_str(), nullptr)) << GetLastError();
        ASSERT_TRUE(SetCurrentDirectoryW(dir_.c_str()));
    }
    void TearDown() override { plat::ResetPathState(); }

    // "C:\<folder>\<name>".
    std::u16string At(std::u16string_view name) const {
        return dir_ + u"\\" + std::u16string(name);
    }
    std::string HostAt(std::u16string_view name) const { return plat::WindowsToHostPath(At(name)); }

    std::u16string dir_;
};

}  // namespace files_test
