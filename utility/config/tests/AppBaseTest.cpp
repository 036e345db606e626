// What applications built on the base wear: skins with their descriptions, web
// links, and the caption and border geometry of their windows with the layer's
// metrics (frame 4, border 1, caption 19).
#include <gtest/gtest.h>

#include <afxwin.h>

#include <memory>
#include <string>

#include "LocalizeTestSupport.h"
#include "SkinManager.h"
#include "WebLinks.h"
#include "WindowStyle.h"
#include "XMLDocumentAbstract.h"

namespace {

// Writes a rectangle as "left,top,right,bottom", so that it compares with a literal and a failed
// check prints readable numbers.
std::string Show(const RECT& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
}

// A top-level window of the test's own class, destroyed with the holder.
struct Window {
    HWND hwnd = nullptr;
    Window(DWORD style, int width, int height) {
        // A static local registers the class once for the process, however many windows the tests
        // make; registering the same name again would fail.
        static const bool registered = [] {
            WNDCLASS wc{};
            wc.lpfnWndProc = DefWindowProc;
            wc.lpszClassName = _T("BasewerkStyleWindow");
            return RegisterClass(&wc) != 0;
        }();
        EXPECT_TRUE(registered);
        // The window stands at 50,70, away from the origin, so rectangles given in screen
        // coordinates would not match expectations that start at 0,0.
        hwnd = CreateWindowEx(0, _T("BasewerkStyleWindow"), _T(""), style, 50, 70, width, height,
                              nullptr, nullptr, nullptr, nullptr);
    }
    ~Window() {
        if (hwnd) DestroyWindow(hwnd);
    }
};

// Selects the XML_KERNEL_OWN kernel for one scope and puts the previous one back at its end, also
// when an assertion leaves the test early.
struct OwnKernel {
    // Member initialisers run before the constructor's body, so this holds the kernel from before
    // the switch.
    CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
    OwnKernel() { CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN); }
    ~OwnKernel() { CXMLDocumentAbstract::SetXMLKernel(kept); }
};

// Two skins, one filled and one empty, a child of another class that must not be loaded, and a
// string table that belongs to the manager itself.
const TCHAR kSkins[] =
    _T("<SkinManager Class='SkinManager'>")
    _T("<Blue Class='SkinObject'><Name>Ocean</Name><Color>#000000FF</Color>")
    _T("<StringTable Class='StringTable'><StringItem Class='StringItem' Id='Description'>")
    _T("<French>Bleu</French><English>Blue</English></StringItem></StringTable></Blue>")
    _T("<Plain Class='SkinObject'/>")
    _T("<Other Class='Skin'><Name>Never</Name></Other>")
    _T("<StringTable Class='StringTable'><StringItem Class='StringItem' Id='Title'>")
    _T("<French>Habillages</French><English>Skins</English></StringItem></StringTable>")
    _T("</SkinManager>");

}  // namespace

