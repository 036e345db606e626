// Menus, toolbars and keyboard accelerators: the key names and the flag mapping
// as tables, their XML and archive forms, deep copies, and the accelerator table
// the system builds from a list.
#include <gtest/gtest.h>

#include <vector>

#include "Dictionary.h"
#include "LocalizeAccelerator.h"
#include "LocalizeMenu.h"
#include "LocalizeTestSupport.h"
#include "LocalizeToolBar.h"
#include "XMLDocumentAbstract.h"
#include "machine/Prompts.h"

namespace {

// The own kernel writes this line before the root element. The expected bodies below leave it out,
// so each comparison puts it in front.
const CString kDeclaration = _T("<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n");

// The library's own kernel for one scope: the written forms below are its own.
struct OwnKernel {
    // Reads the current kernel before the constructor's body replaces it. The choice is a static
    // setting that outlives the test, hence the need to put it back.
    CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
    OwnKernel() { CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN); }
    // Runs also when a failed ASSERT leaves the test early, so the following tests find the kernel
    // they had before.
    ~OwnKernel() { CXMLDocumentAbstract::SetXMLKernel(kept); }
};

// The object's archive form read back into another object.
template <class T>
void ArchiveInto(T& from, T& to) {
    // Stores and loads through one memory file. The storing archive must be closed before the
    // rewind, or its buffered bytes would be missing when the second archive reads.
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        from.Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    // There is no handler here: a refused form would throw out of the helper and fail the test.
    to.Serialize(ar);
    ar.Close();
}

// Modifiers, key and command as decimal numbers, for example "9/79/100". The modifiers are a BYTE,
// which to_string prints as a number and not as a character.
std::string Shown(const ACCEL& a) {
    return std::to_string(a.fVirt) + "/" + std::to_string(a.key) + "/" + std::to_string(a.cmd);
}

}  // namespace

