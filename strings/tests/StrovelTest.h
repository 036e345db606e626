// Helpers shared by Strovel's tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include <windows.h>

#include "Strovel/Strovel.h"
#include "machine/Root.h"

namespace strovel_test {

using Strovel::CString;

// The code of the CString::CException that f throws, 0 when it throws none.
template <class F>
DWORD ThrownCode(F&& f) {
    try {
        f();
    } catch (CString::CException e) {
        return e.GetCode();
    }
    return 0;
}

inline std::u16string Wide(const Strovel::CStringW& s) { return std::u16string(s); }

inline std::string Bytes(const Strovel::CStringB& b) {
    return std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(b)), b.StrLen());
}

inline Strovel::CStringB MakeB(const std::string& bytes) {
    return Strovel::CStringB(reinterpret_cast<const BYTE*>(bytes.data()),
                             static_cast<DWORD>(bytes.size()));
}

// Tests in the double-byte ANSI code page 932.
class DoubleByte : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(plat::SetSetting("codepage", "932"));
        ASSERT_EQ(GetACP(), 932u);
    }
    void TearDown() override { plat::SetSetting("codepage", ""); }
};

}  // namespace strovel_test
