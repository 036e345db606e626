// Helpers of the file and folder tests: Windows paths of the test's machine root
// seen from the host, and the host files behind them.
#pragma once

#include <afx.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "Utility.h"
#include "machine/Root.h"

using HostBytes = std::vector<unsigned char>;

inline std::string Show(LPCTSTR text) {
    return text ? std::string(CStringA(text).GetString()) : "null";
}

// The host path of a Windows path below C:\ in the machine root.
inline std::filesystem::path HostPath(const CString& windowsPath) {
    std::string path(CStringA(windowsPath).GetString());
    EXPECT_EQ(path.substr(0, 3), "C:\\") << path;
    std::string relative = path.substr(3);
    for (char& ch : relative)
        if (ch == '\\') ch = '/';
    return std::filesystem::path(plat::RootPath()) / "c" / relative;
}

inline HostBytes ReadHostFile(const CString& windowsPath) {
    std::ifstream in(HostPath(windowsPath), std::ios::binary);
    return HostBytes(std::istreambuf_iterator<char>(in), {});
}

inline void WriteHostFile(const CString& windowsPath, const HostBytes& bytes) {
    std::filesystem::create_directories(HostPath(windowsPath).parent_path());
    std::ofstream out(HostPath(windowsPath), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline HostBytes TextBytes(const std::string& text) { return HostBytes(text.begin(), text.end()); }

// Each test starts with the program's folder empty, as on a fresh machine: the
// folder helpers make their folders and look for the product's file below it, and
// the other tests of the program leave theirs there.
class EmptyProgramFolder : public testing::Test {
protected:
    void SetUp() override {
        std::error_code error;
        for (const auto& entry :
             std::filesystem::directory_iterator(HostPath(CUtility::GetModulePath()), error))
            std::filesystem::remove_all(entry.path(), error);
    }
};
