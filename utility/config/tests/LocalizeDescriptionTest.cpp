// The localised descriptions read from XML: a dialog file with every kind of
// sub-object and parameter, the defaults of what a file leaves out, an application
// with resources and dialogs, the file inventory and deep copies.
#include <gtest/gtest.h>

#include <memory>

#include "LocalizeApp.h"
#include "LocalizeTestSupport.h"
#include "XMLDocumentAbstract.h"

namespace {

// The name a description reports when its XML gives none. It is an ordinary string, so the
// inventories below still list it in the dictionary but leave it out of the returned count.
constexpr LPCTSTR kNoFile = _T("!No File Description!");

// Each test reads the fixture with one XML kernel.
class LocalizeDescription : public testing::TestWithParam<CXMLDocumentAbstract::XMLKernel> {
protected:
    // The kernel is a static setting shared by the whole process, so the current one is saved
    // before the switch, and the switch comes before the load so that the fixture is parsed by the
    // kernel under test. A failed ASSERT here keeps the test body from running, but googletest
    // still calls TearDown.
    void SetUp() override {
        kept = CXMLDocumentAbstract::GetXMLKernel();
        CXMLDocumentAbstract::SetXMLKernel(GetParam());
        ASSERT_TRUE(dialog.LoadFromXMLFile(Fixture("localize", "Main.dialog")));
    }
    // Also undoes the extra kernel switch made inside one of the tests, so the next test starts
    // from the setting that was there before.
    void TearDown() override { CXMLDocumentAbstract::SetXMLKernel(kept); }

    CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::XML_KERNEL_OWN;
    // Starts out named "Main"; loading replaces that with the name of the root element, which the
    // first check in the next test relies on.
    CInspectedDialog dialog{_T("Main")};
};

}  // namespace

