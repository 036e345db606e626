// Image lists, the IP address control, the animation, the tooltip, the tab
// control, and what every common control shares (creation in both widths,
// InitCommonControlsEx).
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CommonTestParent.h"
#include "machine/CommonControls.h"
#include "machine/Drawing.h"
#include "machine/Render.h"
#include "win32/resource_script.h"

namespace {

using cctest::Parent;
using Lines = std::vector<std::string>;

// Keeps the first line of the rendering and cuts it after the position and size, leaving what the
// control says about itself. The search passes the closing bracket and the blank after it, then
// stops at the next blank: "at (0,0) 50x50 stopped #164" gives "stopped #164". When no blank
// follows the size, the result is the empty string, which is how a closed animation reads.
std::string Tail(HWND control) {
    std::string line = plat::RenderWindow(control);
    line = line.substr(0, line.find('\n'));
    size_t at = line.find(" at (");
    at = line.find(' ', line.find(')', at) + 2);
    return at == std::string::npos ? "" : line.substr(at + 1);
}

// The buffer holds 127 characters and the terminator, so a longer window text comes back cut. The
// conversion to UTF-8 lets the tests compare with plain narrow literals.
std::string TextOf(HWND h) {
    WCHAR text[128] = {};
    GetWindowTextW(h, text, 128);
    return plat::Utf16ToUtf8(text);
}

// A 24-bit bitmap of w x h, as a bitmap resource holds it.
std::vector<BYTE> BitmapResource(int w, int h) {
    // A 40-byte header followed by three zero bytes for each pixel. Bitmap rows are padded to four
    // bytes, and this sum adds no padding, so w has to be a multiple of 4. For 48 x 16 a row takes
    // 144 bytes, the pixels 2304 and the whole resource 2344.
    std::vector<BYTE> bytes(40 + static_cast<size_t>(w * 3 * h), 0);
    // Copied byte by byte because the vector gives no promise that an offset is aligned for a
    // 32-bit write.
    auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&bytes[at], &v, 4); };
    put32(0, 40);
    put32(4, static_cast<uint32_t>(w));
    put32(8, static_cast<uint32_t>(h));
    // Planes and bits per pixel are 16-bit fields stored low byte first. The vector starts out
    // zeroed, so setting the low byte is enough.
    bytes[12] = 1;   // planes
    bytes[14] = 24;  // bits per pixel
    return bytes;
}

// Gives every test a module with a bitmap (200), an "AVI" resource (164) and a string (300), plus
// a parent window that logs what the controls tell it. Tests read that log with parent.Take(),
// which answers what has come in since the previous call, so a call whose result is ignored serves
// to empty the log.
class CommonControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        module = GetModuleHandleW(nullptr);
        // The size is chosen for the image list test: 48 pixels cut into three images of 16 or two
        // of 24.
        bitmap = BitmapResource(48, 16);
        // The bitmap has to be filled before this, since its entry is built from the buffer's
        // address and length.
        data = {{plat::RT_BITMAP_ID, 200, LANG_NEUTRAL, bitmap.data(),
                 static_cast<DWORD>(bitmap.size())},
                {u"AVI", 164, LANG_NEUTRAL, "RIFF", 4}};
        // The tooltip test names this string by its number, through MAKEINTRESOURCEW(300).
        strings = {{MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 300, u"From resources"}};
        plat::ModuleResources resources;
        resources.data = data;
        resources.strings = strings;
        // The token is what TearDown hands back to undo the registration, so each test starts by
        // registering the resources afresh for the same module.
        token = plat::RegisterModuleResources(module, resources);
    }
    void TearDown() override { plat::UnregisterModuleResources(token); }

    HMODULE module = nullptr;
    std::vector<BYTE> bitmap;
    std::vector<plat::ResourceData> data;
    std::vector<plat::ResourceString> strings;
    uint64_t token = 0;
    Parent parent;
};

