// CString::LoadString and resource-backed formatting from registered string tables.
#include <afx.h>
#include <gtest/gtest.h>

#include "Width.h"

#include "plat/StringResources.h"

namespace {

// Checks that string loading follows the current resource module and that a failed load is told
// apart from an empty string. The fixture registers a table under the instance handle before each
// test, then clears the resource handle and the tables, which are shared state that would
// otherwise carry over.
class WIDTH_SUITE(StringResources) : public testing::Test {
protected:
    void SetUp() override {
        plat::RegisterStringTable(AfxGetInstanceHandle(),
                                  {{101, u"Printer %s is ready"}, {102, u"Caf\u00e9"}, {103, u""}});
    }
    void TearDown() override {
        AfxSetResourceHandle(nullptr);
        plat::ResetStringTables();
    }
};

}  // namespace

TEST_F(WIDTH_SUITE(StringResources), LoadsFromTheResourceModule) {
    CString s(_T("unchanged"));
    EXPECT_FALSE(s.LoadString(999));
    EXPECT_EQ(s, _T("unchanged"));
    EXPECT_TRUE(s.LoadString(102));
    EXPECT_EQ(CStringW(s), u"Caf\u00e9");
    EXPECT_STREQ(CStringA(s).GetString(), "Caf\xe9");
    // An empty entry loads successfully, unlike the missing id 999.
    EXPECT_TRUE(s.LoadString(103));
    EXPECT_TRUE(s.IsEmpty());

    // The id travels in the pointer argument, and the constructor loads that string.
    CString byId(MAKEINTRESOURCE(102));
    EXPECT_EQ(byId, CString(u"Caf\u00e9"));

    CString formatted;
    formatted.Format(101, _T("P1"));
    EXPECT_EQ(formatted, _T("Printer P1 is ready"));
}

TEST_F(WIDTH_SUITE(StringResources), FollowsTheResourceHandle) {
    HINSTANCE other = reinterpret_cast<HINSTANCE>(static_cast<ULONG_PTR>(0x5000));
    plat::RegisterStringTable(other, {{102, u"other module"}});
    CString s;
    EXPECT_TRUE(s.LoadString(other, 102));
    EXPECT_EQ(s, _T("other module"));
    AfxSetResourceHandle(other);
    EXPECT_EQ(AfxGetResourceHandle(), other);
    // 101 exists only in the instance's table, so there is no falling back to it.
    EXPECT_FALSE(s.LoadString(101));
    EXPECT_TRUE(s.LoadString(102));
    EXPECT_EQ(s, _T("other module"));
    // Null makes lookups use the instance handle again.
    AfxSetResourceHandle(nullptr);
    EXPECT_TRUE(s.LoadString(101));
    plat::UnregisterStringTable(AfxGetInstanceHandle());
    EXPECT_FALSE(s.LoadString(101));
}
