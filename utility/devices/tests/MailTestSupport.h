// Helpers of the mail tests: a sped-up clock (every send waits a little for an
// early reply), the local host's name, and files written through the file API.
#pragma once

#include <afx.h>
#include <gtest/gtest.h>

#include <string>

#include "SMTPConnection.h"
#include "machine/Clock.h"

namespace mailtest {

class MailTest : public testing::Test {
protected:
    void SetUp() override { plat::SetClockSpeed(4); }
    void TearDown() override { plat::SetClockSpeed(1); }
};

inline std::string LocalHostName() {
    char name[100] = {};
    gethostname(name, sizeof name);
    return name;
}

inline void WriteFileBytes(LPCTSTR path, const std::string& bytes) {
    CFile file;
    ASSERT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.Close();
}

inline std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

}  // namespace mailtest
