// Helpers of the application configuration tests: the fixtures of data/app
// copied below the test program's folder in the machine root, and a product
// identifier for the path searches.
#pragma once

#include <afx.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "CollectionsTestSupport.h"
#include "FilesTestSupport.h"
#include "Utility.h"

// The product whose own folder the fixtures fill beside "COM".
constexpr LPCTSTR kProduct = _T("P7");

inline std::filesystem::path AppFixture(const char* relative) {
    return std::filesystem::path(CONFIG_TEST_DATA) / "app" / relative;
}

// The fixture file copied to the Windows path; false when it is missing.
inline bool CopyFixture(const char* relative, const CString& windowsPath) {
    std::filesystem::create_directories(HostPath(windowsPath).parent_path());
    std::error_code error;
    std::filesystem::copy_file(AppFixture(relative), HostPath(windowsPath),
                               std::filesystem::copy_options::overwrite_existing, error);
    return !error;
}

// The fixtures' data folder below the program's folder, and "Product.id" naming
// kProduct.
inline void InstallDataFolder() {
    const CString module = CUtility::GetModulePath();
    std::filesystem::create_directories(HostPath(module + _T("Data")));
    std::filesystem::copy(AppFixture("Data"), HostPath(module + _T("Data")),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    WriteHostFile(module + _T("Cfg\\Product.id"),
                  TextBytes("[PRODUCT]\r\nNAME=" + Show(kProduct) + "\r\n"));
}

inline std::string FixtureText(const char* relative) {
    std::ifstream in(AppFixture(relative), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A file's text as the machine holds it, line ends included.
inline std::string HostText(const CString& windowsPath) {
    const HostBytes bytes = ReadHostFile(windowsPath);
    return std::string(bytes.begin(), bytes.end());
}
