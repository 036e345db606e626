// The test program's own resources, declared the way a program of the suite
// declares them.
#include <windows.h>

#include "win32/resource_script.h"

namespace {

// Declares static tables of strings, raw data and version information and hands them to one
// registrar object, whose construction during static initialization makes them the test program's
// resources. The entries are laid out so that the steps of the language search each have a name or
// string block that ends there, and the tests compare what they load with the literal texts and
// bytes below. The registrar is defined last because objects in one source file are initialized in
// the order of their definitions.
constexpr LANGID kEnUs = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr LANGID kDeDe = MAKELANGID(LANG_GERMAN, SUBLANG_DEFAULT);
// SUBLANG_NEUTRAL gives the bare primary language 0x0007, a different id from kDeDe's 0x0407. A
// request for 0x0807 or 0x0C07 matches neither exactly and ends here.
constexpr LANGID kDe = MAKELANGID(LANG_GERMAN, SUBLANG_NEUTRAL);
constexpr LANGID kFrFr = MAKELANGID(LANG_FRENCH, SUBLANG_DEFAULT);
constexpr LANGID kJa = MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT);
constexpr LANGID kKo = MAKELANGID(LANG_KOREAN, SUBLANG_DEFAULT);
constexpr LANGID kNeutral = MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL);

// The block of an id is id / 16 + 1: 15 is the last of block 1, 17 is in block 2, 33 in block 3.
// The language is chosen for a whole block, so giving German one more string in block 2 would also
// change what a German user gets for 17.
const plat::ResourceString kStrings[] = {
    // Block 1 (ids 0-15) in four languages; ids 2, 3 and 15 only in English.
    {kDeDe, 1, u"Bereit (DE)"},
    {kDe, 1, u"Bereit"},
    {kNeutral, 1, u"Ready (neutral)"},
    {kEnUs, 1, u"Ready"},
    {kEnUs, 2, u"Only English"},
    {kEnUs, 3, u""},
    {kEnUs, 15, u"Caf\u00e9 \u20ac"},
    // Block 2: English and French.
    {kEnUs, 17, u"Cancel"},
    {kFrFr, 17, u"Annuler"},
    // Block 3: Japanese only.
    {kJa, 33, u"\u6e96\u5099"},
};

// Each text names its own language, so the loaded bytes alone show which entry the search picked.
const char kGreetingDeDe[] = "de-DE";
const char kGreetingDe[] = "de";
const char kGreetingFrFr[] = "fr-FR";
const char kGreetingNeutral[] = "neutral";
const char kGreetingEnUs[] = "en-US";
const char kGreetingJa[] = "ja";
const char kGreetingKo[] = "ko";
// Zero bytes inside the data mean that only the declared size, not a terminator, tells where it
// ends.
const BYTE kDialog[] = {0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00};
const BYTE kIcon[] = {0x28, 0x00, 0x00, 0x00, 0x10};
const BYTE kGroupIcon[] = {0x00, 0x00, 0x01, 0x00, 0x01, 0x00};
const BYTE kBitmap[] = {0x28, 0x00, 0x00, 0x00, 0x02};
const char kFirmware[] = "FWIMAGE-1";
const BYTE kCustomNumbered[] = {1, 2, 3};

// Leaves out the literal's terminator: "de-DE" has sizeof 6 and is declared with 5 bytes. n must
// be at least 1, or the subtraction wraps.
constexpr DWORD Size(const char* text, size_t n) { return text ? static_cast<DWORD>(n - 1) : 0; }

