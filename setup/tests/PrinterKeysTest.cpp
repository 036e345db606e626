// The record's keys as the pages enter and read them, and its codes as texts from
// the class's string table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "PrinterParameter.h"
#include "WizmoraTestSupport.h"
#include "machine/Adapters.h"
#include "TextPatterns.h"
#include "machine/Prompts.h"

namespace {

// Exercises the printer record through its model class: storing and reading WEP keys, turning
// codes into English and French texts, and falling back when the string table file is gone. The
// last test covers the log instead. The key tests write through the model's setters, then look at
// the raw record bytes as well as the getters, so an error in one can't hide behind the other. The
// string table and the log are files shared by the whole program, so tests that depend on their
// state install or delete them first.
std::vector<BYTE> Bytes(const BYTE* from, size_t size) { return {from, from + size}; }

// Takes two digits a byte, so "0a1b" gives 0x0A, 0x1B. An odd last digit is dropped and an empty
// text gives an empty vector, which the key table reads as "unchanged".
std::vector<BYTE> Hex(const std::string& digits) {
    std::vector<BYTE> out;
    for (size_t i = 0; i + 1 < digits.size(); i += 2)
        out.push_back(static_cast<BYTE>(std::stoi(digits.substr(i, 2), nullptr, 16)));
    return out;
}

class PrinterKeysTest : public testing::Test {
protected:
    // A model constructed with no adapters present raises a prompt, as the test without a table
    // shows. One Wi-Fi adapter keeps that out of the other tests.
    void SetUp() override {
        plat::net::Adapter wifi;
        wifi.name = "{0C0FFEE0-0000-4000-8000-000000000002}";
        wifi.description = "Wireless LAN Card";
        wifi.wifi = true;
        ASSERT_TRUE(plat::net::SetAdapters({wifi}));
    }
    void TearDown() override { plat::net::SetAdapters({}); }
};

// Keys come only from the text's own characters: ASCII keys take the first 5 (13)
// characters of a long enough text, hex keys exactly two digits a byte; anything
// else leaves the entry as it was.
TEST_F(PrinterKeysTest, KeysAreStoredOnlyFromWholeTexts) {
    const std::vector<BYTE> kOld64 = {'o', 'l', 'd', 'k', 'y'};
    const std::vector<BYTE> kOld128(13, 0x11);
    struct Case {
        const char* what;
        bool wide;  // a 128-bit entry
        int index;
        const char* text;
        int format;             // 0: by the text's length (SetSecKey)
        // A cleared key is therefore written as five zero bytes, never as an empty vector. Rows
        // left empty here stop before readBack is used, so their nullptr is never turned into a
        // string.
        std::vector<BYTE> key;  // empty: the entry is unchanged
        BYTE formatByte;
        const char* readBack;
    } cases[] = {
        {"64 ASCII", false, 1, "ab%de", GLX_KF_ASCII, {'a', 'b', '%', 'd', 'e'}, 1, "ab%de"},
        {"64 ASCII takes the first five",
         false,
         2,
         "abcdefg",
         GLX_KF_ASCII,
         {'a', 'b', 'c', 'd', 'e'},
         1,
         "abcde"},
        {"64 ASCII too short", false, 3, "abc", GLX_KF_ASCII, {}, 0, nullptr},
        {"64 hex", false, 4, "0A1b2C3d4E", GLX_KF_HEX, Hex("0a1b2c3d4e"), 2, "0a1b2c3d4e"},
        {"64 hex zero reads empty", false, 1, "0000000000", GLX_KF_HEX, Hex("0000000000"), 2, ""},
        {"64 hex empty clears", false, 2, "", GLX_KF_HEX, Hex("0000000000"), 2, ""},
        {"64 hex of nine digits", false, 3, "0a1b2c3d4", GLX_KF_HEX, {}, 0, nullptr},
        {"64 hex of eleven digits", false, 3, "0a1b2c3d4e5", GLX_KF_HEX, {}, 0, nullptr},
        {"64 hex with a non-digit", false, 3, "0a1b2c3d4g", GLX_KF_HEX, {}, 0, nullptr},
        {"64 key 0", false, 0, "abcde", GLX_KF_ASCII, {}, 0, nullptr},
        {"64 key 5", false, 5, "abcde", GLX_KF_ASCII, {}, 0, nullptr},
        {"128 ASCII", true, 1, "thirteen-char", GLX_KF_ASCII, Hex("746869727465656e2d63686172"), 1,
         "thirteen-char"},
        {"128 ASCII too short", true, 2, "twelve-chars", GLX_KF_ASCII, {}, 0, nullptr},
        {"128 hex", true, 3, "00112233445566778899AABBCC", GLX_KF_HEX,
         Hex("00112233445566778899aabbcc"), 2, "00112233445566778899aabbcc"},
        {"128 hex of 25 digits", true, 4, "00112233445566778899AABBC", GLX_KF_HEX, {}, 0, nullptr},
        {"by length 5", false, 1, "12345", 0, {'1', '2', '3', '4', '5'}, 1, "12345"},
        {"by length 10", false, 2, "ffeeddccbb", 0, Hex("ffeeddccbb"), 2, "ffeeddccbb"},
        {"by length 10, not hex", false, 2, "ffeeddccbz", 0, {}, 0, nullptr},
        {"by length 13", true, 3, "ABCDEFGHIJKLM", 0, Hex("4142434445464748494a4b4c4d"), 1,
         "ABCDEFGHIJKLM"},
        {"by length 26", true, 4, "0102030405060708090a0b0c0d", 0,
         Hex("0102030405060708090a0b0c0d"), 2, "0102030405060708090a0b0c0d"},
        {"by length 12", false, 1, "123456789012", 0, {}, 0, nullptr},
        {"by length 12 (128)", true, 1, "123456789012", 0, {}, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CPrinterParameter model;
        GlxParam& record = model.GetRecord();
        // Every entry starts with a known key and a format, so both a wrongly accepted text and a
        // write to a neighbouring entry change bytes that can be compared.
        for (int k = 0; k < 4; ++k) {
            std::memcpy(record.key64[k].key, kOld64.data(), 5);
            record.key64[k].format = 1;
            std::memcpy(record.key128[k].key, kOld128.data(), 13);
            record.key128[k].format = 2;
        }
        GlxParam before = record;
        if (c.format == 0)
            model.SetSecKey(c.index, c.text);
        else if (c.wide)
            model.Set128SecKey(c.index, c.text, c.format);
        else
            model.Set64SecKey(c.index, c.text, c.format);
        // The whole record is compared, so a refused text may not alter the format byte either,
        // nor an entry of the other key size.
        if (c.key.empty()) {
            EXPECT_EQ(std::memcmp(&record, &before, sizeof record), 0);
            continue;
        }
        if (c.wide) {
            // Key numbers run from 1 to 4 while the arrays start at 0, which is why 0 and 5 are
            // the refused indexes in the table.
            EXPECT_EQ(Bytes(record.key128[c.index - 1].key, 13), c.key);
            EXPECT_EQ(record.key128[c.index - 1].format, c.formatByte);
            EXPECT_EQ(std::string(model.Get128SecKey(c.index)), c.readBack);
            // GetSecKey takes no size, so the record's key size has to name the kind of entry just
            // written before it is called below.
            record.wepKeySize = GLX_WEP_128;
        } else {
            EXPECT_EQ(Bytes(record.key64[c.index - 1].key, 5), c.key);
            EXPECT_EQ(record.key64[c.index - 1].format, c.formatByte);
            EXPECT_EQ(std::string(model.Get64SecKey(c.index)), c.readBack);
            record.wepKeySize = GLX_WEP_64;
        }
        EXPECT_EQ(std::string(model.GetSecKey(c.index)), c.readBack);
        // Only the entry named changed.
        GlxParam other = record;
        // Undoes the two expected differences, the key size set by this test and the entry
        // written, so that whatever still differs is an unwanted change.
        other.wepKeySize = before.wepKeySize;
        if (c.wide)
            other.key128[c.index - 1] = before.key128[c.index - 1];
        else
            other.key64[c.index - 1] = before.key64[c.index - 1];
        EXPECT_EQ(std::memcmp(&other, &before, sizeof other), 0);
    }
}

// The codes as texts, from the shipped table in the model's language (8-bit text
// in the system's code page).
TEST_F(PrinterKeysTest, CodesAsTexts) {
    ASSERT_TRUE(wizmora_test::InstallStringTable("Wizmora.CPrinterParameter.StringTable"));
    CPrinterParameter english;
    CPrinterParameter french(llFrench);
    struct Case {
        const char* what;
        // The pointer's type picks the form that takes a code; the same names are also called
        // without arguments further down, for the record's own codes.
        CString (CPrinterParameter::*text)(int) const;
        int code;
        const char* english;
        // Accented letters are single bytes. Where an "e" follows \xE9 the literal is split,
        // because a hex escape takes in every hex digit after it and would swallow the letter.
        const char* french;
    } cases[] = {
        {"infrastructure", &CPrinterParameter::GetNetworkTypeText, 1, "Infrastructure",
         "Infrastructure"},
        {"ad hoc", &CPrinterParameter::GetNetworkTypeText, 2, "Ad hoc (computer to printer)",
         "Ad hoc (ordinateur \xE0 imprimante)"},
        {"network type 3", &CPrinterParameter::GetNetworkTypeText, 3, "", ""},
        {"no encryption", &CPrinterParameter::GetEncryptionText, 1, "None", "Aucun"},
        {"WEP", &CPrinterParameter::GetEncryptionText, 2, "WEP", "WEP"},
        {"encryption 0", &CPrinterParameter::GetEncryptionText, 0, "", ""},
        {"no authentication", &CPrinterParameter::GetAuthenticationText, 1, "None", "Aucune"},
        {"open", &CPrinterParameter::GetAuthenticationText, 2, "Open system", "Syst\xE8me ouvert"},
        {"shared", &CPrinterParameter::GetAuthenticationText, 3, "Shared key",
         "Cl\xE9 partag\xE9"
         "e"},
        {"both", &CPrinterParameter::GetAuthenticationText, 4, "Open system or shared key",
         "Syst\xE8me ouvert ou cl\xE9 partag\xE9"
         "e"},
        {"authentication 5", &CPrinterParameter::GetAuthenticationText, 5, "", ""},
    };
    for (const Case& c : cases) {
        // The inner parentheses are needed, since a call binds tighter than the .* operator.
        EXPECT_EQ(std::string((english.*c.text)(c.code)), c.english) << c.what;
        EXPECT_EQ(std::string((french.*c.text)(c.code)), c.french) << c.what;
    }
    // Line breaks written as "\n" in the table.
    EXPECT_NE(std::string(english.GetText("IDS_NO_EQUIPMENT")).find("switched off.\nSwitch"),
              std::string::npos);

    // The record's own codes: WEP whatever the key size, and the active key's format.
    struct RecordCase {
        const char* what;
        BYTE wepKeySize;
        BYTE activeKey;
        // With nullptr no setter is called, whereas "" goes through the hex setter and leaves a
        // key whose format text is empty.
        const char* key;  // set into the active entry of the size
        const char* encryption;
        const char* keyFormat;
    } records[] = {
        {"no encryption", GLX_WEP_NONE, 1, nullptr, "None", ""},
        {"64-bit ASCII", GLX_WEP_64, 2, "abcde", "WEP", "ASCII, 64 bits"},
        {"64-bit hex", GLX_WEP_64, 3, "0011223344", "WEP", "Hexadecimal, 64 bits"},
        {"128-bit ASCII", GLX_WEP_128, 4, "abcdefghijklm", "WEP", "ASCII, 128 bits"},
        {"128-bit hex", GLX_WEP_128, 1, "00112233445566778899aabbcc", "WEP",
         "Hexadecimal, 128 bits"},
        {"128-bit empty hex key", GLX_WEP_128, 1, "", "WEP", ""},
        {"active key 0", GLX_WEP_64, 0, nullptr, "WEP", ""},
        {"active key 5", GLX_WEP_64, 5, nullptr, "WEP", ""},
        {"unknown key size", 4, 1, nullptr, "None", ""},
    };
    for (const RecordCase& r : records) {
        CPrinterParameter model;
        GlxParam& record = model.GetRecord();
        // All four 64-bit entries hold a valid ASCII key, so a row expecting an empty format text
        // fails if an active key of 0 or 5 is mapped to a real entry, or if the 64-bit keys are
        // read for a 128-bit size.
        for (int k = 0; k < 4; ++k) {
            std::memcpy(record.key64[k].key, "fives", 5);
            record.key64[k].format = GLX_KF_ASCII;
        }
        record.wepKeySize = r.wepKeySize;
        record.activeKey = r.activeKey;
        // The first character chooses the format, 1 for ASCII and 2 for hex: "0011223344" is
        // stored as hex, "abcde" as ASCII. New rows must keep to this spelling; for 128 bits only
        // a leading 'a' means ASCII, so "" counts as hex.
        if (r.key && r.wepKeySize == GLX_WEP_64)
            model.Set64SecKey(r.activeKey, r.key, r.key[0] == '0' ? 2 : 1);
        if (r.key && r.wepKeySize == GLX_WEP_128)
            model.Set128SecKey(r.activeKey, r.key, r.key[0] == 'a' ? 1 : 2);
        EXPECT_EQ(std::string(model.GetEncryptionText()), r.encryption) << r.what;
        EXPECT_EQ(std::string(model.GetKeyFormatText()), r.keyFormat) << r.what;
    }
}

TEST_F(PrinterKeysTest, WithoutItsTableFileTextsAreWhatAnEmptyTableGives) {
    // Without the table another test of the program installed.
    ::DeleteFileA(CUtility::GetDataProductPath("Wizmora\\Wizmora.CPrinterParameter.StringTable"));
    CPrinterParameter model;
    EXPECT_EQ(std::string(model.GetNetworkTypeText(1)), "!No String Description!");
    // Clears earlier prompts, so the single one counted below comes from constructing a model with
    // no adapters. Its text shows the same placeholder as a failed lookup.
    plat::ResetPrompts();
    plat::net::SetAdapters({});
    CPrinterParameter bare;
    std::vector<plat::PromptRecord> prompts = plat::PromptRecords();
    // Must stop the test on failure, because the next line reads the first element.
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].text, u"!No String Description!");
}

// Log lines carry the time and the message exactly as formatted.
TEST_F(PrinterKeysTest, LogLinesAreStampedAndWrittenAsFormatted) {
    // The Wi-Fi library writes into the same log from the moment it is loaded.
    ::DeleteFileA(GetWizmoraLogPath());
    // The argument contains a percent sign of its own, which has to reach the log untouched and
    // not be formatted a second time; only the doubled one in the format collapses, giving "100%
    // done at 100%".
    Log("%s %d%%\n", "100% done at", 100);
    Log("second\n");
    EXPECT_TRUE(plat::testing::RegexMatch(
        wizmora_test::ReadLog(),
        "((Sunday|Monday|Tuesday|Wednesday|Thursday|Friday|Saturday), [A-Z][a-z]+ \\d{2}, "
        "\\d{4} \\((0\\d|1[0-2]):[0-5]\\d:[0-5]\\d (AM|PM)\\) -- "
        "(100% done at 100%|second)\n){2}"))
        << wizmora_test::ReadLog();
}

}  // namespace
