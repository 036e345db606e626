// Length-prefixed strings, variants and the COM support classes over them.
#include <comdef.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

namespace {

// The length is stored with a BSTR, so the zero in the middle does not end it: 3 units make 3 * 2
// = 6 bytes. The terminator is not counted, which is why s[3] may still be read.
TEST(Automation, BstrCarriesItsLengthAndZeros) {
    const OLECHAR text[] = {u'a', 0, u'b'};
    BSTR s = SysAllocStringLen(text, 3);
    ASSERT_NE(nullptr, s);
    EXPECT_EQ(3u, SysStringLen(s));
    EXPECT_EQ(6u, SysStringByteLen(s));
    EXPECT_EQ(0, s[3]);
    SysFreeString(s);
    EXPECT_EQ(0u, SysStringLen(nullptr));
    EXPECT_EQ(nullptr, SysAllocString(nullptr));
}

TEST(Automation, VariantConversions) {
    struct Case {
        _variant_t from;
        const char16_t* text;  // null: no conversion
    };
    // VARIANT_TRUE is -1, so true becomes "-1", not "1". An empty variant becomes an empty string.
    const Case cases[] = {
        {_variant_t(42L), u"42"}, {_variant_t(true), u"-1"}, {_variant_t(false), u"0"},
        {_variant_t(u"x"), u"x"}, {_variant_t(), u""},       {_variant_t(-7L), u"-7"},
    };
    for (const Case& c : cases) {
        _bstr_t text = c.from;
        EXPECT_EQ(std::u16string(c.text), std::u16string(static_cast<const OLECHAR*>(text)));
    }
    // VT_NULL differs from an empty variant: it has no string form, so the conversion throws.
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    EXPECT_THROW((void)static_cast<_bstr_t>(_variant_t(null)), _com_error);
    EXPECT_EQ(12L, static_cast<long>(_variant_t(u"12")));
    EXPECT_TRUE(static_cast<bool>(_variant_t(u"true")));
    EXPECT_THROW((void)static_cast<long>(_variant_t(u"x1")), _com_error);
}

TEST(Automation, BstrValueSemantics) {
    _bstr_t a("Gr\xFC\xDF");  // ANSI (Windows-1252)
    EXPECT_EQ(std::u16string(u"Gr\u00FC\u00DF"), std::u16string(static_cast<const OLECHAR*>(a)));
    EXPECT_STREQ("Gr\xFC\xDF", static_cast<const char*>(a));
    _bstr_t b = a;
    // The append gives b a text of its own, so a keeps its 4 characters.
    b += _bstr_t(u"!");
    EXPECT_EQ(4u, a.length());
    EXPECT_EQ(5u, b.length());
    EXPECT_TRUE(_bstr_t() == _bstr_t(u""));
    EXPECT_TRUE(!_bstr_t());
    // Detach hands the string over and leaves b empty. The false below makes owner adopt it
    // without a copy, and owner then frees it.
    BSTR raw = b.Detach();
    EXPECT_EQ(0u, b.length());
    _bstr_t owner(raw, false);
    EXPECT_EQ(5u, owner.length());
}

}  // namespace
