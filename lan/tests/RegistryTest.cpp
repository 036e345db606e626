// Nettrove's settings against the emulated machine's registry: each test runs
// on a fresh machine root.
#include <gtest/gtest.h>

#include "Registry.h"
#include "Utility.h"

namespace {

// Checks how settings are read from two places in the registry: the search duration under a fixed
// key, and the mail ports under a key named after the product. A missing duration is thrown as an
// exception, while a missing port gives the caller's default. The tests go from an empty registry
// to written values, so the order of their steps matters.
const char kLanKey[] = "SOFTWARE\\KOVEL\\Corvane Suite\\Driver\\Trovix\\Lan";

void SetDword(LPCSTR path, LPCSTR name, DWORD value) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS, RegSetValueExA(key, name, 0, REG_DWORD,
                                            reinterpret_cast<const BYTE*>(&value), sizeof(value)));
    RegCloseKey(key);
}

// The size counts the terminating null, as REG_SZ data needs: "7" is stored as two bytes.
void SetText(LPCSTR path, LPCSTR name, LPCSTR text) {
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, path, 0, nullptr, 0, KEY_WRITE,
                                             nullptr, &key, nullptr));
    EXPECT_EQ(ERROR_SUCCESS,
              RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                             static_cast<DWORD>(strlen(text) + 1)));
    RegCloseKey(key);
}

// The product key as the utility library loaded in this process names it.
CString ProductKey() {
    return "SOFTWARE\\" +
           CUtility::GetProductName(GetModuleHandleA(CUtility::MultiCompilLibrary("Basewerk.dll")));
}

// Joins code and text as "code:text" so that one comparison covers both. A successful read gives
// "no exception", which matches none of the expected failures.
CString SearchFailure() {
    try {
        CRegistry::GetSearchDuration();
    } catch (const CRegistry::CExcept& e) {
        CString text;
        text.Format("%lu:%s", static_cast<unsigned long>(e.GetCode()),
                    static_cast<LPCSTR>(e.GetText()));
        return text;
    }
    return "no exception";
}

}  // namespace

TEST(NettroveRegistry, SearchDurationIsReadOrItsAbsenceThrownWithTheKeyOrValue) {
    EXPECT_EQ(CString("1:Unable to open Key '") + kLanKey + "'", SearchFailure());
    // Writing an unrelated value creates the key, so the failure moves from code 1 for the key to
    // code 2 for the value.
    SetText(kLanKey, "Other", "x");
    EXPECT_EQ(CString("2:Unable to query value 'SearchDuration'"), SearchFailure());
    // A value of the wrong type is treated like a missing one.
    SetText(kLanKey, "SearchDuration", "7");  // not a number
    EXPECT_EQ(CString("2:Unable to query value 'SearchDuration'"), SearchFailure());
    SetDword(kLanKey, "SearchDuration", 12);
    EXPECT_EQ(12u, CRegistry::GetSearchDuration());
}

TEST(NettroveRegistry, ExceptionTextsFollowTheirCodes) {
    struct Case {
        DWORD code;
        const char* text;
    };
    // The name appears only in the texts for codes 1 and 2.
    const Case cases[] = {{0, "Success"},
                          {1, "Unable to open Key 'N'"},
                          {2, "Unable to query value 'N'"},
                          {3, "UnknownError"}};
    for (const Case& c : cases)
        EXPECT_EQ(CString(c.text), CRegistry::CExcept(c.code, "N").GetText()) << c.code;
}

TEST(NettroveRegistry, MailPortsComeFromTheProductKeyOrTheCallersDefault) {
    EXPECT_EQ(26u, CRegistry::GetSMTPPort(26));
    EXPECT_EQ(25u, CRegistry::GetRemoteSMTPPort(25));
    const CString key = ProductKey();
    // The two ports are independent: with SMTPPort set to 2526, the remote port still gives the
    // default of 25.
    SetDword(key, "SMTPPort", 2526);
    EXPECT_EQ(2526u, CRegistry::GetSMTPPort(26));
    EXPECT_EQ(25u, CRegistry::GetRemoteSMTPPort(25));
    SetDword(key, "RemoteSMTPPort", 2525);
    EXPECT_EQ(2525u, CRegistry::GetRemoteSMTPPort(25));
}