TEST_F(CommonControlsTest, ClassesExistInBothWidthsAndInitialisationChecksItsRecord) {
    InitCommonControls();
    INITCOMMONCONTROLSEX good{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    // The record is two DWORDs, 8 bytes, so a stated size of 4 has to be refused.
    INITCOMMONCONTROLSEX bad{4, ICC_BAR_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&good));
    EXPECT_FALSE(InitCommonControlsEx(&bad));
    // Read before the next call, which fails too and could set another error.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));

    for (const char* name : {PROGRESS_CLASSA, TRACKBAR_CLASSA, UPDOWN_CLASSA, WC_TREEVIEWA,
                             WC_IPADDRESSA, ANIMATE_CLASSA, TOOLTIPS_CLASSA, WC_TABCONTROLA}) {
        HWND narrow = CreateWindowExA(0, name, "", WS_CHILD, 0, 0, 10, 10, parent.hwnd, nullptr,
                                      nullptr, nullptr);
        // Stops the test at the first class that is missing, because the calls below need a
        // window.
        ASSERT_TRUE(narrow) << name;
        char got[64] = {};
        GetClassNameA(narrow, got, 64);
        // The comparison minds case, so the class must report its name exactly as the constant
        // spells it.
        EXPECT_STREQ(got, name);
        DestroyWindow(narrow);
    }
}