// Crosses caption and sizing frame on windows of 300 by 200. The numbers follow from the metrics:
// the right border starts at 300 - 4 = 296, the bottom one at 200 - 4 = 196, and the caption ends
// at 4 + 1 + 19 = 24, or at 20 without a frame.
TEST(WindowStyle, BordersAndCaptionFromTheLayersMetrics) {
    const struct {
        DWORD style;
        bool menu;
        std::string left, right, top, bottom, caption;
        bool region;
    } cases[] = {
        {WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU, false, "0,0,4,200", "296,0,300,200",
         "0,0,300,4", "0,196,300,200", "4,4,296,24", true},
        {WS_POPUP | WS_THICKFRAME, true, "0,0,4,200", "296,0,300,200", "0,0,300,4", "0,196,300,200",
         "0,0,0,0", true},
        // Without a sizing frame the caption runs from edge to edge.
        {WS_POPUP | WS_CAPTION, false, "0,0,0,0", "0,0,0,0", "0,0,0,0", "0,0,0,0", "0,0,300,20",
         false},
        {WS_POPUP, true, "0,0,0,0", "0,0,0,0", "0,0,0,0", "0,0,0,0", "0,0,0,0", false},
    };
    for (const auto& c : cases) {
        Window window(c.style, 300, 200);
        ASSERT_NE(window.hwnd, nullptr);
        // Once set, the menu belongs to the window and is destroyed with it, so the test does not
        // delete it.
        HMENU menu = c.menu ? CreateMenu() : nullptr;
        if (menu) {
            ASSERT_TRUE(SetMenu(window.hwnd, menu));
        }
        // FromHandle wraps the handle without taking it over; the holder still destroys the
        // window.
        const CWindowStyle style(CWnd::FromHandle(window.hwnd));
        EXPECT_EQ(style.HasMenu(), c.menu) << c.style;
        EXPECT_EQ(Show(style.GetLeftBorderRect()), c.left) << c.style;
        EXPECT_EQ(Show(style.GetRightBorderRect()), c.right) << c.style;
        EXPECT_EQ(Show(style.GetTopBorderRect()), c.top) << c.style;
        EXPECT_EQ(Show(style.GetBottomBorderRect()), c.bottom) << c.style;
        EXPECT_EQ(Show(style.GetCaptionRect()), c.caption) << c.style;
        HRGN region = style.GetBorderRGN();
        EXPECT_EQ(region != nullptr, c.region) << c.style;
        if (region) {
            RECT box{};
            // A frame around a hole cannot be a single rectangle, so the region is complex while
            // its bounding box is the whole window.
            EXPECT_EQ(GetRgnBox(region, &box), COMPLEXREGION);
            EXPECT_EQ(Show(box), "0,0,300,200");
            // One point in each of the left, right, top and bottom borders; the centre, checked
            // next, has to lie in the hole.
            for (POINT inside : {POINT{1, 100}, POINT{298, 100}, POINT{150, 2}, POINT{150, 198}})
                EXPECT_TRUE(PtInRegion(region, inside.x, inside.y));
            EXPECT_FALSE(PtInRegion(region, 150, 100));
            EXPECT_TRUE(DeleteObject(region));
        }
    }

    Window window(WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 100, 50);
    CWindowStyle style(CWnd::FromHandle(window.hwnd));
    // The queries return the masked bits themselves, not 1.
    EXPECT_EQ(style.HasCaption(), static_cast<DWORD>(WS_CAPTION));
    EXPECT_EQ(style.HasSysMenu(), static_cast<DWORD>(WS_SYSMENU));
    EXPECT_EQ(style.HasMinimize(), static_cast<DWORD>(WS_MINIMIZEBOX));
    EXPECT_EQ(style.HasMaximize(), 0u);
    // WS_VISIBLE is asked for but was not given, so only WS_POPUP comes back.
    EXPECT_EQ(style.HasStyle(WS_POPUP | WS_VISIBLE), static_cast<DWORD>(WS_POPUP));
    EXPECT_FALSE(style.HasBorder());
    const CWindowStyle none(nullptr);
    EXPECT_EQ(none.GetStyle(), 0u);
    EXPECT_FALSE(none.HasMenu());
    EXPECT_EQ(none.GetBorderRGN(), nullptr);
    // Assignment takes over the null window, so the style that was set before now reads as 0.
    style = none;
    EXPECT_EQ(style.GetStyle(), 0u);
}

// Covers loading, both lookups, the deep copy and the written form of the links.
TEST(WebLinks, LinksLoadByIdentifier) {
    WebLinks links;
    links.LoadFromXMLString(
        _T("<webLinks Class='webLinks'>")
        _T("<webLink Class='webLink' ID='Support' displayInMonitor='TRUE'>")
        _T("<display>Support pages</display><path>http://support.example/</path></webLink>")
        _T("<webLink Class='webLink' ID='Shop' displayInMonitor='true'><path>shop</path></webLink>")
        _T("<webLink Class='webLink'/>")
        _T("<link Class='Link' ID='Dropped'/>")
        _T("</webLinks>"));
    // Four children are given, but the one of class "Link" is left out.
    ASSERT_EQ(links.GetCount(), 3);
    WebLink* support = links.GetWebLink(_T("Support"));
    ASSERT_NE(support, nullptr);
    EXPECT_EQ(support->GetID(), CString(_T("Support")));
    EXPECT_EQ(support->GetDisplayName(), CString(_T("Support pages")));
    EXPECT_EQ(support->GetPath(), CString(_T("http://support.example/")));
    EXPECT_EQ(support->MustDisplay(), 1);
    WebLink* shop = links.GetWebLink(1);
    EXPECT_EQ(shop->MustDisplay(), 0);  // only the exact word counts
    EXPECT_EQ(shop->GetDisplayName(), CString());
    // A link without attributes is still loaded, with an empty identifier.
    EXPECT_EQ(links.GetWebLink(2)->GetID(), CString());
    EXPECT_EQ(links.GetWebLink(_T("support")), nullptr);
    EXPECT_EQ(links.GetWebLink(_T("Dropped")), nullptr);
    EXPECT_EQ(links.GetWebLink(3), nullptr);

    auto copy = std::make_unique<WebLinks>(links);
    ASSERT_EQ(copy->GetCount(), 3);
    // Another object at the same position shows that the link was copied, not shared.
    EXPECT_NE(copy->GetWebLink(0), support);
    // GetPath returns a reference into the link, so this assignment changes the copy's own text.
    copy->GetWebLink(0)->GetPath() = _T("changed");
    EXPECT_EQ(copy->GetWebLink(_T("Support"))->GetPath(), CString(_T("changed")));
    // Destroying the copy must leave the original links alive and unchanged.
    copy.reset();
    EXPECT_EQ(support->GetPath(), CString(_T("http://support.example/")));

    const OwnKernel kernel;
    // The element takes its name from the identifier, and neither the display name nor the path is
    // written.
    EXPECT_EQ(Narrow(support->ToXMLString()),
              "<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n"
              "<Support Class='webLink'>\r\n</Support>");
}