TEST_P(LocalizeDescription, DialogFileLoadsEverySubObject) {
    EXPECT_EQ(dialog._GetObjectName(), CString(_T("MainDlg")));
    EXPECT_EQ(dialog.GetHeight(), 300);
    EXPECT_EQ(dialog.GetWidth(), 400);
    EXPECT_EQ(dialog.GetOpenTime(), 1000u);
    EXPECT_EQ(dialog.GetOpenEffect(), 0x10u);
    EXPECT_EQ(dialog.GetCloseTime(), 250u);
    EXPECT_EQ(dialog.GetCloseEffect(), 0u);  // "16" is no hexadecimal double word

    CLocalizeBitmaps* bitmaps = dialog.GetBitmaps();
    // An ASSERT rather than an EXPECT, because the lines below dereference what the lookups return
    // and a lookup that finds nothing returns null.
    ASSERT_EQ(bitmaps->GetCount(), 2);
    EXPECT_EQ(bitmaps->GetBitmap(_T("Glow"))->GetMode(), bdmNone);  // "AlphaMask" is not read
    EXPECT_EQ(bitmaps->GetBitmap(_T("Glow"))->GetOptionFileName(), CString(kNoFile));
    EXPECT_EQ(bitmaps->GetBitmap(_T("Glow"))->GetBkColor(), CString(_T("#00FFFFFF")));
    EXPECT_EQ(bitmaps->GetBitmap(1)->GetMode(), bdmStretch);
    EXPECT_EQ(bitmaps->GetBitmap(1)->GetBkColor(), CString(_T("#00102030")));
    // Lookups by name compare case exactly, and index 2 is one past the end of a two-item list.
    // Both give null, so callers have to check before using the result.
    EXPECT_EQ(bitmaps->GetBitmap(_T("glow")), nullptr);
    EXPECT_EQ(bitmaps->GetBitmap(2), nullptr);

    // A child of another class in the control list is dropped.
    ASSERT_EQ(dialog.GetControls()->GetCount(), 1);
    CLocalizeControl* ok = dialog.GetControls()->GetControl(_T("OkButton"));
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->GetControlStyle(), csBmp);
    EXPECT_EQ(ok->GetControlStyleString(), CString(_T("Bmp")));
    EXPECT_EQ(ok->GetAssociateFileName(), CString(_T("ok.bmp")));
    EXPECT_FALSE(ok->GetEnable());
    EXPECT_TRUE(ok->GetVisible());
    // The four numbers are left, top, right and bottom, so this button is 100 wide and 25 high.
    EXPECT_EQ(ok->GetBounds()->GetRect(), CRect(10, 20, 110, 45));
    EXPECT_EQ(ok->GetCaption()->GetString(), CString(_T("OK")));
    // Left differs from the centre alignment a new string starts with, so this value must have
    // come from the file.
    EXPECT_EQ(ok->GetCaption()->GetTextAlign(), taLeft);
    EXPECT_EQ(ok->GetCaption()->GetFont(), CString(_T("Caption")));
    EXPECT_EQ(ok->GetTooltip()->GetString(), CString(_T("Accept")));
    EXPECT_EQ(ok->GetTooltip()->GetTextAlign(), taCenter);
    CLocalizeIcon* icon = ok->GetIcon();
    EXPECT_EQ(icon->GetMode(), imIndexed);
    EXPECT_EQ(icon->GetIndex(), 2u);
    EXPECT_EQ(icon->GetHeight(), 16u);
    EXPECT_EQ(icon->GetBitPerPixel(), 0);  // absent from the file, though a new icon holds 32
    // The hover icon shows the state of a newly built icon, 32 bits and the placeholder name,
    // whereas the icon loaded without that attribute above dropped to 0.
    EXPECT_EQ(ok->GetIconOver()->GetBitPerPixel(), 32);
    EXPECT_EQ(ok->GetIconOver()->GetFileName(), CString(kNoFile));

    ASSERT_EQ(dialog.GetIcons()->GetCount(), 1);
    // GetCustomObject returns the general item type and static_cast checks nothing at run time, so
    // this relies on item 0 of the icon list really being an icon.
    auto* appIcon = static_cast<CLocalizeIcon*>(dialog.GetIcons()->GetCustomObject(0));
    EXPECT_EQ(appIcon->GetBitPerPixel(), 8);
    EXPECT_EQ(appIcon->GetWidth(), 32u);

    CLocalizeSubView* panel = dialog.GetSubViews()->GetSubView(_T("Panel"));
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->GetEnable());
    EXPECT_FALSE(panel->GetVisible());  // only "TRUE" in any case is true
    // A negative left edge is kept, and a bottom equal to the top leaves a height of zero; the
    // rectangle is neither clipped nor rejected.
    EXPECT_EQ(panel->GetBounds()->GetRect(), CRect(-5, 0, 200, 0));

    CLocalizeVirtualCtrl* spinner = dialog.GetVirtualCtrls()->GetVirtualCtrl(0);
    ASSERT_NE(spinner, nullptr);
    EXPECT_EQ(spinner->GetControlType(), vctAnim);
    EXPECT_EQ(spinner->GetFileName(), CString(_T("spin.gif")));
    EXPECT_EQ(spinner->GetParamEx(), 3);
    // The mask stays the symbolic text from the file; it is not resolved to a colour value here.
    EXPECT_EQ(spinner->GetColorMask(), CString(_T("Color.Red")));

    EXPECT_EQ(dialog.GetBackground()->GetMode(), bdmTile);
    EXPECT_EQ(dialog.GetSubTitle()->GetString(), CString(_T("Step 1")));
    // "TITLE" loaded the title, which now bears that name: the lookup by "Title"
    // is case-sensitive and finds nothing.
    EXPECT_EQ(dialog.GetTitle(), nullptr);
    // dynamic_cast gives null both when no item has the name and when the item is of another
    // class, so the one ASSERT below covers both cases.
    auto* title = dynamic_cast<CLocalizeString*>(dialog.GetCustomObject(_T("TITLE")));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetString(), CString(_T("Firmware update")));
}