TEST_F(CommonControlsTest, ImageListsCountReplaceRemoveAndDraw) {
    // Taken first so that the last line can show that each list made here was destroyed and that
    // the refused creations left nothing behind.
    size_t before = plat::ImageListCount();
    // A width of zero, and a height of 40000 on the next call, give no list at all.
    EXPECT_EQ(ImageList_Create(0, 16, ILC_COLOR32, 0, 1), nullptr);
    EXPECT_EQ(ImageList_Create(16, 40000, ILC_COLOR32, 0, 1), nullptr);
    // Starts empty. The 22 is the amount to grow by and not a limit on the number of images.
    HIMAGELIST list = ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 0, 22);
    ASSERT_TRUE(list);

    HBITMAP strip = CreateBitmap(64, 16, 1, 32, nullptr);  // four images side by side
    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    ASSERT_TRUE(strip && icon);
    using Kind = plat::ImageListImage::Kind;
    // One operation on the list, the value it must return, and the number of images there must be
    // afterwards, also when it fails.
    struct Step {
        const char* what;
        std::function<int()> run;
        int result;
        int count;
    };
    // The steps share one list, so their order matters. The strip gives images 0 to 3 and the icon
    // becomes 4; image 1 is then replaced by the icon. Removing image 0 moves the rest down,
    // leaving icon, strip part 2, strip part 3, icon. Growing to 6 adds two blanks, and shrinking
    // to 3 drops them together with the last icon.
    const Step steps[] = {
        {"add a strip", [&] { return ImageList_Add(list, strip, nullptr); }, 0, 4},
        {"add an icon", [&] { return ImageList_AddIcon(list, icon); }, 4, 5},
        {"replace by an icon", [&] { return ImageList_ReplaceIcon(list, 1, icon); }, 1, 5},
        {"replace beyond the end", [&] { return ImageList_ReplaceIcon(list, 9, icon); }, -1, 5},
        {"add nothing", [&] { return ImageList_Add(list, nullptr, nullptr); }, -1, 5},
        {"remove one", [&] { return ImageList_Remove(list, 0); }, TRUE, 4},
        {"remove beyond the end", [&] { return ImageList_Remove(list, 4); }, FALSE, 4},
        {"grow with blanks", [&] { return ImageList_SetImageCount(list, 6); }, TRUE, 6},
        {"shrink", [&] { return ImageList_SetImageCount(list, 3); }, TRUE, 3},
    };
    for (const Step& step : steps) {
        // The operation runs before the count is read, so the count belongs to the state after
        // this step.
        EXPECT_EQ(step.run(), step.result) << step.what;
        EXPECT_EQ(ImageList_GetImageCount(list), step.count) << step.what;
    }
    DeleteObject(strip);  // the list keeps its own copy
    EXPECT_EQ(ImageList_GetImageCount(list), 3);
    std::vector<plat::ImageListImage> images = plat::ImageListImages(list);
    ASSERT_EQ(images.size(), 3u);
    // What is left after the steps: the icon that replaced image 1, then the third and fourth
    // images of the strip.
    EXPECT_EQ(images[0].kind, Kind::Icon);
    EXPECT_EQ(images[1].kind, Kind::Bitmap);
    // The part still counts from the start of the strip, so it stays 2 although the image now has
    // index 1 in the list.
    EXPECT_EQ(images[1].part, 2);
    EXPECT_EQ(images[2].kind, Kind::Bitmap);

    int cx = 0, cy = 0;
    EXPECT_TRUE(ImageList_GetIconSize(list, &cx, &cy));
    EXPECT_EQ(cx, 16);
    EXPECT_EQ(cy, 16);
    // Setting the colour answers the previous one, and a list that was given none answers
    // CLR_NONE.
    EXPECT_EQ(ImageList_SetBkColor(list, RGB(1, 2, 3)), static_cast<COLORREF>(CLR_NONE));
    EXPECT_EQ(ImageList_GetBkColor(list), RGB(1, 2, 3));

    // A memory device context keeps records of what is drawn on it, which are read below to see
    // which drawing call each image led to.
    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(ImageList_Draw(list, 0, dc, 5, 6, ILD_NORMAL));
    EXPECT_TRUE(ImageList_Draw(list, 1, dc, 25, 6, ILD_TRANSPARENT));
    // Three images have indexes 0 to 2, so 3 is the first one refused. It must leave no drawing
    // behind either, hence the two entries expected below.
    EXPECT_FALSE(ImageList_Draw(list, 3, dc, 0, 0, ILD_NORMAL));
    std::vector<plat::ImageListDrawing> drawn = plat::ImageListDrawings(list);
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[1].index, 1);
    EXPECT_EQ(drawn[1].x, 25);
    EXPECT_EQ(drawn[1].style, static_cast<UINT>(ILD_TRANSPARENT));
    std::string records = plat::DumpRecords(plat::DcRecords(dc));
    // An image that came from an icon is drawn as an icon, and one that came from a bitmap is
    // copied with BitBlt.
    EXPECT_NE(records.find("DrawIconEx (5,6)"), std::string::npos) << records;
    EXPECT_NE(records.find("BitBlt (25,6)"), std::string::npos) << records;
    // The size of the whole strip, although one 16 x 16 part is drawn. The program's own strip was
    // deleted earlier, so this comes from the list's copy.
    EXPECT_NE(records.find("64x16"), std::string::npos) << records;
    DeleteDC(dc);

    // The caller owns the icon it gets and has to destroy it; the list keeps its own.
    HICON copy = ImageList_GetIcon(list, 0, ILD_NORMAL);
    EXPECT_TRUE(copy);
    EXPECT_TRUE(DestroyIcon(copy));
    EXPECT_EQ(ImageList_GetIcon(list, 1, ILD_NORMAL), nullptr);  // made from a bitmap

    // A new image size empties the list, since the images it held were cut to the old size.
    EXPECT_TRUE(ImageList_SetIconSize(list, 32, 32));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_TRUE(ImageList_Destroy(list));
    // After the first call the handle names no list. Destroying it again fails, counting gives 0
    // and adding gives -1.
    EXPECT_FALSE(ImageList_Destroy(list));
    EXPECT_EQ(ImageList_GetImageCount(list), 0);
    EXPECT_EQ(ImageList_Add(list, strip, nullptr), -1);

    // The number of images follows from the width asked for: 48 / 16 = 3.
    HIMAGELIST loaded = ImageList_LoadImageW(module, MAKEINTRESOURCEW(200), 16, 1, CLR_NONE,
                                             IMAGE_BITMAP, LR_DEFAULTCOLOR);
    ASSERT_TRUE(loaded);
    EXPECT_EQ(ImageList_GetImageCount(loaded), 3);
    // No bitmap 201 was registered, so there is nothing to make a list from. The next call names a
    // bitmap that exists but asks for images 0 wide, which is refused too.
    EXPECT_EQ(ImageList_LoadImageA(module, MAKEINTRESOURCEA(201), 16, 1, CLR_NONE, IMAGE_BITMAP, 0),
              nullptr);
    EXPECT_EQ(ImageList_LoadImageW(module, MAKEINTRESOURCEW(200), 0, 1, CLR_NONE, IMAGE_BITMAP, 0),
              nullptr);
    ImageList_Destroy(loaded);

    // The same bitmap as a .bmp file.
    std::vector<BYTE> file = {'B', 'M'};
    // The file header is 14 bytes. Resizing leaves zeros in the fields that are not set below.
    file.resize(14);
    // The file size is 14 + 2344 = 2358 bytes, and the pixels start at 54, behind both headers.
    uint32_t size = static_cast<uint32_t>(14 + bitmap.size()), offset = 14 + 40;
    std::memcpy(&file[2], &size, 4);
    std::memcpy(&file[10], &offset, 4);
    // A bitmap resource is a bitmap file without its file header, so the same bytes follow
    // unchanged.
    file.insert(file.end(), bitmap.begin(), bitmap.end());
    HANDLE out =
        CreateFileW(u"C:\\strip.bmp", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(out, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
    // The file was opened without sharing, so it has to be closed before the list can open it.
    CloseHandle(out);
    HIMAGELIST fromFile = ImageList_LoadImageA(nullptr, "C:\\strip.bmp", 24, 0, CLR_NONE,
                                               IMAGE_BITMAP, LR_LOADFROMFILE);
    ASSERT_TRUE(fromFile);
    // The same 48 pixels cut into images 24 wide: 48 / 24 = 2.
    EXPECT_EQ(ImageList_GetImageCount(fromFile), 2);
    EXPECT_EQ(ImageList_LoadImageA(nullptr, "C:\\none.bmp", 24, 0, CLR_NONE, IMAGE_BITMAP,
                                   LR_LOADFROMFILE),
              nullptr);
    ImageList_Destroy(fromFile);
    // The three lists made above have been destroyed by now, so the count is back where it began.
    EXPECT_EQ(plat::ImageListCount(), before);
}

TEST_F(CommonControlsTest, IpAddressFieldsBlanksAndRanges) {
    HWND ip = parent.Child(WC_IPADDRESSW, 0, 1110);
    ASSERT_TRUE(ip);
    // A start value other than 0 shows that the control itself writes the 0 expected below.
    DWORD address = 1;
    EXPECT_TRUE(SendMessageW(ip, IPM_ISBLANK, 0, 0));
    // The answer is the number of fields that are filled in, not a success flag, so a blank
    // control answers 0.
    EXPECT_EQ(SendMessageW(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)), 0);
    EXPECT_EQ(address, 0u);
    // Blank fields have no digits, but the three dots between the four fields remain.
    EXPECT_EQ(TextOf(ip), "...");

    SendMessageW(ip, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 10));
    EXPECT_EQ(SendMessageW(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)), 4);
    // The first field sits in the highest byte of the DWORD and the fourth in the lowest.
    EXPECT_EQ(FIRST_IPADDRESS(address), 192u);
    EXPECT_EQ(SECOND_IPADDRESS(address), 168u);
    EXPECT_EQ(THIRD_IPADDRESS(address), 1u);
    EXPECT_EQ(FOURTH_IPADDRESS(address), 10u);
    EXPECT_EQ(TextOf(ip), "192.168.1.10");
    EXPECT_EQ(Tail(ip), "address 192.168.1.10");
    // An address set by the program is not reported to the parent.
    EXPECT_TRUE(parent.Take().empty());

    EXPECT_TRUE(SendMessageW(ip, IPM_SETRANGE, 0, MAKEIPRANGE(10, 20)));
    // Fields run from 0 to 3, so field 4 is refused. The next call is refused because its lowest
    // value, 9, is above its highest, 2.
    EXPECT_FALSE(SendMessageW(ip, IPM_SETRANGE, 4, MAKEIPRANGE(0, 1)));
    EXPECT_FALSE(SendMessageW(ip, IPM_SETRANGE, 1, MAKEIPRANGE(9, 2)));
    // Blanks the fields so that the typing below starts from "...". The range of field 0 stays in
    // force.
    SendMessageW(ip, IPM_CLEARADDRESS, 0, 0);
    EXPECT_EQ(Tail(ip), "address blank");

    // One field typed by the user. The parent's log and the whole text are compared afterwards,
    // and the cases build on each other, so each text still shows what the earlier ones typed.
    struct Typing {
        int field;
        const char16_t* text;
        int answer;  // what the parent puts into iValue, -2 to leave it
        Lines log;
        const char* shown;
    };
    // Field 0 has the range 10 to 20, so 5 becomes 10. Field 2 has the full range and 300 becomes
    // 255. The 7 in field 3 is reported as typed and then replaced by the parent's 42. An empty
    // text is reported as -1 and blanks field 2. In each case IPN_FIELDCHANGED comes before the
    // general change command, 768.
    const Typing typing[] = {
        {0, u"5", -2, {"IPN_FIELDCHANGED 0 10", "COMMAND 1110 768"}, "10..."},
        {2, u"300", -2, {"IPN_FIELDCHANGED 2 255", "COMMAND 1110 768"}, "10..255."},
        {3, u"7", 42, {"IPN_FIELDCHANGED 3 7", "COMMAND 1110 768"}, "10..255.42"},
        {2, u"", -2, {"IPN_FIELDCHANGED 2 -1", "COMMAND 1110 768"}, "10...42"},
    };
    for (const Typing& t : typing) {
        parent.onNotify = [&](NMHDR* nm) -> LRESULT {
            // The control takes over what the parent leaves in iValue, so a changed value ends up
            // in the field.
            if (t.answer != -2) reinterpret_cast<NMIPADDRESS*>(nm)->iValue = t.answer;
            return 0;
        };
        plat::IpAddressUserType(ip, t.field, t.text);
        EXPECT_EQ(parent.Take(), t.log) << t.shown;
        EXPECT_EQ(TextOf(ip), t.shown);
    }
    // Two fields are filled, 0 and 3. The blank ones count as 0 in the address, so 0 alone does
    // not tell a blank field from a typed zero; the returned number does.
    EXPECT_EQ(SendMessageW(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)), 2);
    EXPECT_EQ(address, static_cast<DWORD>(MAKEIPADDRESS(10, 0, 0, 42)));
    EXPECT_FALSE(SendMessageW(ip, IPM_ISBLANK, 0, 0));

    // Window text is split into fields and goes through the same ranges, so 172 becomes 20, the
    // highest value set for field 0.
    SetWindowTextW(ip, u"172.16.0.1");
    EXPECT_EQ(SendMessageW(ip, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)), 4);
    EXPECT_EQ(address, static_cast<DWORD>(MAKEIPADDRESS(20, 16, 0, 1)));  // field 0 kept in range

    // The text given at creation is parsed in the same way, so the control starts out filled.
    HWND given = parent.Child(WC_IPADDRESSW, 0, 1111, u"10.0.0.7");
    EXPECT_EQ(SendMessageW(given, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&address)), 4);
    EXPECT_EQ(TextOf(given), "10.0.0.7");
}

