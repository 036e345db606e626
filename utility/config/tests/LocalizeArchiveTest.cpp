// The archive forms of the descriptions: byte for byte per class, a resource and
// an application read back (sub-objects kept, parameter values not), and damaged
// or truncated forms refused without reading past their end.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "LocalizeApp.h"
#include "LocalizeColor.h"
#include "LocalizeMenu.h"
#include "LocalizeToolBar.h"
#include "LocalizeTestSupport.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Four bytes, lowest first, whatever the byte order of the machine: Int(10) is 0A 00 00 00 and
// Int(-2) is FE FF FF FF. The cast keeps the low eight bits of each shifted value.
Bytes Int(std::int32_t value) {
    Bytes bytes;
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return bytes;
}

// A four-byte character count, then one byte per character and no terminator: Text("Hi") is 02 00
// 00 00 48 69, and an empty text is four zero bytes.
Bytes Text(const std::string& text) {
    Bytes bytes = Int(static_cast<std::int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// Nothing is put between the parts, neither padding nor separator, so the order of the arguments
// is the exact layout a test expects.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

Bytes Stored(CObject& object) {
    CMemFile file;
    {
        // The archive buffers what it is given. Closing it within this block puts every byte into
        // the file before the length is taken below, and ends the archive while the file still
        // exists.
        CArchive ar(&file, CArchive::store);
        object.Serialize(ar);
        ar.Close();
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    // Storing left the file position at the end; without the rewind the read would return nothing.
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// False when the archive refused the bytes.
// An empty form counts as refused: there is nothing to read the base part from.
bool Load(CCustomObject& object, const Bytes& bytes) {
    if (bytes.empty()) return false;
    // LoadFromBinary is handed a writable pointer, so it works on a copy and the caller's form
    // stays fit for a later comparison with Stored.
    Bytes copy = bytes;
    try {
        object.LoadFromBinary(copy.data(), static_cast<UINT>(copy.size()));
        return true;
    } catch (CException* e) {
        // An MFC exception caught by pointer belongs to the handler, which has to release it with
        // Delete. Exceptions of other types are not caught here and fail the test.
        e->Delete();
        return false;
    }
}

// Fills each list of a resource except the sub-views, which lets the round trip show how a list
// missing from the XML is stored. The root's name, "Common", replaces the name the object was
// constructed with.
const char kResource[] =
    "<Common Class='Resource'>"
    "<Bitmaps Class='Bitmaps'><Logo Class='Bitmap' FileName='logo.bmp' Mode='Mask'/></Bitmaps>"
    "<Controls Class='Controls'><Ok Class='Control' Style='Flash' FileName='ok.swf'/></Controls>"
    "<Icons Class='Icons'><A Class='Icon'/><B Class='Icon'/></Icons>"
    "<VirtualCtrls Class='VirtualCtrls'><Pic Class='VirtualCtrl' Type='Image' "
    "FileName='p.gif' Param='-2' Mask='M'/></VirtualCtrls>"
    "<Speed Class='Param' Value='12'/><Mode Class='Param' Value='x'/>"
    "</Common>";

}  // namespace

TEST(LocalizeArchive, ItemFormsByteForByte) {
    CLocalizeString text(_T("Caption"));
    text.LoadFromXMLString(
        _T("<Caption Class='String' Data='Hi' TextColor='#1' ")
        _T("TextColorIn='#2' TextColorOut='#3' TextAlign='Right' Font='F'/>"));
    // No class or object name leads this form, only the values, with the alignment "Right" as 2.
    // That is why the object read back below is still called "Other".
    const Bytes textForm =
        Concat({Text("F"), Text("Hi"), Text("#1"), Text("#2"), Text("#3"), Int(2)});
    EXPECT_EQ(Stored(text), textForm);

    CLocalizeBitmap bitmap(_T("Back"));
    bitmap.LoadFromXMLString(_T("<Back Class='Bitmap' FileName='b.bmp' Mode='Matrix'/>"));
    // Here the class and object names come first, so reading the form back renames the object to
    // "Back". The second file text and the colour are not in the XML and are stored as their
    // defaults.
    const Bytes bitmapForm = Concat({Text("Bitmap"), Text("Back"), Text("b.bmp"),
                                     Text("!No File Description!"), Int(4), Text("#00FFFFFF")});
    EXPECT_EQ(Stored(bitmap), bitmapForm);

    CLocalizeColor color(_T("Ink"));
    color.LoadFromXMLString(_T("<Ink Class='Color' Data='-1'/>"));
    EXPECT_EQ(Stored(color), Concat({Text("Color"), Text("Ink"), Int(-1)}));

    CLocalizeDialog dialog(_T("D"));
    // Six different numbers, so that two swapped fields would show. The effects are hexadecimal
    // texts: 0x0000000A is stored as 10 and 0x0000000C as 12.
    dialog.LoadFromXMLString(
        _T("<D Class='Dialog' ClientHeight='7' ClientWidth='8' OpenTime='9' ")
        _T("OpenEffect='0x0000000A' CloseTime='11' CloseEffect='0x0000000C'/>"));
    EXPECT_EQ(Stored(dialog),
              Concat({Int(7), Int(8), Int(9), Int(10), Int(11), Int(12)}));  // no base part

    // Views, icons, rectangles and parameters store nothing.
    CLocalizeSubView view(_T("V"));
    CLocalizeIcon icon(_T("I"));
    CLocalizeRect rect(_T("R"));
    CLocalizeParam param(_T("P"));
    for (CObject* empty : std::initializer_list<CObject*>{&view, &icon, &rect, &param})
        EXPECT_TRUE(Stored(*empty).empty());

    // And each form reads back into a fresh object.
    CLocalizeString textBack(_T("Other"));
    ASSERT_TRUE(Load(textBack, textForm));
    EXPECT_EQ(textBack.GetString(), CString(_T("Hi")));
    EXPECT_EQ(textBack.GetColorOut(), CString(_T("#3")));
    EXPECT_EQ(textBack.GetTextAlign(), taRight);
    EXPECT_EQ(textBack._GetObjectName(), CString(_T("Other")));
    CLocalizeBitmap bitmapBack(_T("Other"));
    ASSERT_TRUE(Load(bitmapBack, bitmapForm));
    EXPECT_EQ(bitmapBack._GetObjectName(), CString(_T("Back")));
    EXPECT_EQ(bitmapBack.GetMode(), bdmMatrix);
    EXPECT_EQ(bitmapBack.GetFileName(), CString(_T("b.bmp")));
}

// A file written by a later version, or damaged, may hold values beyond a list:
// they come back as they were, stored again unchanged, and read as unknown.
TEST(LocalizeArchive, ValuesBeyondTheListsAreKeptAsTheyWere) {
    CLocalizeString text(_T("T"));
    CLocalizeControl control(_T("C"));
    CLocalizeVirtualCtrl virtualCtrl(_T("V"));
    CLocalizeMenu menu;
    CLocalizeToolBarButton button;
    CLocalizeToolBar bar;
    struct Case {
        CCustomObject& object;
        // Each form has the layout its class stores, with at least one number outside the known
        // values. The reference means the objects above must outlive this table.
        Bytes form;
    } cases[] = {
        {text, Concat({Text("F"), Text("Hi"), Text("#1"), Text("#2"), Text("#3"), Int(77)})},
        {control, Concat({Int(-5), Text("ok.swf")})},
        {virtualCtrl, Concat({Int(1000), Text("p.gif"), Int(-1), Text("M")})},
        {menu, Concat({Int(9), Text("Open"), Text("b.bmp"), Text("open"), Int(-2), Int(8), Int(1),
                       Text("#1"), Text("#2"), Text("#3"), Text("F")})},
        {button, Concat({Text("Go"), Text("go.ico"), Text("go"), Int(1), Int(64), Int(3)})},
        {bar, Concat({Int(123456), Int(80), Int(51), Text("#1"), Text("#2")})},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(Narrow(c.object._GetClassName()));
        ASSERT_TRUE(Load(c.object, c.form));
        // Storing again must give the same bytes, so a loader that clamped or replaced an unknown
        // number would fail here.
        EXPECT_EQ(Stored(c.object), c.form);
    }
    // The stored style -5 and, on the next line, the alignment 77 have no name of their own, so
    // the text forms fall back to "Standard" and "Center".
    EXPECT_EQ(control.GetControlStyleString(), CString(_T("Standard")));
    EXPECT_EQ(CUtility::TextAlignString(text.GetTextAlign()), CString(_T("Center")));
}

TEST(LocalizeArchive, ResourceRoundTripKeepsSubObjectsNotParameters) {
    CLocalizeResource resource(_T("R"));
    resource.LoadFromXMLString(CString(kResource));
    // Each list starts with its class name, its object name and a count. A bitmap then brings its
    // own names, a control just its style and file, and an icon no bytes at all, so the count 2 of
    // the icons is followed directly by the next list. The sub-views are written with count 0. The
    // last number counts the two parameters, whose names and values are left out.
    const Bytes form = Concat({
        Text("Resource"),
        Text("Common"),
        Text("Bitmaps"),
        Text("Bitmaps"),
        Int(1),
        Text("Bitmap"),
        Text("Logo"),
        Text("logo.bmp"),
        Text("!No File Description!"),
        Int(5),
        Text("#00FFFFFF"),
        Text("Controls"),
        Text("Controls"),
        Int(1),
        Int(3),
        Text("ok.swf"),
        Text("Icons"),
        Text("Icons"),
        Int(2),
        Text("SubViews"),
        Text("SubViews"),
        Int(0),
        Text("VirtualCtrls"),
        Text("VirtualCtrls"),
        Int(1),
        Int(1),
        Text("p.gif"),
        Int(-2),
        Text("M"),
        Text("Container"),
        Int(2),
    });
    EXPECT_EQ(Stored(resource), form);

    CLocalizeResource back(_T("Fresh"));
    // Gives the target a parameter of its own first, to show that loading empties the list instead
    // of adding to it.
    back.LoadFromXMLString(_T("<Fresh Class='Resource'><Old Class='Param'/></Fresh>"));
    ASSERT_TRUE(back.ParamExist(_T("Old")));
    ASSERT_TRUE(Load(back, form));
    EXPECT_EQ(back._GetObjectName(), CString(_T("Common")));
    EXPECT_EQ(back.GetBitmaps()->GetBitmap(_T("Logo"))->GetMode(), bdmMask);
    ASSERT_EQ(back.GetControls()->GetCount(), 1);
    // A control's form holds no name: it comes back under its class's.
    EXPECT_EQ(back.GetControls()->GetControl(_T("Control"))->GetControlStyle(), csFlash);
    EXPECT_EQ(back.GetControls()->GetControl(0)->GetAssociateFileName(), CString(_T("ok.swf")));
    // The icons have no bytes in the form; both are made again from the count alone.
    EXPECT_EQ(back.GetIcons()->GetCount(), 2);
    EXPECT_EQ(back.GetVirtualCtrls()->GetVirtualCtrl(0)->GetParamEx(), -2);
    // The parameter list is emptied and its stored count names nothing to restore.
    EXPECT_FALSE(back.ParamExist(_T("Old")));
    EXPECT_FALSE(back.ParamExist(_T("Speed")));
    // The last four bytes are the parameter count. It was 2 in the form, but the loaded object has
    // no parameters left and stores 0; everything before it is unchanged.
    EXPECT_EQ(Stored(back), Concat({Bytes(form.begin(), form.end() - 4), Int(0)}));
}

TEST(LocalizeArchive, ApplicationRoundTrip) {
    CLocalizeApp app(_T("Updater"));
    app.GetResources()->Add(new CLocalizeResource(_T("Common")));
    auto* dialog = new CLocalizeDialog(_T("About"));
    dialog->LoadFromXMLString(_T("<About Class='Dialog' ClientWidth='120'/>"));
    app.GetDialogs()->Add(dialog);
    const Bytes form = Stored(app);

    CLocalizeApp back(_T("Other"));
    ASSERT_TRUE(Load(back, form));
    EXPECT_EQ(back._GetObjectName(), CString(_T("Updater")));
    ASSERT_EQ(back.GetResources()->GetCount(), 1);
    EXPECT_EQ(back.GetResources()->GetLocalizeResource(0)->_GetObjectName(), CString(_T("Common")));
    ASSERT_EQ(back.GetDialogs()->GetCount(), 1);
    // A dialog's form carries no name, so the lookup goes by position and the width is what
    // identifies it.
    EXPECT_EQ(back.GetDialogs()->GetLocalizeDialog(0)->GetWidth(), 120);
    EXPECT_EQ(Stored(back), form);
}

TEST(LocalizeArchive, DamagedFormsAreRefused) {
    CLocalizeResource resource(_T("R"));
    resource.LoadFromXMLString(CString(kResource));
    const Bytes form = Stored(resource);
    // Every shortened form fails, whatever it was cut in.
    for (size_t cut = 0; cut < form.size(); ++cut) {
        // A fresh object for each cut, so that nothing from an earlier, partly finished load can
        // affect the next. Cut 0 is refused by Load itself, the others by the archive.
        CLocalizeResource loaded(_T("R"));
        EXPECT_FALSE(Load(loaded, Bytes(form.begin(), form.begin() + cut))) << cut;
    }

    // Counts that claim more than the bytes that follow: a string's and a list's.
    const size_t fileNameCount = Concat({Text("Resource"), Text("Common"), Text("Bitmaps"),
                                         Text("Bitmaps"), Int(1), Text("Bitmap"), Text("Logo")})
                                     .size();
    // The bytes before a field give its offset. The bitmap's file name count sits at 66, where the
    // form holds 8 for "logo.bmp", and the count of controls at 144, where it holds 1.
    const size_t controlCount =
        Concat({Text("Resource"), Text("Common"), Text("Bitmaps"), Text("Bitmaps"), Int(1),
                Text("Bitmap"), Text("Logo"), Text("logo.bmp"), Text("!No File Description!"),
                Int(5), Text("#00FFFFFF"), Text("Controls"), Text("Controls")})
            .size();
    for (size_t at : {fileNameCount, controlCount}) {
        // The largest signed value, and a modest one that still exceeds the whole form of 287
        // bytes.
        for (std::int32_t count : {0x7FFFFFFF, 1000}) {
            Bytes damaged = form;
            const Bytes value = Int(count);
            // Overwrites the four bytes in place, so the form keeps its length and only the claim
            // is wrong.
            std::copy(value.begin(), value.end(), damaged.begin() + static_cast<long>(at));
            CLocalizeResource loaded(_T("R"));
            EXPECT_FALSE(Load(loaded, damaged)) << at << " " << count;
        }
    }

    // The text item's own strings, cut inside its last text.
    const Bytes textForm =
        Concat({Text("F"), Text("Hi"), Text("#1"), Text("#2"), Int(40), Bytes{'#', '3'}});
    CLocalizeString text(_T("T"));
    // The last count promises 40 characters where two follow.
    EXPECT_FALSE(Load(text, textForm));
}