TEST_P(LocalizeDescription, ParametersInEveryLetterCase) {
    // Duplicates are kept: Speed twice plus Logo, Flag, Tint, Bare and Odd makes seven. A lookup
    // by name stops at the first match, so the second Speed can only be reached by position.
    ASSERT_EQ(dialog.GetCustomParams()->GetCount(), 7);
    EXPECT_TRUE(dialog.ParamExist(_T("Speed")));
    EXPECT_FALSE(dialog.ParamExist(_T("speed")));
    EXPECT_EQ(dialog.GetIntegerParam(_T("Speed")), 12);  // the first of two
    EXPECT_EQ(dialog.GetParam(_T("Speed"))->GetComment(), CString(_T("frames per second")));
    EXPECT_EQ(dialog.GetParam(_T("Speed"))->GetType(), CLocalizeParam::ptInteger);
    EXPECT_EQ(dialog.GetFileParam(_T("Logo")), CString(_T("logo.bmp")));
    EXPECT_TRUE(dialog.GetBooleanParam(_T("Flag")));
    EXPECT_EQ(dialog.GetColorParam(_T("Tint")), CString(_T("#00FF0000")));

    CLocalizeParam* bare = dialog.GetParam(_T("Bare"));
    ASSERT_NE(bare, nullptr);
    // A parameter without attributes reads exactly like a newly constructed one: the "!Default!"
    // text for value and comment, and the string type.
    EXPECT_EQ(bare->GetValue(), CString(_T("!Default!")));
    EXPECT_EQ(bare->GetComment(), CString(_T("!Default!")));
    EXPECT_EQ(bare->GetType(), CLocalizeParam::ptString);
    EXPECT_EQ(dialog.GetParam(_T("Odd"))->GetType(), CLocalizeParam::ptString);

    // Only a File parameter names a file.
    const struct {
        LPCTSTR name;
        // Serves both as the expected return value and as the expected number of dictionary
        // entries, which agree for a single parameter.
        int counted;
    } params[] = {{_T("Logo"), 1}, {_T("Speed"), 0}, {_T("Flag"), 0},
                  {_T("Tint"), 0}, {_T("Odd"), 0},   {_T("Bare"), 0}};
    for (const auto& p : params) {
        // Needs to be new for each row. With a shared dictionary the entry from Logo would still
        // be there for Speed, giving 1 where 0 is expected.
        CDictionary files;
        EXPECT_EQ(dialog.GetParam(p.name)->InventoryFiles(&files, nullptr), p.counted)
            << Narrow(p.name);
        EXPECT_EQ(files.GetCount(), p.counted);
    }
    CDictionary files;
    // With a null path the file is listed under "Param" instead of a name from the caller.
    dialog.GetParam(_T("Logo"))->InventoryFiles(&files, nullptr);
    EXPECT_EQ(PairsOf(files), (Pairs{{"logo.bmp", "Param"}}));

    // Missing parameters read as nothing.
    EXPECT_EQ(dialog.GetParam(_T("Missing")), nullptr);
    // The typed getters turn a missing parameter into an empty string, 0 or false, which a present
    // parameter can hold as well. Code that must tell the two apart has to use ParamExist or
    // GetParam.
    EXPECT_EQ(dialog.GetStringParam(_T("Missing")), CString());
    EXPECT_EQ(dialog.GetIntegerParam(_T("Missing")), 0);
    EXPECT_FALSE(dialog.GetBooleanParam(_T("Missing")));

    // A second load reads the parameters anew.
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
    // From here on both instances of the test run with the library's own kernel; TearDown puts the
    // saved one back.
    dialog.LoadFromXMLString(_T("<Again Class='Dialog'><One Class='Param' Value='1'/></Again>"));
    // The seven earlier parameters are gone rather than added to, otherwise the count would be 8.
    EXPECT_EQ(dialog.GetCustomParams()->GetCount(), 1);
    EXPECT_EQ(dialog.GetStringParam(_T("One")), CString(_T("1")));
    // What the second file left out keeps its value.
    EXPECT_EQ(dialog.GetBitmaps()->GetCount(), 2);
    // The dialog's own numbers behave differently from its sub-objects: a height missing from the
    // second document resets 300 to -1, while the two bitmaps stay.
    EXPECT_EQ(dialog.GetHeight(), -1);
}