// The languages of a name are deliberately out of numeric order, Korean 0x0412 before Japanese
// 0x0411 for instance, so a sorted enumeration or a "lowest language" result can't come from
// declaration order. NONEUTRAL has no neutral entry and ONLYASIAN no English one either, which
// lets the search run on to its later steps.
const plat::ResourceData kData[] = {
    {plat::RT_RCDATA_ID, u"GREETING", kDeDe, kGreetingDeDe,
     Size(kGreetingDeDe, sizeof kGreetingDeDe)},
    {plat::RT_RCDATA_ID, u"GREETING", kDe, kGreetingDe, Size(kGreetingDe, sizeof kGreetingDe)},
    {plat::RT_RCDATA_ID, u"GREETING", kFrFr, kGreetingFrFr,
     Size(kGreetingFrFr, sizeof kGreetingFrFr)},
    {plat::RT_RCDATA_ID, u"GREETING", kNeutral, kGreetingNeutral,
     Size(kGreetingNeutral, sizeof kGreetingNeutral)},
    {plat::RT_RCDATA_ID, u"GREETING", kEnUs, kGreetingEnUs,
     Size(kGreetingEnUs, sizeof kGreetingEnUs)},
    {plat::RT_RCDATA_ID, u"GREETING", kJa, kGreetingJa, Size(kGreetingJa, sizeof kGreetingJa)},
    {plat::RT_RCDATA_ID, u"NONEUTRAL", kEnUs, kGreetingEnUs,
     Size(kGreetingEnUs, sizeof kGreetingEnUs)},
    {plat::RT_RCDATA_ID, u"NONEUTRAL", kJa, kGreetingJa, Size(kGreetingJa, sizeof kGreetingJa)},
    {plat::RT_RCDATA_ID, u"ONLYASIAN", kKo, kGreetingKo, Size(kGreetingKo, sizeof kGreetingKo)},
    {plat::RT_RCDATA_ID, u"ONLYASIAN", kJa, kGreetingJa, Size(kGreetingJa, sizeof kGreetingJa)},
    {plat::RT_RCDATA_ID, 1, kNeutral, kGreetingNeutral,
     Size(kGreetingNeutral, sizeof kGreetingNeutral)},
    {plat::RT_DIALOG_ID, 100, kNeutral, kDialog, sizeof kDialog},
    {plat::RT_ICON_ID, 1, kNeutral, kIcon, sizeof kIcon},
    {plat::RT_GROUP_ICON_ID, 101, kNeutral, kGroupIcon, sizeof kGroupIcon},
    {plat::RT_BITMAP_ID, 200, kNeutral, kBitmap, sizeof kBitmap},
    {u"Firmware", u"Image", kNeutral, kFirmware, Size(kFirmware, sizeof kFirmware)},
    {300, 7, kNeutral, kCustomNumbered, sizeof kCustomNumbered},
};

const plat::ResourceVersionString kEnglishVersion[] = {
    {u"CompanyName", u"Test Works"},
    {u"FileDescription", u"Resource tests"},
    {u"ProductVersion", u"5.6.0.7"},
};
// There is no CompanyName here; a query for it under the German key must fail and not borrow the
// English one.
const plat::ResourceVersionString kGermanVersion[] = {
    {u"FileDescription", u"Ressourcentests f\u00fcr \u20ac"},
    {u"ProductVersion", u"5.6.0.7"},
};
// Language and code page together form the key of a table in hexadecimal: 0x0409 with 1200
// (0x04B0) is "040904b0", 0x0407 with 1252 (0x04E4) is "040704e4".
const plat::ResourceVersionTable kVersionTables[] = {
    {kEnUs, 1200, kEnglishVersion},
    {kDeDe, 1252, kGermanVersion},
};
// The first four numbers are the file version and the next four the product version.
const plat::ResourceVersion kVersion = {{1, 2, 3, 4},     {5, 6, 0, 7}, VS_FF_PRERELEASE,
                                        VOS_NT_WINDOWS32, VFT_APP,      VFT2_UNKNOWN,
                                        kVersionTables};

// Resource types 6 and 16, which the enumeration test expects, come from kStrings and kVersion;
// kData has no entry for them.
plat::ResourceRegistrar registrar({kData, kStrings, &kVersion});

}  // namespace
