// The resource tables: lookups over the fixture tables of data/resources, their
// XML and archive forms, damaged archives, fonts and their descriptions, menu and
// window items and the per-system texts.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <afxwin.h>

#include "ArchiveBytes.h"
#include "CollectionsTestSupport.h"
#include "ColorTable.h"
#include "CompatibilityArray.h"
#include "FontTable.h"
#include "MenuTable.h"
#include "ResourceTable.h"
#include "WindowTable.h"
#include "machine/Root.h"

namespace {

// ToXMLString starts its result with this line, CRLF included, so the expected texts below are
// built on it.
const CString kDeclaration = _T("<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n");

class WIDTH_SUITE(ResourceTables) : public ::testing::Test {
protected:
    // The XML kernel is a setting of the class, not of a document, and one test switches it, so it
    // is set back before each test. Without overwrite_existing the copy would throw as soon as a
    // fixture file is already in the target folder.
    void SetUp() override {
        CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
        const std::filesystem::path target = std::filesystem::path(plat::RootPath()) / "c" / "Res";
        std::filesystem::create_directories(target);
        std::filesystem::copy(std::filesystem::path(CONFIG_TEST_DATA) / "resources", target,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    }
    static CString Path(LPCTSTR file) { return CString(_T("C:\\Res\\")) + file; }
};

// The bytes the object writes through a storing archive, for comparison with a stream put together
// by hand or for loading into another object.
Bytes Stored(CObject& object) {
    return StoredBytes([&](CArchive& ar) { object.Serialize(ar); });
}

// Loads the bytes into the object; false when the archive refused them.
bool Load(CCustomObject& object, const Bytes& bytes) {
    return LoadBytes(bytes, [&](CArchive& ar) { object.Serialize(ar); }) == 0;
}

// Together with Int and Str this spells out an archive field by field, so an expected or a damaged
// stream reads in the order in which it is stored.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
Bytes Int(std::int32_t v) {
    Bytes b;
    PutInt(b, v);
    return b;
}
Bytes Str(const std::string& s) {
    Bytes b;
    PutString(b, s);
    return b;
}

// Goes through the wide string because lfFaceName is wide in LOGFONTW, whatever character type
// CString has in this build.
CString Face(const LOGFONTW& font) { return CString(CStringW(font.lfFaceName)); }

}  // namespace

// The lookup has three steps: an item matching name and variant, else the first item of that name,
// else a fixed text. Both name and variant ignore case. So "BACKGROUND" with "blue" finds
// #000000FF, while "Green", which no item has, falls back to the first Background, #00FFFFFF.
TEST_F(WIDTH_SUITE(ResourceTables), ColourAndResourceLookupsTakeTheVariantThenTheName) {
    const struct {
        LPCTSTR name;
        LPCTSTR index;
        LPCTSTR color;
        LPCTSTR resource;
    } cases[] = {
        {_T("Background"), _T("Default"), _T("#00FFFFFF"), _T("!No String Description!")},
        {_T("BACKGROUND"), _T("blue"), _T("#000000FF"), _T("!No String Description!")},
        // A third variant: the first item of the name, whatever its variant.
        {_T("background"), _T("Green"), _T("#00FFFFFF"), _T("!No String Description!")},
        {_T("Title"), _T("Default"), _T("#00808080"), _T("!No String Description!")},
        {_T("!Untitled!"), _T("Default"), _T("#00010203"), _T("!No String Description!")},
        {_T("Logo"), _T("Blue"), _T("!No String Description!"), _T("logo_blue.bmp")},
        {_T("logo"), _T("Red"), _T("!No String Description!"), _T("logo.bmp")},
        {_T("Banner"), _T("Default"), _T("!No String Description!"), _T("#00808080")},
        {_T("Missing"), _T("Default"), _T("!No String Description!"),
         _T("!No String Description!")},
        {nullptr, _T("Default"), _T("!No String Description!"), _T("!No String Description!")},
    };
    // Every XML kernel reads the fixtures alike.
    for (auto kernel :
         {CXMLDocumentAbstract::XML_KERNEL_OWN, CXMLDocumentAbstract::XML_KERNEL_MSXML,
          CXMLDocumentAbstract::XML_KERNEL_BASE}) {
        SCOPED_TRACE(kernel);
        // Has to come before the loads, since the tables take no kernel of their own and read with
        // the one set for the class.
        CXMLDocumentAbstract::SetXMLKernel(kernel);

        CColorTable colors;
        ASSERT_TRUE(colors.LoadFromXMLFile(Path(_T("ColorTable.xml"))));
        CResourceTable resources;
        ASSERT_TRUE(resources.LoadFromXMLFile(Path(_T("ResourceTable.xml"))));
        // Items of another class are passed over; missing attributes take the defaults.
        ASSERT_EQ(colors.GetCount(), 5);
        ASSERT_EQ(resources.GetCount(), 3);

        for (const auto& c : cases) {
            // The null name is replaced for the trace only; the lookups below receive the null
            // itself and must answer with the fixed text.
            SCOPED_TRACE(Shown(c.name ? c.name : _T("(null)")) + "/" + Shown(c.index));
            EXPECT_EQ(Shown(colors.GetColor(c.name, c.index)), Shown(c.color));
            EXPECT_EQ(Shown(resources.GetResource(c.name, c.index)), Shown(c.resource));
            // Asks the same question through the second accessor, which has to agree with
            // GetResource in each case, the fallbacks included.
            EXPECT_EQ(Shown(resources.GetResourceGif(c.name, c.index)), Shown(c.resource));
        }
    }

    // The loop has left the last kernel of its list set, so these loads use that one.
    CColorTable colors;
    ASSERT_TRUE(colors.LoadFromXMLFile(Path(_T("ColorTable.xml"))));
    // Loads append: the entries loaded first keep winning.
    ASSERT_TRUE(colors.LoadFromXMLFile(Path(_T("ColorTable.xml"))));
    // Five items from each of the two loads: equal names are neither merged nor replaced.
    EXPECT_EQ(colors.GetCount(), 10);
    EXPECT_EQ(colors.GetColor(_T("Background"), _T("Default")), _T("#00FFFFFF"));
    colors.DeleteAll();
    EXPECT_EQ(colors.GetColor(_T("Background"), _T("Default")), _T("!No String Description!"));
}

// These values matter beyond construction, because a field nobody sets is written out with them:
// the archive test finds "#00000000" and "Key" again. The defaults differ by type: colour and
// resource items are named "Key", a font item "!Untitled!", and menu and window items have "Key"
// as their object name.
TEST_F(WIDTH_SUITE(ResourceTables), ItemsStartWithTheirConstructorValues) {
    CColorItem color;
    EXPECT_EQ(color.GetName(), _T("Key"));
    EXPECT_EQ(color.GetColor(), _T("#00000000"));
    EXPECT_EQ(color.GetIndex(), _T("Default"));
    CResourceItem resource;
    EXPECT_EQ(resource.GetName(), _T("Key"));
    EXPECT_EQ(resource.GetColor(), _T("#00000000"));
    CFontItem font;
    EXPECT_EQ(font.GetName(), _T("!Untitled!"));
    EXPECT_EQ(font.GetFontNameA(), _T("unnamed"));
    EXPECT_EQ(font.GetFontNameW(), _T("unnamed"));
    EXPECT_EQ(font.GetSize(), 10);
    EXPECT_EQ(font.GetWeight(), fwNormal);
    CMenuItem menu;
    CWindowItem window(_T("Setup"));
    EXPECT_EQ(menu.GetId(), _T("!Default!"));
    EXPECT_EQ(menu._GetObjectName(), _T("Key"));
    EXPECT_EQ(window.GetDialogName(), _T("Setup"));
    EXPECT_EQ(window._GetObjectName(), _T("Key"));
    // Goes through the common base class, so the two flags are checked alike on all five item
    // types.
    for (CCustomObject* item :
         std::vector<CCustomObject*>{&color, &resource, &font, &menu, &window}) {
        EXPECT_TRUE(item->_GetLocalizeEnable()) << Shown(item->_GetClassName());
        EXPECT_FALSE(item->_GetPackedXMLFormat()) << Shown(item->_GetClassName());
    }
}

TEST_F(WIDTH_SUITE(ResourceTables), XMLFormsNameEveryAttributeAndRoundTrip) {
    CColorTable colors;
    // The item is created on the heap and handed to the table; the test does not delete it after
    // Add.
    auto* color = new CColorItem();
    color->SetName(_T("Back"));
    color->SetColor(_T("#00FF00FF"));
    colors.Add(color);
    EXPECT_EQ(colors.ToXMLString(),
              kDeclaration +
                  _T("<Default Class='ColorTable'>\r\n")
                  _T("  <Default Class='ColorItem' Name='Back' Data='#00FF00FF' ")
                  _T("Index='Default'>\r\n  </Default>\r\n</Default>"));

    CFontTable fonts;
    ASSERT_TRUE(fonts.LoadFromXMLFile(Path(_T("FontTable.xml"))));
    // The pointer goes into the table's own list, so it is usable only as long as the table keeps
    // the item.
    CFontItem* title = fonts.GetFontItem(0);
    // One "Font" attribute saves as the two faces apart.
    EXPECT_EQ(title->ToXMLString(),
              kDeclaration +
                  _T("<Title Class='FontItem' Name='Title' FontA='Tahoma' ")
                  _T("FontW='Tahoma' Size='14' Italic='TRUE' Underline='TRUE' ")
                  _T("Strikeout='FALSE' Weight='Bold'>\r\n</Title>"));

    CMenuTable menus;
    ASSERT_TRUE(menus.LoadFromXMLFile(Path(_T("MenuTable.xml"))));
    CWindowTable windows;
    ASSERT_TRUE(windows.LoadFromXMLFile(Path(_T("WindowTable.xml"))));
    // Menu and window items are named by their class, whatever they were read as.
    EXPECT_EQ(menus.ToXMLString(),
              kDeclaration +
                  _T("<Default Class='MenuTable'>\r\n")
                  _T("  <MenuItem Class='MenuItem' Id='Main.menu'>\r\n  </MenuItem>\r\n")
                  _T("  <MenuItem Class='MenuItem' Id='!Default!'>\r\n  </MenuItem>\r\n")
                  _T("</Default>"));
    // Writing does not rename the object: it was saved under "MenuItem" above but still has the
    // name from its file in memory.
    EXPECT_EQ(menus.GetElement(0)->_GetObjectName(), _T("Main"));

    // What each table writes, it reads back as it was (menu and window items are
    // named by their class then, so only their XML forms agree).
    CColorTable colorsBack;
    CFontTable fontsBack;
    CMenuTable menusBack;
    CWindowTable windowsBack;
    const std::pair<CContainer*, CContainer*> pairs[] = {{&colors, &colorsBack},
                                                         {&fonts, &fontsBack},
                                                         {&menus, &menusBack},
                                                         {&windows, &windowsBack}};
    // The return value of the load is not looked at; the count and the second XML text show
    // whether it worked. Comparing the texts also covers the menu and window tables, which IsEqual
    // could not confirm since their items come back under other object names.
    for (const auto& [saved, loaded] : pairs) {
        loaded->LoadFromXMLString(saved->ToXMLString());
        EXPECT_EQ(loaded->GetCount(), saved->GetCount()) << Shown(saved->_GetClassName());
        EXPECT_EQ(Shown(loaded->ToXMLString()), Shown(saved->ToXMLString()));
    }
    EXPECT_TRUE(colorsBack.IsEqual(&colors));
    EXPECT_TRUE(fontsBack.IsEqual(&fonts));
}

// An object is stored as its class name, its object name and then its fields; a table puts the
// number of its items there, followed by the items in the same form. The order of fields is part
// of the format and is not that of the XML: a colour item stores colour, name, index, but its XML
// lists the name before the colour.
TEST_F(WIDTH_SUITE(ResourceTables), ArchiveFormsByteForByte) {
    CColorTable colors;
    auto* color = new CColorItem();
    color->SetName(_T("Back"));
    colors.Add(color);
    EXPECT_EQ(Stored(colors),
              Concat({Str("ColorTable"), Str("Default"), Int(1), Str("ColorItem"), Str("Default"),
                      Str("#00000000"), Str("Back"), Str("Default")}));

    CResourceItem resource;
    resource.SetColor(_T("logo.bmp"));
    EXPECT_EQ(Stored(resource), Concat({Str("ResourceItem"), Str("Default"), Str("logo.bmp"),
                                        Str("Key"), Str("Default")}));

    CFontItem font;
    font.SetName(_T("Title"));
    font.SetFontNameA(_T("Arial"));
    font.SetFontNameW(_T("Tahoma"));
    font.SetSize(-12);
    font.SetUnderline(true);
    font.SetWeight(fwBlack);
    // After the two faces come size, italic, underline, strikeout and weight, each as a 32-bit
    // number. The lone 1 is therefore the underline. The weight is stored as its place in the
    // enumeration, 14 for fwBlack, and not as the font weight 900, so reordering the enumeration
    // would change the meaning of saved archives.
    EXPECT_EQ(Stored(font), Concat({Str("FontItem"), Str("Default"), Str("Title"), Str("Arial"),
                                    Str("Tahoma"), Int(-12), Int(0), Int(1), Int(0), Int(14)}));

    CMenuItem menu(_T("Main.menu"));
    CWindowItem window(_T("MainDialog"));
    // The object name is still "Key" here: the text given to the constructor is the id, and it is
    // stored after that name.
    EXPECT_EQ(Stored(menu), Concat({Str("MenuItem"), Str("Key"), Str("Main.menu")}));
    EXPECT_EQ(Stored(window), Concat({Str("WindowItem"), Str("Key"), Str("MainDialog")}));

    // A compatibility entry adds nothing to an archive, not even its class name.
    CCompatibility entry;
    EXPECT_TRUE(Stored(entry).empty());

    // Each form loads back into an equal object.
    CColorTable colorsBack;
    ASSERT_TRUE(Load(colorsBack, Stored(colors)));
    EXPECT_TRUE(colorsBack.IsEqual(&colors));
    CFontItem fontBack;
    // The fields are picked so that a shift in the order would show: the second face, one flag
    // between two others, and the weight at the very end.
    ASSERT_TRUE(Load(fontBack, Stored(font)));
    EXPECT_EQ(fontBack.GetFontNameW(), _T("Tahoma"));
    EXPECT_EQ(fontBack.GetWeight(), fwBlack);
    EXPECT_TRUE(fontBack.GetUnderline());
}

TEST_F(WIDTH_SUITE(ResourceTables), DamagedArchivesFailTheirLoad) {
    CFontTable fonts;
    ASSERT_TRUE(fonts.LoadFromXMLFile(Path(_T("FontTable.xml"))));
    const Bytes form = Stored(fonts);
    // Tries each shorter beginning of a good archive, from no bytes at all up to one byte missing.
    // Wherever the cut falls, inside a number, a text or between two items, the load has to report
    // failure.
    for (size_t cut = 0; cut < form.size(); ++cut) {
        CFontTable loaded;
        EXPECT_FALSE(Load(loaded, Bytes(form.begin(), form.begin() + cut))) << cut;
        // Items read before the cut may stay in the table, so the count is only bounded and not
        // expected to be zero.
        EXPECT_LE(loaded.GetCount(), fonts.GetCount()) << cut;
    }

    // A count or a string length beyond the bytes that follow.
    const Bytes table = Concat({Str("ColorTable"), Str("Default")});
    // One complete item. With a count of 2 or more the first item can be read, and the load must
    // fail when it looks for the second.
    const Bytes item = Concat({Str("ColorItem"), Str("Default"), Str("#0"), Str("A"), Str("B")});
    for (std::int32_t count : {2, 1000, 0x7FFFFFFF}) {
        CColorTable loaded;
        EXPECT_FALSE(Load(loaded, Concat({table, Int(count), item}))) << count;
        // A huge count must not produce items for which there are no bytes; at most the single
        // real one may remain.
        EXPECT_LE(loaded.GetCount(), 1) << count;
    }
    for (std::int32_t length : {5, 0x7FFFFFFF}) {
        CColorTable loaded;
        // A string starts with its length, so this number stands where the colour's text should
        // begin. Only one byte follows, which is too few for a length of 5 as well as for the
        // largest one, and the unfinished item is not kept.
        Bytes damaged = Concat({table, Int(1), Str("ColorItem"), Str("Default"), Int(length)});
        damaged.push_back('#');
        EXPECT_FALSE(Load(loaded, damaged)) << length;
        EXPECT_EQ(loaded.GetCount(), 0) << length;
    }

    // A weight outside the fifteen reads as "Normal".
    const Bytes head = Concat({Str("FontItem"), Str("Default"), Str("F"), Str("A"), Str("W"),
                               Int(9), Int(0), Int(0), Int(0)});
    // Both edges of the range are here: 14 is the last valid weight and 15 the first invalid one.
    // The negative value shows that the lower bound is checked too.
    const struct {
        std::int32_t stored;
        TFontWeight read;
    } weights[] = {
        {0, fwDontCare}, {14, fwBlack}, {15, fwNormal}, {-1, fwNormal}, {0x7FFFFFFF, fwNormal}};
    for (const auto& w : weights) {
        CFontItem loaded;
        // Unlike a bad count or length, a bad weight does not fail the load; it is replaced while
        // reading.
        ASSERT_TRUE(Load(loaded, Concat({head, Int(w.stored)}))) << w.stored;
        EXPECT_EQ(loaded.GetWeight(), w.read) << w.stored;
        // The font description follows the corrected weight and not the stored number: 15 is read
        // as fwNormal and gives 400.
        EXPECT_EQ(loaded.ToLogFont().lfWeight,
                  static_cast<LONG>(CFontItem::FontWeightToDWord(w.read)))
            << w.stored;
    }
}

// The rows are in file order and show what a missing attribute turns into: the third is all
// defaults. "Title" and "title" stay two separate items, though a lookup by name treats them as
// equal.
TEST_F(WIDTH_SUITE(ResourceTables), FontItemsFromTheFixture) {
    CFontTable fonts;
    ASSERT_TRUE(fonts.LoadFromXMLFile(Path(_T("FontTable.xml"))));
    // Has to stop the test on a mismatch, because the loop below uses the table's count to index
    // the five expected rows.
    ASSERT_EQ(fonts.GetCount(), 5);
    const struct {
        LPCTSTR name, fontA, fontW;
        int size;
        bool italic, underline, strikeout;
        TFontWeight weight;
    } expected[] = {
        {_T("Title"), _T("Tahoma"), _T("Tahoma"), 14, true, true, false, fwBold},
        {_T("Body"), _T("Courier"), _T("Courier New"), -12, false, false, false, fwNormal},
        {_T("!Untitled!"), _T("unnamed"), _T("unnamed"), 10, false, false, false, fwNormal},
        {_T("Long"), _T("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"),
         _T("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn"), 10, false, false, false, fwSemiBold},
        {_T("title"), _T("Verdana"), _T("Verdana"), 10, false, false, false, fwNormal},
    };
    for (int i = 0; i < fonts.GetCount(); ++i) {
        const auto& e = expected[i];
        CFontItem* item = fonts.GetFontItem(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(item->GetName(), e.name);
        EXPECT_EQ(item->GetFontNameA(), e.fontA);
        EXPECT_EQ(item->GetFontNameW(), e.fontW);
        // The plain font name is the wide face: for "Body" it is "Courier New", not "Courier".
        EXPECT_EQ(item->GetFontName(), e.fontW);
        EXPECT_EQ(item->GetSize(), e.size);
        EXPECT_EQ(item->GetItalic(), e.italic);
        EXPECT_EQ(item->GetUnderline(), e.underline);
        EXPECT_EQ(item->GetStrikeout(), e.strikeout);
        EXPECT_EQ(item->GetWeight(), e.weight);
    }
}

// Needs no files, since the conversions are static functions. Several names share a weight, such
// as SemiBold and DemiBold with 600, yet each has its own enumerator. Name and enumerator
// therefore convert both ways without loss, while the number alone would not tell which of the two
// was meant.
TEST(WIDTH_SUITE(FontWeights), NamesAndWeightsAsATable) {
    const struct {
        TFontWeight value;
        LPCTSTR name;
        DWORD weight;
    } table[] = {
        {fwDontCare, _T("DontCare"), 0},
        {fwThin, _T("Thin"), 100},
        {fwExtraLight, _T("ExtraLight"), 200},
        {fwUltraLight, _T("UltraLight"), 200},
        {fwLight, _T("Light"), 300},
        {fwNormal, _T("Normal"), 400},
        {fwRegular, _T("Regular"), 400},
        {fwMedium, _T("Medium"), 500},
        {fwSemiBold, _T("SemiBold"), 600},
        {fwDemiBold, _T("DemiBold"), 600},
        {fwBold, _T("Bold"), 700},
        {fwExtraBold, _T("ExtraBold"), 800},
        {fwUltraBold, _T("UltraBold"), 800},
        {fwHeavy, _T("Heavy"), 900},
        {fwBlack, _T("Black"), 900},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(Shown(row.name));
        EXPECT_EQ(CFontItem::FontWeightToString(row.value), row.name);
        EXPECT_EQ(CFontItem::FontWeightToDWord(row.value), row.weight);
        EXPECT_EQ(CFontItem::StringToFontWeight(row.name), row.value);
        CString upper(row.name);
        upper.MakeUpper();
        EXPECT_EQ(CFontItem::StringToFontWeight(upper), row.value);
    }
    // Names must match as a whole apart from case: "Bold " with its trailing space is unknown,
    // because nothing is trimmed.
    for (LPCTSTR unknown : {_T("Fat"), _T(""), _T("Bold "), static_cast<LPCTSTR>(nullptr)})
        EXPECT_EQ(CFontItem::StringToFontWeight(unknown), fwNormal);
    // Values outside the table stand for "Normal".
    for (int outside : {-1, 15, 1000}) {
        // The cast makes values that the enumeration does not have, as a damaged source could.
        // Both functions must check the range before they use such a value; 15 is the first one
        // past the end.
        EXPECT_EQ(CFontItem::FontWeightToString(static_cast<TFontWeight>(outside)), _T("Normal"));
        EXPECT_EQ(CFontItem::FontWeightToDWord(static_cast<TFontWeight>(outside)), 400u);
    }
}

TEST_F(WIDTH_SUITE(ResourceTables), FontDescriptions) {
    CFontTable fonts;
    ASSERT_TRUE(fonts.LoadFromXMLFile(Path(_T("FontTable.xml"))));

    // The first item of a name wins, ignoring case.
    const LOGFONTW title = fonts.GetFontIndirect(_T("TITLE"));
    // The item's size becomes the height with its sign unchanged. Windows reads a positive height
    // as that of the character cell and a negative one as that of the characters.
    EXPECT_EQ(title.lfHeight, 14);
    EXPECT_EQ(title.lfWidth, 0);
    EXPECT_EQ(title.lfEscapement, 0);
    EXPECT_EQ(title.lfOrientation, 0);
    EXPECT_EQ(title.lfWeight, 700);
    EXPECT_EQ(title.lfItalic, 1);
    EXPECT_EQ(title.lfUnderline, 1);
    EXPECT_EQ(title.lfStrikeOut, 0);
    EXPECT_EQ(title.lfCharSet, DEFAULT_CHARSET);
    EXPECT_EQ(title.lfOutPrecision, 0);
    EXPECT_EQ(title.lfClipPrecision, 0);
    EXPECT_EQ(title.lfQuality, 0);
    EXPECT_EQ(title.lfPitchAndFamily, 0);
    EXPECT_EQ(Face(title), _T("Tahoma"));

    // A 40-character face keeps its first 31.
    const LOGFONTW longFace = fonts.GetFontIndirect(_T("Long"));
    // The face field has room for 32 characters including the terminating zero, so 31 remain: the
    // 26 capitals and "abcde".
    EXPECT_EQ(Face(longFace), _T("ABCDEFGHIJKLMNOPQRSTUVWXYZabcde"));
    EXPECT_EQ(longFace.lfWeight, 600);

    // The wide face is the one described.
    EXPECT_EQ(Face(fonts.GetFontIndirect(_T("Body"))), _T("Courier New"));

    // An unknown (or null) name: an italic Arial of height -10.
    for (LPCTSTR name : {_T("Unknown"), static_cast<LPCTSTR>(nullptr)}) {
        // The fallback is not a default font item: that would be size 10, upright and "unnamed".
        // The italic flag and the negative height tell the two apart.
        const LOGFONTW fallback = fonts.GetFontIndirect(name);
        EXPECT_EQ(fallback.lfHeight, -10);
        EXPECT_EQ(fallback.lfWeight, 400);
        EXPECT_EQ(fallback.lfItalic, 1);
        EXPECT_EQ(fallback.lfUnderline, 0);
        EXPECT_EQ(fallback.lfStrikeOut, 0);
        EXPECT_EQ(Face(fallback), _T("Arial"));
    }

    // The font made from the description belongs to the caller's object.
    CFont font;
    // GetFont creates the font inside the CFont passed in, whose destructor deletes it. Reading
    // the description back from the handle shows what Windows really made, not only what was asked
    // for.
    fonts.GetFont(_T("Title"), &font);
    ASSERT_NE(font.GetSafeHandle(), nullptr);
    LOGFONTW made{};
    ASSERT_NE(::GetObjectW(font.GetSafeHandle(), sizeof made, &made), 0);
    EXPECT_EQ(made.lfHeight, 14);
    EXPECT_EQ(made.lfWeight, 700);
    EXPECT_EQ(CString(CStringW(made.lfFaceName)), _T("Tahoma"));
    // There is no result to check: the call only has to return when it has no object to fill.
    fonts.GetFont(_T("Title"), nullptr);
}

// The id or dialog name is a different thing from the object name the item had in its file. An
// item without the attribute gets "!Default!", as the last entry of each table shows.
TEST_F(WIDTH_SUITE(ResourceTables), MenuAndWindowItems) {
    CMenuTable menus;
    ASSERT_TRUE(menus.LoadFromXMLFile(Path(_T("MenuTable.xml"))));
    CWindowTable windows;
    ASSERT_TRUE(windows.LoadFromXMLFile(Path(_T("WindowTable.xml"))));
    ASSERT_EQ(menus.GetCount(), 2);
    ASSERT_EQ(windows.GetCount(), 3);
    EXPECT_EQ(static_cast<CMenuItem*>(menus.GetElement(0))->GetId(), _T("Main.menu"));
    EXPECT_EQ(static_cast<CMenuItem*>(menus.GetElement(1))->GetId(), _T("!Default!"));
    const LPCTSTR dialogs[] = {_T("MainDialog"), _T("AboutDialog"), _T("!Default!")};
    for (int i = 0; i < windows.GetCount(); ++i)
        EXPECT_EQ(static_cast<CWindowItem*>(windows.GetElement(i))->GetDialogName(), dialogs[i]);
    // This lookup goes by the object name from the file, "About", while the dialog name of an item
    // is reached through GetDialogName.
    EXPECT_NE(windows.GetElement(_T("About")), nullptr);
}

TEST_F(WIDTH_SUITE(ResourceTables), CompatibilityTextsPerSystem) {
    CCompatibilityArray systems;
    EXPECT_EQ(systems._GetObjectName(), _T("CompatibilitySystem"));
    ASSERT_TRUE(systems.LoadFromXMLFile(Path(_T("Compatibility.xml"))));
    // Not load-adding: a second load replaces the entries.
    ASSERT_TRUE(systems.LoadFromXMLFile(Path(_T("Compatibility.xml"))));
    // Three after two loads, where a colour table would hold twice as many.
    ASSERT_EQ(systems.GetCount(), 3);

    // The index is the position in the file, and the name is matched ignoring case. An unknown
    // name gives -1 here and a null pointer from GetItem, so callers have to test for both. The
    // entry called "Unknown" is an ordinary one at position 2.
    EXPECT_EQ(systems.GetItemIndex(_T("driver")), 0);
    EXPECT_EQ(systems.GetItemIndex(_T("Help")), 1);
    EXPECT_EQ(systems.GetItemIndex(_T("Unknown")), 2);
    EXPECT_EQ(systems.GetItemIndex(_T("Missing")), -1);
    EXPECT_EQ(systems.GetItem(_T("Missing")), nullptr);
    CCompatibility* driver = systems.GetItem(_T("DRIVER"));
    ASSERT_NE(driver, nullptr);

    // Each known system has its own text. Vista and the value 9, for which the entry has none,
    // give an empty string and not the text for an unknown system.
    const struct {
        TOSVersion version;
        LPCTSTR text;
    } texts[] = {{WinUnknown, _T("driver-unknown")},
                 {Win32s, _T("driver-32s")},
                 {Win95, _T("driver-95")},
                 {Win98, _T("driver-98")},
                 {WinMe, _T("driver-me")},
                 {WinNT, _T("driver-nt4")},
                 {Win2000, _T("driver-2000")},
                 {WinXP, _T("driver-xp")},
                 {WinVista, _T("")},
                 {static_cast<TOSVersion>(9), _T("")}};
    for (const auto& t : texts) EXPECT_EQ(driver->GetString(t.version), t.text) << t.version;
    // A system the entry leaves out gives an empty text too, with no fallback to another version.
    EXPECT_EQ(systems.GetItem(_T("help"))->GetString(Win98), _T(""));

    // The running system picks the text.
    const struct {
        const char* machine;
        LPCTSTR text;
    } running[] = {{"98", _T("driver-98")},
                   {"2000", _T("driver-2000")},
                   {"xpsp2", _T("driver-xp")},
                   {"vista", _T("")}};
    for (const auto& r : running) {
        // The version is changed after the entries were loaded and the same entry is asked again,
        // so the choice has to be made at each call and not kept from the load.
        ASSERT_TRUE(plat::SetSetting("version", r.machine));
        EXPECT_EQ(driver->GetAutoSelectString(), r.text) << r.machine;
    }

    // The entries are read-only: the array writes no child.
    EXPECT_EQ(systems.ToXMLString(), kDeclaration +
                                         _T("<CompatibilitySystem Class='CompatibilityArray'>\r\n")
                                         _T("</CompatibilitySystem>"));
}