TEST_F(CommonControlsTest, AnimationOpensPlaysAndStops) {
    // Created directly because the module has to be passed as the window's instance: ACM_OPENW
    // with a wParam of 0 looks for its resource there.
    HWND clip =
        CreateWindowExW(0, ANIMATE_CLASSW, nullptr, WS_CHILD | WS_VISIBLE | ACS_CENTER, 0, 0, 50,
                        50, parent.hwnd, reinterpret_cast<HMENU>(1117), module, nullptr);
    ASSERT_TRUE(clip);
    // Nothing has been opened yet, so playing fails. The arguments ask for endless repeats from
    // the first frame to the last.
    EXPECT_FALSE(SendMessageW(clip, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, -1)));
    // There is no "AVI" resource 165; the registered one is 164.
    EXPECT_FALSE(SendMessageW(clip, ACM_OPENW, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(165))));
    EXPECT_TRUE(SendMessageW(clip, ACM_OPENW, 0, reinterpret_cast<LPARAM>(MAKEINTRESOURCEW(164))));
    // Without ACS_AUTOPLAY, opening a clip leaves it stopped.
    EXPECT_EQ(Tail(clip), "stopped #164");
    EXPECT_TRUE(SendMessageW(clip, ACM_PLAY, static_cast<WPARAM>(-1), MAKELONG(0, -1)));
    EXPECT_TRUE(SendMessageW(clip, ACM_ISPLAYING, 0, 0));
    EXPECT_EQ(Tail(clip), "playing #164");
    EXPECT_TRUE(SendMessageW(clip, ACM_STOP, 0, 0));
    // One start (1) and one stop (2). The failed calls at the top must not have told the parent
    // anything.
    EXPECT_EQ(parent.Take(), (Lines{"COMMAND 1117 1", "COMMAND 1117 2"}));

    // A file; playing at once with ACS_AUTOPLAY; closing stops it.
    HANDLE file =
        CreateFileW(u"C:\\clip.avi", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    // An empty file will do, since the test needs no frames, just a path that exists.
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    HWND autoplay = parent.Child(ANIMATE_CLASSW, ACS_AUTOPLAY, 1118);
    EXPECT_FALSE(SendMessageA(autoplay, ACM_OPENA, 0, reinterpret_cast<LPARAM>("C:\\missing.avi")));
    // The path differs in case from the file just created and must still be found, while the
    // rendering keeps the caller's spelling.
    EXPECT_TRUE(SendMessageA(autoplay, ACM_OPENA, 0, reinterpret_cast<LPARAM>("C:\\CLIP.AVI")));
    EXPECT_EQ(Tail(autoplay), "playing C:\\CLIP.AVI");
    // Opening with a null name closes the clip. As it was playing, the parent is told of the stop
    // as well.
    EXPECT_TRUE(SendMessageW(autoplay, ACM_OPENW, 0, 0));
    EXPECT_EQ(Tail(autoplay), "");
    EXPECT_EQ(parent.Take(), (Lines{"COMMAND 1118 1", "COMMAND 1118 2"}));
}

