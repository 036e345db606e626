// The description items on their own: the name conversions as tables, the text
// item's typed access and its XML form (the only one the family writes), and the
// lists' lookups.
#include <gtest/gtest.h>

#include "LocalizeBitmap.h"
#include "LocalizeColor.h"
#include "LocalizeControl.h"
#include "LocalizeIcon.h"
#include "LocalizeParam.h"
#include "LocalizeString.h"
#include "LocalizeTestSupport.h"
#include "XMLDocumentAbstract.h"

namespace {

// The own kernel puts this line before whatever an item writes, so an item that writes nothing
// yields exactly this text and no more.
const CString kDeclaration = _T("<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n");

// The library's own kernel for one scope: the written form below is its own.
struct OwnKernel {
    // Member initialisers run before the constructor body, so this captures the earlier kernel
    // before the switch. Saved after it, the destructor would merely set the own kernel again.
    CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
    OwnKernel() { CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN); }
    // Runs on every way out of the scope, including the early return of a failed ASSERT, so later
    // tests are not left on the wrong kernel.
    ~OwnKernel() { CXMLDocumentAbstract::SetXMLKernel(kept); }
};

}  // namespace

TEST(LocalizeConverters, NamesAndValues) {
    // Each position is the numeric value of the mode, 0 for None up to 10 for AlphaStretchMask, so
    // the order must follow the enumeration.
    const LPCTSTR bitmapNames[] = {_T("None"),
                                   _T("One"),
                                   _T("Tile"),
                                   _T("Stretch"),
                                   _T("Matrix"),
                                   _T("Mask"),
                                   _T("Alpha"),
                                   _T("StretchMask"),
                                   _T("AlphaMask"),
                                   _T("AlphaStretch"),
                                   _T("AlphaStretchMask")};
    for (int v = 0; v <= 10; ++v) {
        const auto mode = static_cast<TBmpDrawingMode>(v);
        EXPECT_EQ(CLocalizeBitmap::BmpDrawingModeToString(mode), CString(bitmapNames[v]));
        EXPECT_EQ(CLocalizeBitmap::StringToBmpDrawingMode(bitmapNames[v]), mode);
        // MakeUpper changes the string in place, hence the copy. The conversion back to a mode
        // ignores case.
        CString upper(bitmapNames[v]);
        upper.MakeUpper();
        EXPECT_EQ(CLocalizeBitmap::StringToBmpDrawingMode(upper), mode);
    }
    const LPCTSTR iconNames[] = {_T("AutoSelect"), _T("ManualSelect"), _T("Indexed")};
    for (int v = 0; v <= 2; ++v) {
        EXPECT_EQ(CLocalizeIcon::IconModeToString(static_cast<EIconMode>(v)),
                  CString(iconNames[v]));
        EXPECT_EQ(CLocalizeIcon::StringToIconMode(iconNames[v]), v);
    }
    const LPCTSTR paramNames[] = {_T("String"), _T("Integer"), _T("Boolean"), _T("File"),
                                  _T("Color")};
    // Parameter types start at 1, unlike the two enumerations above, so the names are shifted by
    // one: type 4 is found at index 3, "File".
    for (int v = 1; v <= 5; ++v) {
        const auto type = static_cast<CLocalizeParam::TParamType>(v);
        EXPECT_EQ(CLocalizeParam::ParamTypeToString(type), CString(paramNames[v - 1]));
        EXPECT_EQ(CLocalizeParam::StringToParamType(paramNames[v - 1]), type);
    }
    EXPECT_EQ(CLocalizeParam::StringToParamType(_T("fILE")), CLocalizeParam::ptFile);

    // Anything else converts to the first of each list.
    for (LPCTSTR other : {static_cast<LPCTSTR>(nullptr), _T(""), _T("Nothing"), _T("Stretch ")}) {
        // Null and empty text are accepted like any unknown name. "Stretch " with its trailing
        // blank is unknown as well, because the text is not trimmed before comparing.
        EXPECT_EQ(CLocalizeBitmap::StringToBmpDrawingMode(other), bdmNone);
        EXPECT_EQ(CLocalizeIcon::StringToIconMode(other), imAutoSelect);
        EXPECT_EQ(CLocalizeParam::StringToParamType(other), CLocalizeParam::ptString);
    }
    for (int other : {-1, 11, 1000}) {
        // 11 is the first value after the last bitmap mode and -1 lies below the first, so both
        // ends of the range are covered.
        EXPECT_EQ(CLocalizeBitmap::BmpDrawingModeToString(static_cast<TBmpDrawingMode>(other)),
                  CString(_T("None")));
        EXPECT_EQ(CLocalizeIcon::IconModeToString(static_cast<EIconMode>(other)),
                  CString(_T("AutoSelect")));
    }
    // 0 and 6 are the neighbours of the valid range 1 to 5.
    for (int other : {0, 6, -3})
        EXPECT_EQ(CLocalizeParam::ParamTypeToString(static_cast<CLocalizeParam::TParamType>(other)),
                  CString(_T("String")));
}

