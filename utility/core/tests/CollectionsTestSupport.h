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

using Bytes = std::vector<std::uint8_t>;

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

// What a storing archive writes through serialize(ar).
template <typename Serialize>
Bytes StoredBytes(Serialize serialize) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        serialize(ar);
        ar.Close();
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Runs load(ar) over a loading archive of the bytes; the framework exception it
// raised (its cause for an archive exception, -1 for another kind), or 0 when
// none.
template <typename Load>
int LoadBytes(const Bytes& bytes, Load load) {
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        load(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause == 0 ? -1 : cause;
    } catch (CException* e) {
        e->Delete();
        return -1;
    }
    return 0;
}

// Little-endian 32-bit integer, as the archive forms store counts.
inline void PutInt(Bytes& bytes, std::int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An 8-bit string of the archive form: the count, then the bytes.
inline void PutString(Bytes& bytes, const std::string& text) {
    PutInt(bytes, static_cast<std::int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}