// Takes the same skins through XML, a copy and an archive, checking what each of them keeps.
TEST(Skins, SkinsAndDescriptionsRoundTrip) {
    const OwnKernel kernel;
    CSkinManager skins;
    skins.LoadFromXMLString(kSkins);
    ASSERT_EQ(skins.GetCount(), 2);
    // FindSkin compares the "Name" text ignoring case, whereas GetSkinObject below takes the
    // element's name and is case-sensitive: one skin is "Ocean" to the first and "Blue" to the
    // second.
    EXPECT_EQ(skins.FindSkin(_T("OCEAN")), 0);
    EXPECT_EQ(skins.FindSkin(_T("")), 1);  // a skin without a name
    EXPECT_EQ(skins.FindSkin(_T("Never")), -1);
    CSkinObject* blue = skins.GetSkinObject(_T("Blue"));
    ASSERT_NE(blue, nullptr);
    EXPECT_EQ(blue, skins.GetSkinObject(0));
    EXPECT_EQ(skins.GetSkinObject(_T("blue")), nullptr);
    EXPECT_EQ(skins.GetSkinObject(2), nullptr);
    EXPECT_EQ(blue->GetName(), CString(_T("Ocean")));
    EXPECT_EQ(blue->GetColor(), CString(_T("#000000FF")));
    EXPECT_EQ(blue->GetDescription(llFrench), CString(_T("Bleu")));
    EXPECT_EQ(blue->GetDescription(llEnglish), CString(_T("Blue")));
    EXPECT_EQ(blue->GetStringTable()->GetLocalizeLanguage(), llEnglish);  // it stays
    // The second skin came without a string table, so its description is the placeholder.
    EXPECT_EQ(skins.GetSkinObject(1)->GetDescription(llFrench),
              CString(_T("!No String Description!")));
    EXPECT_EQ(skins.GetDescription(_T("Title"), llFrench), CString(_T("Habillages")));
    EXPECT_EQ(skins.GetDescription(_T("title"), llEnglish), CString(_T("Skins")));

    // Written and read again, the skins and both tables come back.
    const CString written = skins.ToXMLString();
    EXPECT_NE(written.Find(_T("<StringTable Class='StringTable'>")), -1);
    CSkinManager reloaded;
    reloaded.LoadFromXMLString(written);
    // Comparing the two written texts covers skins and tables at once.
    EXPECT_EQ(Narrow(reloaded.ToXMLString()), Narrow(written));
    EXPECT_EQ(reloaded.GetSkinObject(0)->GetDescription(llFrench), CString(_T("Bleu")));
    EXPECT_EQ(reloaded.GetDescription(_T("Title"), llFrench), CString(_T("Habillages")));
    reloaded.LoadFromXMLString(written);  // a reload replaces, it does not append
    EXPECT_EQ(reloaded.GetCount(), 2);
    // A string table appends when it loads, so a count of 1 after the second load shows that the
    // old entry did not stay.
    EXPECT_EQ(reloaded.GetStringTable()->GetCount(), 1);

    // Copies own their skins and tables.
    auto copy = std::make_unique<CSkinManager>(skins);
    EXPECT_EQ(Narrow(copy->ToXMLString()), Narrow(written));
    EXPECT_NE(copy->GetSkinObject(0), blue);
    EXPECT_NE(copy->GetStringTable(), skins.GetStringTable());
    copy.reset();
    EXPECT_EQ(blue->GetDescription(llFrench), CString(_T("Bleu")));

    // The archive form: the skins' names, then the manager's descriptions.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        skins.Serialize(ar);
        // Closing flushes the archive's buffer into the file, which must happen before the file is
        // rewound.
        ar.Close();
    }
    // Writing left the position at the end, where a load would find nothing to read.
    file.SeekToBegin();
    CSkinManager archived;
    {
        CArchive ar(&file, CArchive::load);
        archived.Serialize(ar);
        ar.Close();
    }
    ASSERT_EQ(archived.GetCount(), 2);
    EXPECT_EQ(archived.GetSkinObject(0)->GetName(), CString(_T("Ocean")));
    // The colour is not part of the archive form, so it comes back empty although the name
    // survives.
    EXPECT_EQ(archived.GetSkinObject(0)->GetColor(), CString());
    EXPECT_EQ(archived.GetDescription(_T("Title"), llEnglish), CString(_T("Skins")));

    const CSkinObject made(_T("Night"), _T("#00000000"));
    EXPECT_EQ(made.GetName(), CString(_T("Night")));
    EXPECT_EQ(made.GetColor(), CString(_T("#00000000")));
}