TEST(LocalizeConverters, BitmapFilesKnowEightModeNames) {
    const struct {
        LPCTSTR mode;
        TBmpDrawingMode loaded;
    } cases[] = {
        {_T("None"), bdmNone},
        {_T("one"), bdmOne},
        {_T("TILE"), bdmTile},
        {_T("Stretch"), bdmStretch},
        {_T("Matrix"), bdmMatrix},
        {_T("Mask"), bdmMask},
        {_T("Alpha"), bdmAlpha},
        {_T("StretchMask"), bdmStretchMask},
        {_T("AlphaMask"), bdmNone},
        {_T("AlphaStretch"), bdmNone},
        {_T("AlphaStretchMask"), bdmNone},
        {_T("Bogus"), bdmNone},
    };
    for (const auto& c : cases) {
        // A new bitmap for every row keeps the mode loaded by one row from passing as the result
        // of the next.
        CLocalizeBitmap bitmap(_T("Bitmap"));
        CString text;
        text.Format(_T("<B Class='Bitmap' Mode='%s'/>"), c.mode);
        bitmap.LoadFromXMLString(text);
        EXPECT_EQ(bitmap.GetMode(), c.loaded) << Narrow(c.mode);
    }
    // The converter does know this name, yet loading it from XML gives bdmNone. Reading a file
    // accepts fewer names than the conversion, so the two must not be taken as interchangeable.
    EXPECT_EQ(CLocalizeBitmap::StringToBmpDrawingMode(_T("AlphaMask")), bdmAlphaMask);
}

TEST(LocalizeText, TypedAccess) {
    CLocalizeString text(_T("Text"));
    const struct {
        LPCTSTR string;
        // Only the exact upper-case "TRUE" counts here, stricter than the XML flags of a sub-view,
        // which accept it in any case.
        bool asBool;
        // Text that is not a number reads as 0, so "TRUE" is true as a bool but 0 as an integer.
        int asInt;
    } cases[] = {
        {_T("TRUE"), true, 0},   {_T("true"), false, 0}, {_T("True"), false, 0},
        {_T("FALSE"), false, 0}, {_T("42"), false, 42},  {_T("-7"), false, -7},
        {_T(""), false, 0},
    };
    for (const auto& c : cases) {
        text.SetString(c.string);
        EXPECT_EQ(text.GetBool(), c.asBool) << Narrow(c.string);
        EXPECT_EQ(text.GetInt(), c.asInt) << Narrow(c.string);
    }
    text.SetBool(true);
    EXPECT_EQ(text.GetString(), CString(_T("TRUE")));
    text.SetBool(false);
    EXPECT_EQ(text.GetString(), CString(_T("FALSE")));
    text.SetInt(-12);
    EXPECT_EQ(text.GetString(), CString(_T("-12")));
    // 4294967294 is beyond the largest int, 2147483647, so getting it back shows that the full
    // unsigned range is kept.
    text.SetDWord(0xFFFFFFFEu);
    EXPECT_EQ(text.GetDWord(), 0xFFFFFFFEu);
    text.SetDWord(300);
    EXPECT_EQ(text.GetString(), CString(_T("300")));
}

TEST(LocalizeText, WritesItselfAndItsListBack) {
    // Must be a named variable: an unnamed temporary would be destroyed at the end of this
    // statement and restore the old kernel before anything is written.
    const OwnKernel kernel;
    CLocalizeStrings list(_T("Labels"));
    auto* first = new CLocalizeString(_T("Hello"));
    // The ampersand checks escaping in both directions: it is written as an entity and read back
    // as the single character.
    first->SetString(_T("Bonjour & co"));
    first->SetColor(_T("#00FF0000"));
    first->SetFont(_T("Title"));
    list.Add(first);
    list.Add(new CLocalizeString(_T("Empty")));
    // The layout is compared character by character: two blanks of indent, CR LF after each line
    // but the last, and attributes written even when empty. An untouched string already has
    // TextAlign Center.
    const CString body =
        _T("<Labels Class='Strings'>\r\n")
        _T("  <Hello Class='String' Data='Bonjour &amp; co' TextColor='#00FF0000' TextColorIn='' ")
        _T("TextColorOut='' TextAlign='Center' Font='Title'>\r\n  </Hello>\r\n")
        _T("  <Empty Class='String' Data='' TextColor='' TextColorIn='' TextColorOut='' ")
        _T("TextAlign='Center' Font=''>\r\n  </Empty>\r\n")
        _T("</Labels>");
    EXPECT_EQ(Narrow(list.ToXMLString()), Narrow(kDeclaration + body));

    CLocalizeStrings loaded(_T("Other"));
    // The text is passed without the XML declaration, which the load does not need.
    loaded.LoadFromXMLString(body);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.GetString(_T("Hello")), CString(_T("Bonjour & co")));
    EXPECT_EQ(loaded.GetLocalizeString(0)->GetColor(), CString(_T("#00FF0000")));
    EXPECT_EQ(loaded.GetLocalizeString(0)->GetFont(), CString(_T("Title")));
    EXPECT_EQ(loaded.GetString(1), CString());
    // ContainsString ignores case but the lookup by name does not, so a positive answer here does
    // not mean that the same spelling finds the item.
    EXPECT_TRUE(loaded.ContainsString(_T("hello")));
    EXPECT_EQ(loaded.GetLocalizeString(_T("hello")), nullptr);
    // A missing name and an index past the end both read as empty text, the same as the existing
    // item "Empty" does.
    EXPECT_EQ(loaded.GetString(_T("Missing")), CString());
    EXPECT_EQ(loaded.GetString(5), CString());
    EXPECT_FALSE(loaded.ContainsString(_T("Missing")));

    // Every other item writes nothing.
    CLocalizeBitmap bitmap(_T("Bitmap"));
    CLocalizeDialog dialog(_T("Dialog"));
    EXPECT_EQ(Narrow(bitmap.ToXMLString()), Narrow(kDeclaration));
    EXPECT_EQ(Narrow(dialog.ToXMLString()), Narrow(kDeclaration));
}

