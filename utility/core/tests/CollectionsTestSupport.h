// Helpers shared by the collection tests: raw files of the machine, archives over
// memory, and the suite names of each text width.
#pragma once

#include <afx.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ArchiveBytes.h"

// Both text widths are built from each test source; the suite names carry the
// width so that the two programs' results stay apart in CTest.
#ifdef UNICODE
#define WIDTH_SUITE(name) name##Wide
#else
#define WIDTH_SUITE(name) name##Narrow
#endif

// Arguments expand before gtest pastes them into names.
#define WIDTH_INSTANTIATE(prefix, suite, generator) \
    INSTANTIATE_TEST_SUITE_P(prefix, suite, generator)

// Texts of either width, compared and shown as ASCII (other units as \x{...}).
inline std::string Shown(const CString& text) {
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        unsigned unit = static_cast<unsigned>(text[i]);
        if (sizeof(TCHAR) == 1) unit &= 0xFF;
        if (unit >= 0x20 && unit < 0x7F) {
            out += static_cast<char>(unit);
        } else {
            char escaped[16];
            snprintf(escaped, sizeof escaped, "\\x{%X}", unit);
            out += escaped;
        }
    }
    return out;
}
#define EXPECT_TEXT(actual, expected) EXPECT_EQ(Shown(CString(actual)), Shown(CString(expected)))
#define ASSERT_TEXT(actual, expected) ASSERT_EQ(Shown(CString(actual)), Shown(CString(expected)))

// The file's bytes as they are.
inline void WriteBytes(LPCTSTR path, const Bytes& bytes) {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    if (!bytes.empty()) file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
}

inline Bytes ReadBytes(LPCTSTR path) {
    CFile file;
    if (!file.Open(path, CFile::modeRead)) return {};
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}