TEST_F(CommonControlsTest, TooltipToolsTextsAndTheTipShown) {
    HWND tip =
        CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                        WS_POPUP | TTS_BALLOON | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, parent.hwnd, nullptr, nullptr, nullptr);
    HWND edit = parent.Child(u"CommonTestParent", 0, 1097);
    ASSERT_TRUE(tip && edit);

    TTTOOLINFOW small{};
    small.cbSize = TTTOOLINFOW_V1_SIZE;  // an older caller's record
    // With TTF_IDISHWND the uId holds a window handle and not a number, so the hover below has to
    // name this tool by the edit's handle.
    small.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    small.hwnd = parent.hwnd;
    small.uId = reinterpret_cast<UINT_PTR>(edit);
    small.lpszText = const_cast<LPWSTR>(u"Enter the &SSID");
    TTTOOLINFOA narrow{};
    narrow.cbSize = sizeof narrow;
    narrow.hwnd = parent.hwnd;
    narrow.uId = 5;
    narrow.rect = {0, 0, 10, 10};
    // The byte 0xE9 lies outside ASCII, so getting the same text back below shows that both
    // conversions use the same code page.
    narrow.lpszText = const_cast<LPSTR>("Cl\xe9 WEP");
    TTTOOLINFOW fromResource{};
    fromResource.cbSize = sizeof fromResource;
    fromResource.hwnd = parent.hwnd;
    fromResource.uId = 6;
    fromResource.hinst = module;
    // A number in place of a text is looked up among the strings of hinst.
    fromResource.lpszText = MAKEINTRESOURCEW(300);
    // Differs from a valid record in its size alone, so the size must be what gets it refused.
    TTTOOLINFOW tooSmall = small;
    tooSmall.cbSize = 8;
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&small)));
    EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&narrow)));
    EXPECT_TRUE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&fromResource)));
    EXPECT_FALSE(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tooSmall)));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 3);

    // Texts in both widths; an old caller's buffer is taken to hold 80 characters.
    WCHAR wide[8] = {};
    TTTOOLINFOW ask = small;
    ask.lpszText = wide;
    // The 8 counts the terminator, so seven characters of "Enter the &SSID" fit. A tool is found
    // by its hwnd and uId, which is why a copy of its record can be used to ask.
    SendMessageW(tip, TTM_GETTEXTW, 8, reinterpret_cast<LPARAM>(&ask));
    EXPECT_EQ(plat::Utf16ToUtf8(wide), "Enter t");
    // The call below passes 0 as the size, so the buffer must have the full 80 characters.
    char text[80] = {};
    TTTOOLINFOA askA{};
    askA.cbSize = TTTOOLINFOA_V2_SIZE;
    askA.hwnd = parent.hwnd;
    askA.uId = 5;
    askA.lpszText = text;
    SendMessageA(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&askA));
    EXPECT_STREQ(text, "Cl\xe9 WEP");
    askA.uId = 6;
    SendMessageA(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&askA));
    EXPECT_STREQ(text, "From resources");
    // Changing the text in our own record does nothing by itself; the update message carries it to
    // the tool with the same hwnd and uId.
    narrow.lpszText = const_cast<LPSTR>("Key");
    SendMessageA(tip, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&narrow));
    askA.uId = 5;
    SendMessageA(tip, TTM_GETTEXTA, 0, reinterpret_cast<LPARAM>(&askA));
    EXPECT_STREQ(text, "Key");

    // Answers the previous width, where -1 means that no limit was set.
    EXPECT_EQ(SendMessageW(tip, TTM_SETMAXTIPWIDTH, 0, 200), -1);
    EXPECT_EQ(SendMessageW(tip, TTM_GETMAXTIPWIDTH, 0, 0), 200);
    EXPECT_TRUE(SendMessageW(tip, TTM_SETTITLEW, TTI_INFO, reinterpret_cast<LPARAM>(u"SSID")));
    SendMessageW(tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, 30000);
    EXPECT_EQ(SendMessageW(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 30000);
    // Empties the log so that the list checked below holds shows and pops alone.
    parent.Take();

    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_TRUE(plat::TooltipUserHover(tip, parent.hwnd, reinterpret_cast<UINT_PTR>(edit)));
    EXPECT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(plat::TooltipShownText(tip), u"Enter the SSID");  // the '&' is taken out
    // The tools are listed with their texts as stored, '&' included, whereas the balloon shows the
    // title and the cleaned text.
    EXPECT_EQ(Tail(tip),
              "tools: \"Enter the &SSID\" | \"Key\" | \"From resources\"; "
              "balloon \"SSID: Enter the SSID\"");
    // Moving straight to another tool ends the first tip before the second one shows.
    EXPECT_TRUE(plat::TooltipUserHover(tip, parent.hwnd, 5));
    EXPECT_EQ(plat::TooltipShownText(tip), u"Key");
    // Switching the tooltip off hides the tip on show and makes later hovers fail.
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_FALSE(plat::TooltipUserHover(tip, parent.hwnd, 5));
    // The first hover shows; the second pops that tip and shows its own; switching off pops again.
    // The hover that failed adds nothing.
    EXPECT_EQ(parent.Take(), (Lines{"TTN_SHOW", "TTN_POP", "TTN_SHOW", "TTN_POP"}));

    // Tracking shows a tool's tip whether or not the tooltip is active.
    EXPECT_TRUE(
        SendMessageW(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&fromResource)));
    // The low word is x and the high word y, both in screen coordinates, as GetWindowRect
    // confirms.
    SendMessageW(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(120, 80));
    RECT rc{};
    GetWindowRect(tip, &rc);
    EXPECT_EQ(rc.left, 120);
    EXPECT_EQ(rc.top, 80);
    EXPECT_EQ(plat::TooltipShownText(tip), u"From resources");
    EXPECT_TRUE(
        SendMessageW(tip, TTM_TRACKACTIVATE, FALSE, reinterpret_cast<LPARAM>(&fromResource)));
    EXPECT_EQ(plat::TooltipShownText(tip), u"");

    // A callback text is asked of the tool's window when shown.
    TTTOOLINFOW asked{};
    asked.cbSize = sizeof asked;
    asked.hwnd = parent.hwnd;
    asked.uId = 7;
    asked.lpszText = LPSTR_TEXTCALLBACKW;
    SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&asked));
    parent.onNotify = [](NMHDR* nm) -> LRESULT {
        // Other notifications reach this handler too, and their records have no lpszText to fill,
        // so the code is checked before the cast.
        if (nm->code == TTN_GETDISPINFOW)
            reinterpret_cast<NMTTDISPINFOW*>(nm)->lpszText = const_cast<LPWSTR>(u"Asked");
        return 0;
    };
    // The tooltip is still switched off from the earlier part, and a hover would fail.
    SendMessageW(tip, TTM_ACTIVATE, TRUE, 0);
    EXPECT_TRUE(plat::TooltipUserHover(tip, parent.hwnd, 7));
    EXPECT_EQ(plat::TooltipShownText(tip), u"Asked");
    // Deleting the tool whose tip is on show has to hide the tip too. Three tools remain.
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&asked));
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 3);
    DestroyWindow(tip);
}