// Names match in any case, and several may share a code, as the three names for 21 do. Letters and
// digits have their character codes, so "VK_F" is 70, while a number after the F makes a function
// key: "VK_F24" is 112 + 23 = 135. A number out of range, a missing prefix, a trailing space, an
// empty text and null all give 0.
TEST(LocalizeAccelerators, KeyNamesGiveTheirVirtualKeyCodes) {
    const struct {
        LPCTSTR name;
        WORD code;
    } rows[] = {
        {_T("VK_LBUTTON"), 1},
        {_T("VK_BACK"), 8},
        {_T("VK_RETURN"), 13},
        {_T("VK_KANA"), 21},
        {_T("VK_HANGEUL"), 21},
        {_T("VK_HANGUL"), 21},
        {_T("VK_HANJA"), 25},
        {_T("VK_KANJI"), 25},
        {_T("VK_ESCAPE"), 27},
        {_T("VK_SPACE"), 32},
        {_T("VK_HELP"), 47},
        {_T("VK_LWIN"), 91},
        {_T("VK_MULTIPLY"), 106},
        {_T("VK_DIVIDE"), 111},
        {_T("VK_NUMLOCK"), 144},
        {_T("VK_LSHIFT"), 160},
        {_T("VK_PROCESSKEY"), 229},
        {_T("VK_ATTN"), 246},
        {_T("VK_OEM_CLEAR"), 254},
        {_T("VK_0"), 48},
        {_T("VK_9"), 57},
        {_T("VK_A"), 65},
        {_T("VK_Z"), 90},
        {_T("VK_F"), 70},
        {_T("VK_NUMPAD0"), 96},
        {_T("VK_NUMPAD9"), 105},
        {_T("VK_F1"), 112},
        {_T("VK_F24"), 135},
        {_T("vk_f1"), 112},
        {_T("Vk_Oem_Clear"), 254},
        // Not key names.
        {_T("VK_F25"), 0},
        {_T("VK_F0"), 0},
        {_T("F1"), 0},
        {_T("VK_10"), 0},
        {_T("VK_NUMPAD10"), 0},
        {_T(""), 0},
        {_T("VK_A "), 0},
        {nullptr, 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CLocalizeAccelerator::GetKeyCode(row.name), row.code)
            << (row.name ? Narrow(row.name) : "(null)");
}

// Only the four low bits count, and the lowest one set decides alone: 1 gives FVIRTKEY with
// FCONTROL (1 + 8 = 9), 2 gives FNOINVERT, 4 gives FSHIFT and 8 gives FVIRTKEY. So 6 (4 + 2) acts
// as 2, 12 (8 + 4) as 4, and 15 as 1. With those bits clear, as in 16 or 0xFFFFFFF0, the result is
// 0.
TEST(LocalizeAccelerators, FlagsChooseTheModifiersByTheirLowestBit) {
    const struct {
        DWORD flags;
        BYTE fVirt;
    } rows[] = {
        {0, 0},           {1, FVIRTKEY | FCONTROL},
        {2, FNOINVERT},   {3, 9},
        {4, FSHIFT},      {6, 2},
        {8, FVIRTKEY},    {12, 4},
        {15, 9},          {16, 0},
        {0xFFFFFFF0u, 0},
    };
    for (const auto& row : rows) {
        const CLocalizeAccelerator accelerator(_T("Open"), _T("VK_O"), row.flags);
        // The null dictionary is allowed: it leaves the command at 0 and does not touch the
        // modifiers.
        EXPECT_EQ(accelerator.GetAccel(nullptr).fVirt, row.fVirt) << row.flags;
    }
}

// The dictionary maps a command's name, in any case, to its number as text. The number is cut to
// 16 bits, so "65537" becomes 65537 - 65536 = 1. Text that is no number, an unknown name, a null
// name and a null dictionary all give 0, so a 0 does not tell which of these happened.
TEST(LocalizeAccelerators, CommandsAreLookedUpInTheDictionary) {
    CDictionary commands;
    commands.Add(_T("Open"), _T("100"));
    commands.Add(_T("OPEN"), _T("7"));  // a later duplicate is never reached
    commands.Add(_T("Wide"), _T("65537"));
    commands.Add(_T("Words"), _T("abc"));
    const struct {
        CDictionary* dictionary;
        LPCTSTR name;
        WORD code;
    } rows[] = {
        {&commands, _T("Open"), 100}, {&commands, _T("open"), 100}, {&commands, _T("Wide"), 1},
        {&commands, _T("Words"), 0},  {&commands, _T("Save"), 0},   {&commands, nullptr, 0},
        {nullptr, _T("Open"), 0},
    };
    for (const auto& row : rows)
        EXPECT_EQ(CLocalizeAccelerator::GetCommandCode(row.dictionary, row.name), row.code)
            << (row.name ? Narrow(row.name) : "(null)");

    // An unknown key and an unknown command still make an entry.
    const CLocalizeAccelerator unknown(_T("Save"), _T("VK_NOTHING"), 8);
    // Flags 8 give FVIRTKEY, which is 1; the key name and the command are unknown and give 0 each.
    EXPECT_EQ(Shown(unknown.GetAccel(&commands)), "1/0/0");
}

TEST(LocalizeAccelerators, ListRoundTripsAndBuildsTheSystemTable) {
    const OwnKernel kernel;
    CLocalizeAccelerators list;
    // The return value is the position of the new entry, counted from 0.
    EXPECT_EQ(list.AddAccelerator(_T("Open"), _T("VK_O"), 1), 0);
    // This overload takes an object made by the caller, which the test hands over and does not
    // delete. The key's lower-case spelling is kept and written out as it stands.
    EXPECT_EQ(list.AddAccelerator(new CLocalizeAccelerator(_T("Help"), _T("vk_f1"), 8)), 1);
    list.AddAccelerator(_T("Delete"), _T("VK_DELETE"), 4);
    const CString body =
        _T("<Accelerators Class='Accelerators'>\r\n")
        _T("  <Accelerator Class='Accelerator'>\r\n")
        _T("    <Key>VK_O</Key>\r\n")
        _T("    <Command>Open</Command>\r\n")
        _T("    <Flags>1</Flags>\r\n")
        _T("  </Accelerator>\r\n")
        _T("  <Accelerator Class='Accelerator'>\r\n")
        _T("    <Key>vk_f1</Key>\r\n")
        _T("    <Command>Help</Command>\r\n")
        _T("    <Flags>8</Flags>\r\n")
        _T("  </Accelerator>\r\n")
        _T("  <Accelerator Class='Accelerator'>\r\n")
        _T("    <Key>VK_DELETE</Key>\r\n")
        _T("    <Command>Delete</Command>\r\n")
        _T("    <Flags>4</Flags>\r\n")
        _T("  </Accelerator>\r\n")
        _T("</Accelerators>");
    EXPECT_EQ(Narrow(list.ToXMLString()), Narrow(kDeclaration + body));

    CLocalizeAccelerators loaded;
    loaded.LoadFromXMLString(body + _T(""));
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(Narrow(loaded.ToXMLString()), Narrow(kDeclaration + body));
    EXPECT_EQ(loaded.GetAccelerator(1)->GetKey(), CString(_T("vk_f1")));
    // Every element here has the same name, and a lookup by name returns the first match.
    EXPECT_EQ(loaded.GetAccelerator(_T("Accelerator")), loaded.GetAccelerator(0));
    // Valid positions are 0 to 2; one past the end and a negative one both give null.
    EXPECT_EQ(loaded.GetAccelerator(3), nullptr);
    EXPECT_EQ(loaded.GetAccelerator(-1), nullptr);

    // Elements without values take the defaults.
    CLocalizeAccelerators bare;
    bare.LoadFromXMLString(_T("<A Class='Accelerators'><K Class='Accelerator'/></A>"));
    ASSERT_EQ(bare.GetCount(), 1);
    EXPECT_EQ(bare.GetAccelerator(0)->GetKey(), CString(_T("VK_A")));
    EXPECT_EQ(bare.GetAccelerator(0)->GetCommand(), CString(_T("!Untitled!")));
    EXPECT_EQ(bare.GetAccelerator(0)->GetFlags(), 0u);
    // The entry keeps the name of its element, so "K" finds it although its values are all
    // defaults.
    EXPECT_EQ(bare.GetAccelerator(_T("K"))->GetKey(), CString(_T("VK_A")));

    CDictionary commands;
    // Spelled unlike the list's "Open", which still has to find it. "Delete" has no number here,
    // so its entry will carry command 0.
    commands.Add(_T("open"), _T("100"));
    commands.Add(_T("Help"), _T("200"));
    HACCEL table = loaded.CreateAcceleratorTableW(&commands);
    ASSERT_NE(table, nullptr);
    // With a null buffer the system call copies nothing and returns the number of entries, which
    // gives the size needed for the real copy.
    ASSERT_EQ(CopyAcceleratorTableW(table, nullptr, 0), 3);
    std::vector<ACCEL> entries(3);
    CopyAcceleratorTableW(table, entries.data(), 3);
    // Flags 1 give 9, "VK_O" is the character code 79, and the command is 100. The next entry has
    // flags 8, giving 1, and F1 as 112; the last has flags 4, giving 4, and the delete key as 46.
    EXPECT_EQ(Shown(entries[0]), "9/79/100");
    EXPECT_EQ(Shown(entries[1]), "1/112/200");
    EXPECT_EQ(Shown(entries[2]), "4/46/0");
    // The handle belongs to whoever asked for the table, so the test destroys it.
    EXPECT_TRUE(DestroyAcceleratorTable(table));

    // The system refuses an empty table; the list hands that answer on.
    CLocalizeAccelerators empty;
    // Cleared first, so the error read below can only come from this attempt.
    SetLastError(0);
    EXPECT_EQ(empty.CreateAcceleratorTableW(&commands), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    // A copy owns its own accelerators.
    auto copy = std::make_unique<CLocalizeAccelerators>(loaded);
    ASSERT_EQ(copy->GetCount(), 3);
    EXPECT_NE(copy->GetAccelerator(0), loaded.GetAccelerator(0));
    // The copy goes first and the original is read afterwards; entries shared between the two
    // would be gone by then.
    copy.reset();
    EXPECT_EQ(loaded.GetAccelerator(2)->GetCommand(), CString(_T("Delete")));

    // The archive form of one accelerator is its own values.
    CLocalizeAccelerator stored(_T("Print"), _T("VK_P"), 3);
    CLocalizeAccelerator read;
    // The target starts with default values, so the three read back must have come from the
    // archive.
    ArchiveInto(stored, read);
    EXPECT_EQ(read.GetCommand(), CString(_T("Print")));
    EXPECT_EQ(read.GetKey(), CString(_T("VK_P")));
    EXPECT_EQ(read.GetFlags(), 3u);
}

TEST(LocalizeMenus, BareElementLoadsDefaultsAndWritesThemBack) {
    const OwnKernel kernel;
    CLocalizeMenu menu;
    menu.LoadFromXMLString(_T("<Menu Class='Menu'/>"));
    EXPECT_EQ(menu.GetString(), CString(_T("!Untitled!")));
    EXPECT_EQ(menu.GetCommand(), CString(_T("!Untitled!")));
    EXPECT_EQ(menu.GetBitmap(), CString(_T("!No File Description!")));
    EXPECT_EQ(menu.GetControlStyle(), csStandard);
    EXPECT_EQ(menu.GetMenuOption(), moStandard);
    EXPECT_EQ(menu.GetMenuType(), mtString);
    EXPECT_TRUE(menu.GetEnable());
    // Caption, command and bitmap are at their placeholder texts and are left out of the written
    // element, while colours and font are written even when empty.
    EXPECT_EQ(Narrow(menu.ToXMLString()),
              Narrow(kDeclaration +
                     _T("<Menu Class='Menu' Style='Standard' Option='Standard' Type='String' ")
                     _T("Enable='TRUE' BackgroundColor='' BorderColor='' TextColor='' Font=''>")
                     _T("\r\n</Menu>")));

    // The constructor's flag chooses a separator; without it the item is a plain text entry.
    EXPECT_EQ(CLocalizeMenu(true).GetMenuType(), mtSeparator);
    EXPECT_EQ(CLocalizeMenu().GetMenuType(), mtString);
}

TEST(LocalizeMenus, TreeRoundTripsFindsCommandsAndCopiesDeeply) {
    const OwnKernel kernel;
    // The attributes stand in the order in which the menu writes them, which is what lets the
    // loaded tree be compared with this same text.
    const CString body =
        _T("<Menu Class='Menu' Style='Standard' Option='Standard' Type='String' Enable='TRUE' ")
        _T("BackgroundColor='#00FFFFFF' BorderColor='' TextColor='' Font='Menu'>\r\n")
        _T("  <File Class='Menu' String='&amp;File' Style='Bmp' Command='FileMenu' ")
        _T("FileName='file.bmp' Option='Standard' Type='String' Enable='TRUE' BackgroundColor='' ")
        _T("BorderColor='' TextColor='' Font=''>\r\n")
        _T("    <Open Class='Menu' String='Open' Style='Standard' Command='open' ")
        _T("Option='CheckBox' Type='String' Enable='FALSE' BackgroundColor='' BorderColor='' ")
        _T("TextColor='#000000FF' Font=''>\r\n    </Open>\r\n")
        _T("    <Line Class='Menu' Style='Standard' Option='Standard' Type='Separator' ")
        _T("Enable='TRUE' BackgroundColor='' BorderColor='' TextColor='' Font=''>\r\n    ")
        _T("</Line>\r\n")
        _T("  </File>\r\n")
        _T("  <Again Class='Menu' String='Open again' Style='Standard' Command='OPEN' ")
        _T("Option='Checked' Type='String' Enable='TRUE' BackgroundColor='' BorderColor='' ")
        _T("TextColor='' Font=''>\r\n  </Again>\r\n")
        _T("</Menu>");
    CLocalizeMenu menu;
    menu.LoadFromXMLString(body + _T(""));
    // Counts direct children only: File and Again. Open and Line belong to File.
    ASSERT_EQ(menu.GetCount(), 2);
    EXPECT_EQ(Narrow(menu.ToXMLString()), Narrow(kDeclaration + body));

    CLocalizeMenu* file = menu.GetMenu(0);
    ASSERT_NE(file, nullptr);
    // The entity in the XML is read as a plain ampersand, and written as an entity again in the
    // comparison above.
    EXPECT_EQ(file->GetString(), CString(_T("&File")));
    EXPECT_EQ(file->GetControlStyle(), csBmp);
    EXPECT_EQ(file->GetBitmap(), CString(_T("file.bmp")));
    EXPECT_EQ(file->GetMenu(1)->GetMenuType(), mtSeparator);
    EXPECT_EQ(menu.GetMenu(2), nullptr);
    EXPECT_EQ(menu.GetMenu(-1), nullptr);

    // Depth first: the nested "open" comes before the later sibling "OPEN".
    EXPECT_EQ(menu.FindMenu(_T("Open")), file->GetMenu(0));
    // The search goes by command, not by caption, and ignores case: "filemenu" finds the item
    // whose command is "FileMenu".
    EXPECT_EQ(menu.FindMenu(_T("filemenu")), file);
    EXPECT_EQ(menu.FindMenu(_T("Close")), nullptr);
    EXPECT_EQ(file->GetMenu(0)->GetMenuOption(), moCheckBox);
    EXPECT_FALSE(file->GetMenu(0)->GetEnable());

    auto copy = std::make_unique<CLocalizeMenu>(menu);
    EXPECT_EQ(Narrow(copy->ToXMLString()), Narrow(kDeclaration + body));
    EXPECT_NE(copy->GetMenu(0), menu.GetMenu(0));
    // Changes an item two levels down in the copy. The original still reads "Open" afterwards, so
    // the sub-menus of sub-menus are copied too.
    copy->GetMenu(0)->GetMenu(0)->SetString(_T("Changed"));
    copy.reset();
    EXPECT_EQ(menu.GetMenu(0)->GetMenu(0)->GetString(), CString(_T("Open")));

    // The archive form carries this item's values, not its sub-menus.
    CLocalizeMenu read;
    // File has two sub-menus, yet the item read back has none.
    ArchiveInto(*file, read);
    EXPECT_EQ(read.GetCount(), 0);
    EXPECT_EQ(read.GetString(), CString(_T("&File")));
    EXPECT_EQ(read.GetCommand(), CString(_T("FileMenu")));
    EXPECT_EQ(read.GetBitmap(), CString(_T("file.bmp")));
    EXPECT_EQ(read.GetControlStyle(), csBmp);
    CLocalizeMenu open;
    ArchiveInto(*file->GetMenu(0), open);
    EXPECT_EQ(open.GetMenuOption(), moCheckBox);
    EXPECT_FALSE(open.GetEnable());
    EXPECT_EQ(open.GetTextColor(), CString(_T("#000000FF")));

    // Menus keep no files: the sum over the sub-menus, and a word to the user.
    plat::ResetPrompts();
    CDictionary files;
    // A sum of 0 and an empty dictionary, although File names a bitmap.
    EXPECT_EQ(menu.InventoryFiles(&files, _T("tag")), 0);
    EXPECT_EQ(files.GetCount(), 0);
    ASSERT_FALSE(plat::PromptRecords().empty());
    EXPECT_EQ(plat::PromptRecords().front().text, std::u16string(u"non impl\u00e9ment\u00e9 !!"));
    plat::ResetPrompts();
}

TEST(LocalizeToolBars, ButtonStylesByName) {
    const LPCTSTR names[] = {_T("Separator"), _T("Button"), _T("CheckBox"), _T("Group"),
                             _T("CheckGroup")};
    // The position in the table is also the style's number, so both directions are checked for
    // each value, with the name in upper case as well.
    for (int v = 0; v <= 4; ++v) {
        EXPECT_EQ(CLocalizeToolBarButton::ButtonStyleString(v), CString(names[v]));
        EXPECT_EQ(CLocalizeToolBarButton::ButtonStyle(names[v]), v);
        CString upper(names[v]);
        upper.MakeUpper();
        EXPECT_EQ(CLocalizeToolBarButton::ButtonStyle(upper), v);
    }
    // A name has to match in full apart from its case: "Button " with its trailing space counts as
    // unknown, like null and the empty text.
    for (LPCTSTR other : {static_cast<LPCTSTR>(nullptr), _T(""), _T("Radio"), _T("Button ")})
        EXPECT_EQ(CLocalizeToolBarButton::ButtonStyle(other), bsSeparator);
    for (int other : {-1, 5, 100})
        EXPECT_EQ(CLocalizeToolBarButton::ButtonStyleString(other), CString(_T("Separator")));
}

TEST(LocalizeToolBars, ToolBarRoundTripsWithItsButtons) {
    const OwnKernel kernel;
    CLocalizeToolBar bar;
    EXPECT_EQ(bar.GetButton(), CSize(80, 51));
    // The image is the button less 10 in width and 24 in height: 80 x 51 gives 70 x 27, and the
    // 100 x 60 loaded below gives 90 x 36.
    EXPECT_EQ(bar.GetImage(), CSize(70, 27));
    // Four children, of which three are taken: the last has another class and is skipped. Gap has
    // a style that is not in the list, Plain has none at all.
    bar.LoadFromXMLString(
        _T("<Tools Class='ToolBar' Style='WinXP' Width='100' Height='60' CtrlColor='#00FFFFFF'>")
        _T("<Print Class='ToolBarButton' Style='CheckGroup'><String>Print</String>")
        _T("<FileName>print.ico</FileName><Command>PrintCmd</Command><Enable>FALSE</Enable>")
        _T("<Index>3</Index></Print>")
        _T("<Gap Class='ToolBarButton' Style='Spacer'/>")
        _T("<Plain Class='ToolBarButton'/>")
        _T("<Other Class='Button'/>")
        _T("</Tools>"));
    EXPECT_EQ(bar.GetControlStyle(), csWinXP);
    EXPECT_EQ(bar.GetButton(), CSize(100, 60));
    EXPECT_EQ(bar.GetImage(), CSize(90, 36));
    EXPECT_EQ(bar.GetCtrlColor(), CString(_T("#00FFFFFF")));
    EXPECT_EQ(bar.GetTextColor(), CString(_T("#00000000")));
    ASSERT_EQ(bar.GetCount(), 3);

    const CLocalizeToolBarButton* print = bar.GetToolBarButton(_T("Print"));
    ASSERT_NE(print, nullptr);
    EXPECT_EQ(print->GetButtonStyle(), bsCheckGroup);
    EXPECT_EQ(print->GetString(), CString(_T("Print")));
    EXPECT_EQ(print->GetIcon(), CString(_T("print.ico")));
    EXPECT_EQ(print->GetCommand(), CString(_T("PrintCmd")));
    EXPECT_FALSE(print->GetEnable());
    EXPECT_EQ(print->GetIndex(), 3);
    // An unknown style name makes a separator, but a missing style makes an ordinary button, as
    // the next entry shows.
    EXPECT_EQ(bar.GetToolBarButton(1)->GetButtonStyle(), bsSeparator);
    const CLocalizeToolBarButton* plain = bar.GetToolBarButton(2);
    EXPECT_EQ(plain->GetButtonStyle(), bsButton);
    EXPECT_EQ(plain->GetString(), CString(_T("!Untitled!")));
    EXPECT_EQ(plain->GetIcon(), CString(_T("!No File Description!")));
    EXPECT_EQ(plain->GetCommand(), CString(_T("!Untitled!")));
    EXPECT_TRUE(plain->GetEnable());
    EXPECT_EQ(bar.GetToolBarButton(3), nullptr);
    // Unlike the search for menu commands, this lookup by name is case-sensitive.
    EXPECT_EQ(bar.GetToolBarButton(_T("print")), nullptr);

    const CString written = bar.ToXMLString();
    CLocalizeToolBar reloaded;
    // Cuts off the declaration, so that the text handed to the loader begins at the root element.
    reloaded.LoadFromXMLString(written.Mid(kDeclaration.GetLength()));
    EXPECT_EQ(Narrow(reloaded.ToXMLString()), Narrow(written));
    EXPECT_EQ(reloaded.GetImage(), CSize(90, 36));
    EXPECT_EQ(reloaded.GetToolBarButton(0)->GetIndex(), 3);

    auto copy = std::make_unique<CLocalizeToolBar>(bar);
    EXPECT_EQ(Narrow(copy->ToXMLString()), Narrow(written));
    EXPECT_NE(copy->GetToolBarButton(0), bar.GetToolBarButton(0));
    // Destroys the copy with its buttons before the original's first button is read again.
    copy.reset();
    EXPECT_EQ(bar.GetToolBarButton(0)->GetCommand(), CString(_T("PrintCmd")));

    // Archive forms: the toolbar's own values (the image size follows), and a
    // button's.
    CLocalizeToolBar readBar;
    ArchiveInto(bar, readBar);
    EXPECT_EQ(readBar.GetCount(), 0);
    EXPECT_EQ(readBar.GetControlStyle(), csWinXP);
    // A new toolbar starts with an image of 70 x 27, so this size shows that loading the button
    // size from the archive also works out the image anew.
    EXPECT_EQ(readBar.GetImage(), CSize(90, 36));
    EXPECT_EQ(readBar.GetCtrlColor(), CString(_T("#00FFFFFF")));
    CLocalizeToolBarButton readButton;
    ArchiveInto(*bar.GetToolBarButton(0), readButton);
    EXPECT_EQ(readButton.GetButtonStyle(), bsCheckGroup);
    EXPECT_EQ(readButton.GetIcon(), CString(_T("print.ico")));
    EXPECT_EQ(readButton.GetIndex(), 3);
    EXPECT_FALSE(readButton.GetEnable());

    plat::ResetPrompts();
    CDictionary files;
    EXPECT_EQ(bar.InventoryFiles(&files, _T("tag")), 0);
    EXPECT_EQ(files.GetCount(), 0);
    const auto prompts = plat::PromptRecords();
    // One for the toolbar and three for its buttons. Records left from earlier calls would spoil
    // the count, which is why they are cleared before the inventory.
    ASSERT_EQ(prompts.size(), 4u);  // the toolbar and each of its buttons
    for (const auto& prompt : prompts) EXPECT_EQ(prompt.text, std::u16string(u"not implemented"));
    plat::ResetPrompts();
}