TEST(LocalizeColors, ChannelsAndLookups) {
    CLocalizeColors colors(_T("Colors"));
    colors.LoadFromXMLString(
        _T("<Colors Class='Colors'><Sky Class='Color' Data='1073774720'/>")
        _T("<Ink Class='Color' Data='255'/><Skipped Class='Colour' Data='1'/></Colors>"));
    // Two of the three children remain; the one whose class is spelt "Colour" is skipped.
    ASSERT_EQ(colors.GetCount(), 2);
    const CLocalizeColor* sky = colors.GetColor(_T("Sky"));
    ASSERT_NE(sky, nullptr);
    // Data is decimal: 1073774720 is 0x40008080. Alpha comes from the top byte, 0x40, then blue
    // 0x00, and the two low bytes hold green and red, both 0x80.
    EXPECT_EQ(sky->GetColor(), 0x40008080u);
    EXPECT_EQ(sky->GetRed(), 0x80);
    EXPECT_EQ(sky->GetGreen(), 0x80);
    EXPECT_EQ(sky->GetBlue(), 0x00);
    EXPECT_EQ(sky->GetAlpha(), 0x40);
    EXPECT_EQ(colors.GetRgbColor(1), 255u);
    EXPECT_EQ(colors.GetRgbColor(_T("Ink")), 255u);
    // A missing colour reads as 0, the same as a colour that has been reset. Only GetColor, which
    // returns null, tells them apart.
    EXPECT_EQ(colors.GetRgbColor(_T("Missing")), 0u);
    EXPECT_EQ(colors.GetColor(2), nullptr);
    colors.GetColor(0)->Reset();
    EXPECT_EQ(colors.GetRgbColor(0), 0u);

    const CLocalizeColors copy(colors);
    ASSERT_EQ(copy.GetCount(), 2);
    EXPECT_NE(copy.GetColor(1), colors.GetColor(1));
    EXPECT_EQ(copy.GetRgbColor(_T("Ink")), 255u);
}

TEST(LocalizeLists, CopiesKeepEachItemsClass) {
    CLocalizeSubViews views(_T("SubViews"));
    views.Add(new CLocalizeSubView(_T("Panel")));
    auto* control = new CLocalizeControl(_T("Button"));
    // WinXP is not the style a new control starts with, so finding it in the copy shows that the
    // values were carried over and not just the class.
    control->LoadFromXMLString(_T("<Button Class='Control' Style='WinXP'/>"));
    views.Add(control);
    const CLocalizeSubViews copy(views);
    ASSERT_EQ(copy.GetCount(), 2);
    // Null is the right answer here: the first item is a plain sub-view, and copying must not turn
    // it into a control. The second must stay a control rather than be cut down to the list's item
    // type.
    EXPECT_EQ(dynamic_cast<CLocalizeControl*>(copy.GetSubView(0)), nullptr);
    auto* copied = dynamic_cast<CLocalizeControl*>(copy.GetSubView(_T("Button")));
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, control);
    EXPECT_EQ(copied->GetControlStyle(), csWinXP);
    EXPECT_TRUE(copy._GetLocalizeEnable());
    EXPECT_EQ(copy._GetObjectName(), CString(_T("SubViews")));

    // A list is emptied by each load.
    views.LoadFromXMLString(_T("<SubViews Class='SubViews'><Only Class='SubView'/></SubViews>"));
    // Without the emptying there would be three items. The copy made earlier still holds its two,
    // since it shares nothing with this list.
    ASSERT_EQ(views.GetCount(), 1);
    EXPECT_EQ(views.GetSubView(0)->_GetObjectName(), CString(_T("Only")));
    EXPECT_EQ(copy.GetCount(), 2);
}