TEST_P(LocalizeDescription, InventoryNamesTheDialogsFiles) {
    CDictionary files;
    // The dialog's own name is the path whatever the caller passes.
    EXPECT_EQ(dialog.InventoryFiles(&files, _T("ignored")), 8);
    const std::string none = "!No File Description!";
    const Pairs expected = {
        {"glow.bmp", "MainDlg"},      {none, "MainDlg"},      {"band.bmp", "MainDlg"},
        {"band-mask.bmp", "MainDlg"}, {"ok.ico", "MainDlg"},  {none, "MainDlg"},
        {"ok.bmp", "MainDlg"},        {"app.ico", "MainDlg"}, {"spin.gif", "MainDlg"},
        {"back.bmp", "MainDlg"},      {none, "MainDlg"},
    };
    EXPECT_EQ(PairsOf(files), expected);
    // No dictionary: the count alone.
    EXPECT_EQ(dialog.InventoryFiles(nullptr, nullptr), 8);
}

TEST_P(LocalizeDescription, CopiesOwnTheirSubObjects) {
    // Held on the heap so that it can be destroyed in the middle of the test, while the copy made
    // from it lives on.
    auto source = std::make_unique<CInspectedDialog>(dialog);
    const CInspectedDialog copy(*source);
    // Used later only to compare addresses, never to reach the object. The copy is made while the
    // source is still alive, so its control cannot have been given the same address.
    const CLocalizeControl* sourceControl = source->GetControls()->GetControl(0);
    source.reset();  // the copy must not hold anything of the source

    EXPECT_EQ(copy._GetObjectName(), CString(_T("MainDlg")));
    EXPECT_EQ(copy._GetClassName(), CString(_T("Dialog")));
    EXPECT_EQ(copy.GetHeight(), 300);
    EXPECT_EQ(copy.GetOpenEffect(), 0x10u);
    CLocalizeControl* control = copy.GetControls()->GetControl(0);
    ASSERT_NE(control, nullptr);
    EXPECT_NE(control, sourceControl);
    EXPECT_EQ(control->GetBounds()->GetRect(), CRect(10, 20, 110, 45));
    EXPECT_EQ(control->GetIcon()->GetIndex(), 2u);
    EXPECT_EQ(copy.GetBitmaps()->GetBitmap(1)->GetOptionFileName(), CString(_T("band-mask.bmp")));
    EXPECT_EQ(copy.GetVirtualCtrls()->GetVirtualCtrl(0)->GetColorMask(), CString(_T("Color.Red")));
    // The copy keeps the item name "TITLE" as well, so the lookup by "Title" fails here just as it
    // does on the loaded dialog.
    EXPECT_EQ(copy.GetTitle(), nullptr);
    EXPECT_EQ(copy.GetIntegerParam(_T("Speed")), 12);
    EXPECT_EQ(copy.GetCustomParams()->GetCount(), 7);
    CDictionary files;
    EXPECT_EQ(const_cast<CInspectedDialog&>(copy).InventoryFiles(&files, nullptr), 8);
}

TEST_P(LocalizeDescription, ArchiveFileRoundTrip) {
    // The dialog's own form holds its six numbers only; inside an application it
    // travels with the application's lists.
    CLocalizeApp app(_T("Updater"));
    // The list gets a heap copy of its own because the fixture's dialog is a member and cannot be
    // handed over. The test does not delete the copy itself.
    app.GetDialogs()->Add(new CLocalizeDialog(dialog));
    const CString path = Fixture("localize", "Updater.bin");
    ASSERT_TRUE(app.SaveToFile(path));

    // Given a different name on purpose: finding "Updater" after the load shows that the name came
    // from the archive.
    CLocalizeApp back(_T("Other"));
    ASSERT_TRUE(back.LoadFromFile(path));
    EXPECT_EQ(back._GetObjectName(), CString(_T("Updater")));
    ASSERT_EQ(back.GetDialogs()->GetCount(), 1);
    const CLocalizeDialog* loaded = back.GetDialogs()->GetLocalizeDialog(0);
    // "MainDlg" does not survive the archive. The dialog comes back under the general name
    // "Dialog", so after a load it has to be found by index, not by its former name.
    EXPECT_EQ(loaded->_GetObjectName(), CString(_T("Dialog")));
    EXPECT_EQ(loaded->GetHeight(), 300);
    EXPECT_EQ(loaded->GetWidth(), 400);
    EXPECT_EQ(loaded->GetOpenTime(), 1000u);
    EXPECT_EQ(loaded->GetOpenEffect(), 0x10u);
    EXPECT_EQ(loaded->GetCloseTime(), 250u);
    // Sub-objects and parameters are not part of a dialog's form.
    EXPECT_EQ(loaded->GetBitmaps()->GetCount(), 0);
    EXPECT_EQ(loaded->GetStringParam(_T("Speed")), CString());
    // The result is true although the loaded dialog has lost its bitmaps, parameters and name.
    // Equality therefore does not prove that two applications hold the same content.
    EXPECT_TRUE(back.IsEqual(&app));
}

