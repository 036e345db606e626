// What the parameter pages accept before the record is touched: blank texts, the
// SSID's 32 bytes, the NetBIOS names' 15, and the WEP key forms the printer takes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ParameterRules.h"

namespace {

// Checks the text rules on their own, then the routines that write accepted text into the printer
// record. A refusal is either null or the name of a string resource, and this helper turns null
// into "accepted" so that every table row can compare plain strings. The SSID and NetBIOS tests
// also store values one after another in a single record, so each store has to cope with what the
// previous one left behind.
std::string Refusal(LPCSTR key) { return key ? key : "accepted"; }

// Blankness is judged before length: 33 spaces are reported as empty, not as too long. Leading
// spaces in a text that isn't blank are allowed and count towards the 32 bytes.
TEST(ParameterRulesTest, SsidsAreRefusedWhenBlankOrOverTheFieldsBytes) {
    const struct {
        std::string ssid;
        const char* refusal;
    } cases[] = {
        {"", "IDS_EMPTY_SSID"},
        {"   ", "IDS_EMPTY_SSID"},
        {" \t ", "IDS_EMPTY_SSID"},
        {"  Home", "accepted"},
        {"Home net", "accepted"},
        {std::string(32, 'a'), "accepted"},
        {std::string(32, '\xE9'), "accepted"},  // 32 bytes of 8-bit text
        {std::string(33, 'a'), "IDS_SSID_TOO_LONG"},
        {std::string(33, ' '), "IDS_EMPTY_SSID"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(SsidRefusal(c.ssid.c_str())), c.refusal) << "\"" << c.ssid << "\"";
}

TEST(ParameterRulesTest, AStoredSsidFillsItsFieldZeroPadded) {
    GlxParam record{};
    // Filling the field with 'x' first makes any byte the store fails to write show up in the
    // comparison. The channel stands guard for the rest of the record.
    std::memset(record.wifiSSID, 'x', kGlxSsidSize);
    record.channel = 6;
    const std::string full(32, 'F');
    ASSERT_TRUE(StoreSsid(record, full.c_str()));
    EXPECT_EQ(std::string(record.wifiSSID, kGlxSsidSize), full);  // no terminator
    EXPECT_EQ(record.channel, 6);

    // Six characters now replace 32, so the other 26 bytes must become zero; an 'F' left from the
    // previous name would become part of the SSID.
    ASSERT_TRUE(StoreSsid(record, "  lead"));
    EXPECT_EQ(std::string(record.wifiSSID, kGlxSsidSize), "  lead" + std::string(26, '\0'));

    // A refused text must leave the field as it was, not store its first 32 bytes.
    EXPECT_FALSE(StoreSsid(record, std::string(33, 'L').c_str()));
    EXPECT_EQ(std::string(record.wifiSSID, kGlxSsidSize), "  lead" + std::string(26, '\0'));
}

// Length picks the candidate form, and at 10 or 26 every character must also be a hex digit. At 5
// or 13 any character counts, so "ab%d " with its trailing space is a full key. An invalid form
// has size 0.
TEST(ParameterRulesTest, WepKeysAreFiveOrThirteenCharactersOrTenOrTwentySixHexDigits) {
    const struct {
        std::string key;
        WepKeyForm form;
        BYTE size;
    } cases[] = {
        {"", WepKeyForm::Invalid, 0},
        {"abcd", WepKeyForm::Invalid, 0},
        {"ab%d ", WepKeyForm::Ascii64, GLX_WEP_64},
        {"abcdef", WepKeyForm::Invalid, 0},
        {"0123456789", WepKeyForm::Hex64, GLX_WEP_64},
        {"ABCDEFabcd", WepKeyForm::Hex64, GLX_WEP_64},
        {"012345678g", WepKeyForm::Invalid, 0},
        {"0123 56789", WepKeyForm::Invalid, 0},
        {std::string(12, 'k'), WepKeyForm::Invalid, 0},
        {std::string(13, 'k'), WepKeyForm::Ascii128, GLX_WEP_128},
        {std::string(26, 'a'), WepKeyForm::Hex128, GLX_WEP_128},
        {std::string(25, 'a') + "x", WepKeyForm::Invalid, 0},
        {std::string(27, 'a'), WepKeyForm::Invalid, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyWepKey(c.key.c_str()), c.form) << "\"" << c.key << "\"";
        EXPECT_EQ(WepKeySizeOf(ClassifyWepKey(c.key.c_str())), c.size) << "\"" << c.key << "\"";
    }
}

TEST(ParameterRulesTest, WepKeyRefusalsAskForAKeyOnlyWhereThePageDoes) {
    const struct {
        const char* key;
        // When set, a blank text is reported as empty before its form is looked at. When clear,
        // only the form counts: five spaces pass as a five-character key, while "" still fails
        // because no form has length 0.
        bool blankRefused;
        const char* refusal;
    } cases[] = {
        {"", true, "IDS_EMPTY_KEY"},
        {"     ", true, "IDS_EMPTY_KEY"},
        {"", false, "IDS_INVALID_KEY"},
        {"     ", false, "accepted"},
        {"abc", true, "IDS_INVALID_KEY"},
        {"abcde", true, "accepted"},
        {"zzzzzzzzzz", false, "IDS_INVALID_KEY"},
        {"00112233ff", false, "accepted"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(WepKeyRefusal(c.key, c.blankRefused)), c.refusal)
            << "\"" << c.key << "\" " << c.blankRefused;
}

TEST(ParameterRulesTest, NetbiosNamesLeaveRoomForTheTerminator) {
    const struct {
        std::string name;
        // Unlike a WEP key, an empty name is accepted when blanks are allowed. The length limit
        // holds either way.
        bool blankRefused;
        const char* refusal;
    } cases[] = {
        {"", true, "IDS_EMPTY_FIELD"},
        {"  ", true, "IDS_EMPTY_FIELD"},
        {"", false, "accepted"},
        {"PRN1", true, "accepted"},
        {std::string(15, 'N'), true, "accepted"},
        {std::string(16, 'N'), true, "IDS_NETBIOS_TOO_LONG"},
        {std::string(16, 'N'), false, "IDS_NETBIOS_TOO_LONG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Refusal(NetbiosNameRefusal(c.name.c_str(), c.blankRefused)), c.refusal)
            << "\"" << c.name << "\" " << c.blankRefused;

    GlxParam record{};
    std::memcpy(record.netbiosName2, "OLDNAME", 7);
    EXPECT_FALSE(StoreNetbiosName(record.netbiosName2, std::string(16, 'N').c_str()));
    EXPECT_STREQ(record.netbiosName2, "OLDNAME");
    ASSERT_TRUE(StoreNetbiosName(record.netbiosName2, std::string(15, 'N').c_str()));
    // Fifteen characters plus the terminator fill the 16 bytes exactly. Comparing the whole field,
    // not just the C string, also proves below that "P" wipes the fourteen old characters after
    // it.
    EXPECT_EQ(std::string(record.netbiosName2, kGlxNetbiosSize), std::string(15, 'N') + '\0');
    ASSERT_TRUE(StoreNetbiosName(record.netbiosName2, "P"));
    EXPECT_EQ(std::string(record.netbiosName2, kGlxNetbiosSize), "P" + std::string(15, '\0'));
}

}  // namespace