TEST_F(CommonControlsTest, TabsSelectionAndClicks) {
    HWND tabs = parent.Child(WC_TABCONTROLW, 0, 12320);
    ASSERT_TRUE(tabs);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    // Inserts a tab with a text and a value of its own. The answer is the index the tab really
    // got, which may differ from the one asked for.
    auto insert = [&](int at, const char16_t* text, LPARAM param) {
        TCITEMW item{};
        item.mask = TCIF_TEXT | TCIF_PARAM;
        item.pszText = const_cast<LPWSTR>(text);
        item.lParam = param;
        return SendMessageW(tabs, TCM_INSERTITEMW, at, reinterpret_cast<LPARAM>(&item));
    };
    EXPECT_EQ(insert(0, u"General", 1), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);  // the first tab is selected
    EXPECT_EQ(insert(5, u"Ports", 2), 1);                   // beyond the end: appended
    TCITEMA narrow{};
    narrow.mask = TCIF_TEXT;
    narrow.pszText = const_cast<LPSTR>("Sharing");
    // Put in front of the others, so their indexes go up by one. The selection follows its tab and
    // not its number.
    EXPECT_EQ(SendMessageA(tabs, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&narrow)), 0);
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);  // General moved along
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 3);
    EXPECT_EQ(Tail(tabs), "tabs: Sharing | General* | Ports");

    char text[4] = {};
    TCITEMA get{};
    get.mask = TCIF_TEXT | TCIF_PARAM;
    get.pszText = text;
    // The limit counts the terminator, so "Ports" is cut to three characters.
    get.cchTextMax = 4;
    EXPECT_TRUE(SendMessageA(tabs, TCM_GETITEMA, 2, reinterpret_cast<LPARAM>(&get)));
    EXPECT_STREQ(text, "Por");
    // The value stored with the tab has moved along with it from index 1 to 2.
    EXPECT_EQ(get.lParam, 2);
    EXPECT_FALSE(SendMessageA(tabs, TCM_GETITEMA, 3, reinterpret_cast<LPARAM>(&get)));

    // Answers the tab that was selected before, here General at 1; an index beyond the end answers
    // -1.
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 2, 0), 1);
    EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 7, 0), -1);
    EXPECT_TRUE(parent.Take().empty());  // a program's own change is not told

    // Captured by reference, so changing it later changes what the handler answers.
    LRESULT refuse = 0;
    parent.onNotify = [&](NMHDR* nm) -> LRESULT {
        // A nonzero answer to TCN_SELCHANGING stops the change. The other notifications get 0.
        return nm->code == TCN_SELCHANGING ? refuse : 0;
    };
    plat::TabUserClick(tabs, 0);
    EXPECT_EQ(parent.Take(), (Lines{"TCN_SELCHANGING", "TCN_SELCHANGE", "NM_CLICK"}));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0);
    refuse = 1;
    plat::TabUserClick(tabs, 1);
    // A refused click ends after the question: neither a change nor a click is reported.
    EXPECT_EQ(parent.Take(), Lines{"TCN_SELCHANGING"});
    plat::TabUserClick(tabs, 0);
    // The tab clicked is already selected, so there is no change to ask about. That also shows
    // that the refused click left the selection on tab 0.
    EXPECT_EQ(parent.Take(), Lines{"NM_CLICK"});

    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEITEM, 0, 0));
    // The selected tab was the one deleted, and no neighbour takes its place.
    EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), -1);
    EXPECT_FALSE(SendMessageW(tabs, TCM_DELETEITEM, 5, 0));
    EXPECT_TRUE(SendMessageW(tabs, TCM_DELETEALLITEMS, 0, 0));
    EXPECT_EQ(SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
}

}  // namespace