// Runs each of the five TEST_P bodies once per kernel, ten tests in all. A further kernel needs
// only another value here.
INSTANTIATE_TEST_SUITE_P(Kernels, LocalizeDescription,
                         testing::Values(CXMLDocumentAbstract::XML_KERNEL_OWN,
                                         CXMLDocumentAbstract::XML_KERNEL_BASE));

TEST(LocalizeDefaults, WhatADescriptionLeavesOut) {
    CLocalizeDialog dialog(_T("Start"));
    EXPECT_EQ(dialog._GetClassName(), CString(_T("Dialog")));
    EXPECT_TRUE(dialog._GetLocalizeEnable());
    // The element name replaces "Start" as the object name; the Class attribute is what lets the
    // dialog accept the node.
    dialog.LoadFromXMLString(_T("<Plain Class='Dialog'/>"));
    EXPECT_EQ(dialog._GetObjectName(), CString(_T("Plain")));
    EXPECT_EQ(dialog.GetHeight(), -1);
    EXPECT_EQ(dialog.GetWidth(), -1);
    EXPECT_EQ(dialog.GetOpenTime(), 1000u);
    EXPECT_EQ(dialog.GetCloseTime(), 1000u);
    EXPECT_EQ(dialog.GetOpenEffect(), 0u);
    EXPECT_EQ(dialog.GetCloseEffect(), 0u);
    // Here the title is found, since no element of another spelling has renamed it; its text is
    // empty rather than null.
    EXPECT_EQ(dialog.GetTitle()->GetString(), CString());
    EXPECT_EQ(dialog.GetTitle()->GetTextAlign(), taCenter);
    EXPECT_EQ(dialog.GetBackground()->GetFileName(), CString(kNoFile));
    EXPECT_EQ(dialog.GetBackground()->GetBkColor(), CString(_T("#00FFFFFF")));

    // Another class, or no node, changes nothing.
    dialog.LoadFromXMLString(_T("<Other Class='Resource' ClientHeight='5'/>"));
    // The class is checked before anything is applied, so neither the name "Other" nor the height
    // 5 gets through.
    EXPECT_EQ(dialog._GetObjectName(), CString(_T("Plain")));
    EXPECT_EQ(dialog.GetHeight(), -1);
    EXPECT_FALSE(dialog.LoadFromXML(nullptr));

    CLocalizeControl control(_T("Button"));
    EXPECT_EQ(control.GetControlStyle(), csStandard);
    EXPECT_EQ(control.GetAssociateFileName(), CString(kNoFile));
    EXPECT_TRUE(control.GetEnable());
    CLocalizeVirtualCtrl virtualCtrl(_T("Picture"));
    EXPECT_EQ(virtualCtrl.GetControlType(), vctUnknown);
    EXPECT_EQ(virtualCtrl.GetParamEx(), -1);
    EXPECT_EQ(virtualCtrl.GetColorMask(), CString(_T("Color.Nothing")));
    // The type name matches in lower case too. An absent FileName leaves the placeholder.
    virtualCtrl.LoadFromXMLString(_T("<Pic Class='VirtualCtrl' Type='image'/>"));
    EXPECT_EQ(virtualCtrl.GetControlType(), vctImage);
    EXPECT_EQ(virtualCtrl.GetFileName(), CString(kNoFile));
    CLocalizeIcon icon(_T("Icon"));
    // This 32 belongs to an icon that was never loaded; loading one without the attribute gives 0,
    // as the fixture's button icon shows.
    EXPECT_EQ(icon.GetBitPerPixel(), 32);
    EXPECT_EQ(icon.GetHeight(), 32u);
    EXPECT_EQ(icon.GetMode(), imAutoSelect);
    CLocalizeParam param(_T("P"));
    EXPECT_EQ(param.GetValue(), CString(_T("!Default!")));
    EXPECT_EQ(param.GetType(), CLocalizeParam::ptString);
}

TEST(LocalizeApplication, ResourcesAndDialogs) {
    CLocalizeApp app(_T("Updater"));
    app.LoadFromXMLString(
        _T("<Flasher Class='App'>")
        _T("<Resources Class='Resources'>")
        _T("<Common Class='Resource'><Bitmaps Class='Bitmaps'>")
        _T("<Logo Class='Bitmap' FileName='logo.bmp' Option='logo-mask.bmp'/></Bitmaps>")
        _T("<Icons Class='Icons'><Main Class='Icon' FileName='main.ico'/></Icons></Common>")
        _T("<Empty Class='Resource'/>")
        _T("<Ignored Class='Dialog'/>")
        _T("</Resources>")
        _T("<Dialogs Class='Dialogs'><About Class='Dialog' ClientWidth='120'>")
        _T("<Background Class='Bitmap' FileName='about.bmp'/></About></Dialogs>")
        _T("<Version Class='Param' Value='2.1'/>")
        _T("</Flasher>"));
    EXPECT_EQ(app._GetObjectName(), CString(_T("Flasher")));
    // Common and Empty are kept, while the child of class Dialog is dropped from the resource
    // list.
    ASSERT_EQ(app.GetResources()->GetCount(), 2);
    CLocalizeResource* common = app.GetResources()->GetLocalizeResource(_T("Common"));
    ASSERT_NE(common, nullptr);
    EXPECT_EQ(common->GetBitmaps()->GetBitmap(_T("Logo"))->GetFileName(), CString(_T("logo.bmp")));
    // A resource without children still has a bitmap list, merely an empty one, so the chained
    // call has nothing null to trip over.
    EXPECT_EQ(app.GetResources()->GetLocalizeResource(1)->GetBitmaps()->GetCount(), 0);
    ASSERT_EQ(app.GetDialogs()->GetCount(), 1);
    EXPECT_EQ(app.GetDialogs()->GetLocalizeDialog(_T("About"))->GetWidth(), 120);
    EXPECT_EQ(app.GetStringParam(_T("Version")), CString(_T("2.1")));

    // The application configuration adds the dialogs it loads itself.
    auto* added = new CLocalizeDialog(_T("Setup"));
    app.GetDialogs()->Add(added);
    EXPECT_EQ(app.GetDialogs()->GetLocalizeDialog(1), added);

    CDictionary files;
    // Four real names are counted out of seven rows. Resource files go under the path passed in,
    // dialog files under the dialog's own name. Setup adds two placeholders, although nothing was
    // ever loaded into it.
    EXPECT_EQ(app.InventoryFiles(&files, _T("App")), 4);
    EXPECT_EQ(PairsOf(files), (Pairs{{"logo.bmp", "App"},
                                     {"logo-mask.bmp", "App"},
                                     {"main.ico", "App"},
                                     {"about.bmp", "About"},
                                     {"!No File Description!", "About"},
                                     {"!No File Description!", "Setup"},
                                     {"!No File Description!", "Setup"}}));

    const CLocalizeApp copy(app);
    EXPECT_EQ(copy.GetDialogs()->GetCount(), 2);
    // The copy has its own Setup dialog at another address, so changing one application leaves the
    // other alone.
    EXPECT_NE(copy.GetDialogs()->GetLocalizeDialog(1), added);
    EXPECT_EQ(copy.GetDialogs()->GetLocalizeDialog(_T("Setup"))->_GetObjectName(),
              CString(_T("Setup")));
    EXPECT_EQ(copy.GetResources()->GetLocalizeResource(0)->GetIcons()->GetCount(), 1);
}
