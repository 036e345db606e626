// Tag scripts: tags read into names and parameters, script files cut into their
// header, data and script sections, searches, substitution, and scripts written
// back and read again. Files are written in the build's characters, as the
// reader takes them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Dictionary.h"
#include "LocalizeTestSupport.h"
#include "Script.h"
#include "ScriptFactory.h"
#include "ScriptItem.h"
#include "ScriptSequencer.h"
#include "machine/Root.h"

namespace {

// The Windows path of a file of the machine root's C:\scripts, and its host path.
std::filesystem::path HostPath(const char* name) {
    // Creating the folder on each call lets a test write its first script into a fresh machine
    // root; without it the unchecked stream in WriteScript would write nothing.
    const auto folder = std::filesystem::path(plat::RootPath()) / "c" / "scripts";
    std::filesystem::create_directories(folder);
    return folder / name;
}

CString WindowsPath(const char* name) { return CString(_T("C:\\scripts\\")) + CString(name); }

// Writes the text in the build's characters and answers the Windows path.
CString WriteScript(const char* name, const CString& text) {
    // Binary mode keeps the "\r\n" pairs as they are, and truncation removes a longer text that an
    // earlier test or table row left under the same name.
    std::ofstream out(HostPath(name), std::ios::binary | std::ios::trunc);
    // The length counts characters, so it is scaled to bytes: "<ONE>" takes 5 bytes with one-byte
    // characters and 10 with two-byte ones. No terminator follows the text.
    out.write(reinterpret_cast<const char*>(text.GetString()),
              static_cast<std::streamsize>(text.GetLength() * sizeof(TCHAR)));
    return WindowsPath(name);
}

CString ReadBack(const char* name) {
    std::ifstream in(HostPath(name), std::ios::binary);
    // The extra parentheses around the first iterator make this an object; without them it would
    // declare a function.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The byte count is divided back into characters, since the file holds no terminator to stop
    // at. A file that cannot be opened gives an empty text.
    return CString(reinterpret_cast<const TCHAR*>(bytes.data()),
                   static_cast<int>(bytes.size() / sizeof(TCHAR)));
}

// "name|key=value|key=value" of an item.
std::string Shown(CScriptItem* item) {
    // Item lookups answer null outside the list, so a wrong index shows up as text in a failed
    // comparison instead of a crash.
    if (!item) return "(null)";
    std::string shown = Narrow(item->GetName());
    // A parameter with neither key nor value shows as "|=", which makes stray pieces of a tag
    // visible in the expected texts.
    for (const auto& [key, value] : PairsOf(*item->GetDictionary()))
        shown += "|" + key + "=" + value;
    return shown;
}

std::vector<std::string> Items(CScript* script) {
    std::vector<std::string> items;
    // A null script gives the same empty list as a script without items; tests that care about the
    // difference compare the pointer itself.
    for (int i = 0; script && i < script->GetCount(); ++i)
        items.push_back(Shown(script->GetItem(i)));
    return items;
}

using Lines = std::vector<std::string>;

// Twelve tags in all: four for header and data, five in Start, three in Stop. The indentation and
// line breaks between tags belong to no item.
const CString kFixture =
    _T("<HEAD Version=2>\r\n")
    _T("</HEAD>\r\n")
    _T("<DATA>\r\n")
    _T("</DATA>\r\n")
    _T("<SCRIPT Name=Start>\r\n")
    _T("  <PRINT Text=Hello#20World Copies=2>\r\n")
    _T("  <>\r\n")
    _T("  <NOTE Owner=it's Mode=Fast>\r\n")
    _T("</SCRIPT>\r\n")
    _T("<SCRIPT Name=Stop>\r\n")
    _T("  <EJECT Tray=1>\r\n")
    _T("</SCRIPT>\r\n");

}  // namespace

TEST(ScriptTags, TagsReadIntoNamesAndParameters) {
    // Parameters are split at single blanks and then at the first "=". So "b=1  c=2" holds an
    // empty piece between its two blanks, shown as "|=", while "b=x=y" keeps "x=y" as its value. A
    // piece without "=" leaves key and value empty, and a quote is not kept: "it's" ends as "it".
    const struct {
        LPCTSTR text;
        std::string shown;
    } cases[] = {
        {_T("<PRINT>"), "PRINT"},
        {_T("<PRINT Copies=2 Tray=Upper>"), "PRINT|Copies=2|Tray=Upper"},
        {_T("<A Text=Hello#20big#20World>"), "A|Text=Hello big World"},
        {_T("<A Key#20=x>"), "A|Key#20=x"},  // only values are decoded
        {_T("<A Owner=it's>"), "A|Owner=it"},
        {_T("<A Owner='quoted'>"), "A|Owner="},
        {_T("<A Text=\"two words\">"), "A|Text=two|="},
        {_T("<A b=1  c=2>"), "A|b=1|=|c=2"},
        {_T("<A flag>"), "A|="},
        {_T("<A b=x=y>"), "A|b=x=y"},
        {_T("<A =v>"), "A|=v"},
        {_T("<>"), ""},
        {_T("< >"), "|="},
        {_T("<<A>>"), "A"},
    };
    for (const auto& c : cases) {
        CScriptItem item(c.text);
        EXPECT_EQ(Shown(&item), c.shown) << Narrow(c.text);
    }

    // Text that is not a tag empties the parameters and keeps the name.
    CScriptItem item(_T("<KEEP a=1>"));
    for (LPCTSTR other : {_T("KEEP b=2"), _T("<KEEP b=2"), _T("KEEP b=2>"), _T(""),
                          static_cast<LPCTSTR>(nullptr)}) {
        // The item is refilled before each bad text, so that every turn starts with a parameter to
        // lose. Had the bad text been read, "b=2" would show.
        item.SetData(_T("<KEEP a=1>"));
        item.SetData(other);
        EXPECT_EQ(Shown(&item), "KEEP") << (other ? Narrow(other) : "(null)");
    }
    CScriptItem blank;
    EXPECT_EQ(Shown(&blank), "");
}

TEST(ScriptTags, WrittenFormAndComparison) {
    CScriptItem item(_T("<PRINT Text=Hello#20World Copies=2>"));
    // The written form holds the decoded value, so the "#20" of the source text does not come
    // back.
    EXPECT_EQ(Narrow(item.GetData()), "<PRINT Text=Hello World Copies=2>");
    EXPECT_EQ(item.Script(), item.GetData());
    item.SetName(_T("EJECT"));
    item.GetDictionary()->DeleteAll();
    EXPECT_EQ(Narrow(item.GetData()), "<EJECT>");

    // A tag far longer than a line still comes back whole.
    CString value;
    // The repeating alphabet makes a lost or shifted piece of the value show in the comparison,
    // which a single repeated letter would not.
    for (int i = 0; i < 600; ++i) value += static_cast<TCHAR>('a' + i % 26);
    CScriptItem longTag(_T("<LONG Text=") + value + _T(" End=1>"));
    EXPECT_EQ(longTag.GetData(), _T("<LONG Text=") + value + _T(" End=1>"));

    CScriptItem same(_T("<EJECT Tray=1>"));
    CScriptItem lower(_T("<eject>"));
    // Zero means equal. Only the names count here: "<EJECT>" equals "<EJECT Tray=1>" although the
    // parameters differ, but "eject" in lower case is another name.
    EXPECT_EQ(item.Equals(&same), 0);
    EXPECT_NE(item.Equals(&lower), 0);
    EXPECT_NE(item.Equals(nullptr), 0);
}

TEST(ScriptTags, MarkersRunFromAnOpeningToTheNextClosingBracket) {
    CScriptMarker marker;
    marker.Assign(_T("text <A b=1> more <> <B <C> < end"));
    Lines seen;
    // The position is both where the search starts and where it stopped. A found marker leaves it
    // on the closing bracket: after "<B <C>" it is 26, the index of the last ">". The inner "<"
    // does not start a marker of its own.
    int position = 0;
    CString out;
    while (marker.GetNextMarker(position, out) >= 0) seen.push_back(Narrow(out));
    EXPECT_EQ(seen, (Lines{"<A b=1>", "<>", "<B <C>"}));
    // The last "<" has no ">": position and text stay.
    EXPECT_EQ(position, marker.Str().Find(_T("<C>")) + 2);
    EXPECT_EQ(Narrow(out), "<B <C>");
    // A negative start is refused with -1 and is not corrected to the start of the text.
    int before = -1;
    EXPECT_EQ(marker.GetNextMarker(before, out), -1);
    EXPECT_EQ(before, -1);

    // Both copies are taken before the source is emptied and compared afterwards, so a copy that
    // merely shared the source's text would be noticed.
    CScriptMarker copy(marker);
    CScriptMarker assigned;
    assigned = marker;
    marker.Assign(nullptr);
    EXPECT_EQ(Narrow(copy.Str()), "text <A b=1> more <> <B <C> < end");
    EXPECT_EQ(assigned.Str(), copy.Str());
    EXPECT_TRUE(marker.Str().IsEmpty());
}

TEST(ScriptFiles, SequencerCutsTheFileIntoItsSections) {
    CScriptManager manager;
    // The path has to be set before Build, which reads the file through this factory.
    manager.GetFactory()->SetPath(WriteScript("fixture.tsc", kFixture));
    EXPECT_EQ(manager.GetFactory()->GetPath(), WindowsPath("fixture.tsc"));
    manager.Build();
    EXPECT_EQ(manager.GetFactory()->GetBuffer(), kFixture);

    // A section keeps its opening and closing tags as items, so an empty section still counts two.
    EXPECT_EQ(Items(manager.GetHeader()), (Lines{"HEAD|Version=2", "/HEAD"}));
    EXPECT_EQ(Items(manager.GetData()), (Lines{"DATA", "/DATA"}));
    ASSERT_EQ(manager.GetCount(), 2);
    EXPECT_EQ(Items(manager.Scripts(0)),
              (Lines{"SCRIPT|Name=Start", "PRINT|Text=Hello World|Copies=2", "",
                     "NOTE|Owner=it|Mode=Fast", "/SCRIPT"}));
    EXPECT_EQ(Items(manager.Scripts(1)), (Lines{"SCRIPT|Name=Stop", "EJECT|Tray=1", "/SCRIPT"}));
    EXPECT_EQ(manager.Scripts(2), nullptr);
    EXPECT_EQ(manager.Scripts(-1), nullptr);
    // The name is looked for in the Name parameter of a script's first item, without regard to
    // case. The answer is the list's own pointer, not a copy.
    EXPECT_EQ(manager.GetScripts()->GetScript(_T("start")), manager.Scripts(0));
    EXPECT_EQ(manager.GetScripts()->GetScript(_T("STOP")), manager.Scripts(1));
    EXPECT_EQ(manager.GetScripts()->GetScript(_T("Pause")), nullptr);
    EXPECT_EQ(manager.GetScripts()->GetScript(static_cast<LPCTSTR>(nullptr)), nullptr);
    EXPECT_EQ(manager.GetVirtualData()->GetCount(), 0);

    // Building again reads the file again and appends.
    manager.Build();
    // Two items from each build make four. The scripts now run Start, Stop, Start, Stop, so index
    // 3 is the second Stop.
    EXPECT_EQ(manager.GetHeader()->GetCount(), 4);
    EXPECT_EQ(manager.GetData()->GetCount(), 4);
    ASSERT_EQ(manager.GetCount(), 4);
    EXPECT_EQ(Items(manager.Scripts(3)), Items(manager.Scripts(1)));

    // The plain build takes every tag of the file.
    CScriptFactory factory;
    factory.SetPath(WindowsPath("fixture.tsc"));
    CScript all;
    factory.Build(&all);
    EXPECT_EQ(all.GetCount(), 12);
    EXPECT_EQ(Shown(all.GetItem(11)), "/SCRIPT");
}

TEST(ScriptFiles, SectionsWithoutTheirClosingTag) {
    // A section lacking either of its tags yields no items at all, not a partial list. In the
    // third row the data lies before the closing header tag, where the search resumes, so it is
    // missed while the script behind it is found.
    const struct {
        LPCTSTR text;
        Lines header;
        Lines data;
        size_t scripts;
    } cases[] = {
        // Neither closing tag: the scripts are searched from the start.
        {_T("<HEAD a=1><DATA><SCRIPT Name=A><x></SCRIPT>"), {}, {}, 1},
        // No closing header: the data is still searched from the start.
        {_T("<HEAD a=1><DATA><d></DATA><SCRIPT Name=A></SCRIPT>"), {}, {"DATA", "d", "/DATA"}, 1},
        // A closing header without its opening tag: the search goes on from it.
        {_T("<DATA><d></DATA></HEAD><SCRIPT Name=A></SCRIPT>"), {}, {}, 1},
        // A script without its closing tag ends the list.
        {_T("<SCRIPT Name=A></SCRIPT><SCRIPT Name=B><x>"), {}, {}, 1},
        {_T("no tags at all"), {}, {}, 0},
    };
    for (const auto& c : cases) {
        // Building appends, so each row needs a new sequencer; a shared one would carry the
        // scripts of earlier rows.
        CScriptSequencer sequencer;
        sequencer.GetFactory()->SetPath(WriteScript("partial.tsc", c.text));
        sequencer.Build();
        EXPECT_EQ(Items(sequencer.GetHeader()), c.header) << Narrow(c.text);
        EXPECT_EQ(Items(sequencer.GetData()), c.data) << Narrow(c.text);
        EXPECT_EQ(static_cast<size_t>(sequencer.GetCount()), c.scripts) << Narrow(c.text);
    }

    // Null targets are skipped.
    CScriptFactory factory;
    factory.SetPath(WriteScript("partial.tsc", kFixture));
    CScriptArray scripts;
    // Header and data are passed over without a target, yet both scripts behind them are still
    // found.
    factory.AdvancedBuild(nullptr, nullptr, &scripts);
    EXPECT_EQ(scripts.GetCount(), 2);
    factory.AdvancedBuild(nullptr, nullptr, nullptr);
    factory.Build(nullptr);
}

TEST(ScriptFiles, UnreadableFilesKeepTheBuffer) {
    CScriptFactory factory;
    CScript script;
    factory.SetPath(_T("C:\\scripts\\missing.tsc"));
    factory.Build(&script);
    EXPECT_EQ(script.GetCount(), 0);
    EXPECT_EQ(CString(factory.GetBuffer()), CString());

    factory.SetPath(WriteScript("small.tsc", _T("<ONE>")));
    factory.Build(&script);
    factory.SetPath(_T("C:\\scripts\\missing.tsc"));
    factory.Build(&script);  // the earlier file's text again
    // The script was not cleared between the builds: one item comes from reading the file, the
    // other from the buffer kept through the failed read.
    EXPECT_EQ(Items(&script), (Lines{"ONE", "ONE"}));

    // A file beyond the reader's bound is not read either.
    CString big = _T("<BIG>");
    // Doubling stops at the first size beyond the bound. The product is formed in 64 bits, so it
    // cannot overflow an int.
    while (static_cast<ULONGLONG>(big.GetLength()) * sizeof(TCHAR) <= CScriptFactory::kMaxFileBytes)
        big += big;
    factory.SetPath(WriteScript("big.tsc", big));
    // With the script emptied, whatever it holds next comes from this build alone: "ONE" from the
    // kept buffer, and no "BIG".
    script.Clear();
    factory.Build(&script);
    EXPECT_EQ(Items(&script), (Lines{"ONE"}));
}

TEST(ScriptFiles, SavedScriptReadsBackTheSame) {
    CScriptSequencer sequencer;
    sequencer.GetFactory()->SetPath(WriteScript("fixture.tsc", kFixture));
    sequencer.Build();
    // The script stays in the sequencer's list, so the sequencer has to outlive the Store call
    // below.
    CScript* start = sequencer.Scripts(0);
    ASSERT_NE(start, nullptr);

    CScript two;
    two.Add(new CScriptItem(_T("<PRINT Copies=2 Tray=Upper>")));
    two.Add(new CScriptItem(_T("<EJECT>")));
    two.SaveToScript(WindowsPath("two.tsc"));
    // Each item takes a line of its own, and the last one ends with a line break too.
    EXPECT_EQ(Narrow(ReadBack("two.tsc")), "<PRINT Copies=2 Tray=Upper>\r\n<EJECT>\r\n");
    CScriptFactory reader;
    reader.SetPath(WindowsPath("two.tsc"));
    CScript read;
    reader.Build(&read);
    // The round trip is exact here because no value holds a blank or a quote.
    EXPECT_EQ(Items(&read), Items(&two));

    // The blank a "#20" became is written as a blank: read again, it splits the value.
    CScriptFactory writer;
    // The same path serves both ways: Store writes the file and the later Build reads it again.
    writer.SetPath(WindowsPath("start.tsc"));
    writer.Store(start);
    EXPECT_EQ(Narrow(ReadBack("start.tsc")),
              "<SCRIPT Name=Start>\r\n<PRINT Text=Hello World Copies=2>\r\n<>\r\n"
              "<NOTE Owner=it Mode=Fast>\r\n</SCRIPT>\r\n");
    CScript again;
    writer.Build(&again);
    EXPECT_EQ(Items(&again), (Lines{"SCRIPT|Name=Start", "PRINT|Text=Hello|=|Copies=2", "",
                                    "NOTE|Owner=it|Mode=Fast", "/SCRIPT"}));

    // A file that cannot be made is left alone.
    two.SaveToScript(_T("C:\\no\\such\\folder\\x.tsc"));
    two.SaveToScript(nullptr);
    writer.Store(nullptr);
}

TEST(ScriptSearches, FindReplaceAndOwnership) {
    CScript script;
    EXPECT_EQ(script.FindItemPosition(_T("PRINT")), -1);
    EXPECT_EQ(script.Add(new CScriptItem(_T("<PRINT Copies=2 Tray=Upper>"))), 0);
    script.Add(new CScriptItem(_T("<EJECT Tray=Lower>")));
    // The second print tag, in lower case, shows that searches ignore case and stop at the first
    // match: index 0, not 2.
    script.Add(new CScriptItem(_T("<print Paper=A4>")));

    EXPECT_EQ(script.FindItemPosition(_T("print")), 0);
    EXPECT_EQ(script.FindItem(_T("Eject")), script.GetItem(1));
    EXPECT_EQ(script.FindItemPosition(_T("CUT")), -1);
    EXPECT_EQ(script.FindKeyPosition(_T("tray")), 0);
    EXPECT_EQ(script.FindKey(_T("PAPER")), script.GetItem(2));
    EXPECT_EQ(script.FindKeyPosition(nullptr), -1);
    EXPECT_EQ(script.FindValuePosition(_T("lower")), 1);
    EXPECT_EQ(script.FindValue(_T("a4")), script.GetItem(2));
    EXPECT_EQ(script.FindValue(nullptr), nullptr);
    EXPECT_EQ(script.FindValuePosition(_T("Nowhere")), -1);
    EXPECT_EQ(script.GetItem(3), nullptr);
    EXPECT_EQ(script.GetItem(-1), nullptr);

    // Entries apply to keys and values alike: "Tray=Upper" becomes "Bin=Manual", while
    // "Tray=Lower" becomes "Bin=Lower" because "Lower" has no entry.
    CDictionary values;
    values.Add(_T("Upper"), _T("Manual"));
    values.Add(_T("Tray"), _T("Bin"));
    values.Add(_T(""), _T("ignored"));
    CScript target;
    script.Replace(&target, &values);
    EXPECT_EQ(Items(&target),
              (Lines{"PRINT|Copies=2|Bin=Manual", "EJECT|Bin=Lower", "print|Paper=A4"}));
    script.Replace(&script, &values);  // into itself: only its own items are read
    // Three items of its own and three appended. A loop that followed the growing count would not
    // end.
    EXPECT_EQ(script.GetCount(), 6);
    script.Replace(nullptr, &values);
    script.Replace(&target, nullptr);
    CScript empty;
    empty.Replace(&target, &values);
    // A missing target, missing values and a source without items each add nothing, so the target
    // keeps its three items.
    EXPECT_EQ(target.GetCount(), 3);

    target.SetItem(1, new CScriptItem(_T("<CUT>")));
    // The refused item stays with its unique pointer; if the list took it as well, it would be
    // deleted twice.
    const auto never = std::make_unique<CScriptItem>(_T("<NEVER>"));
    target.SetItem(7, never.get());  // outside the list: the caller keeps it
    EXPECT_EQ(Items(&target), (Lines{"PRINT|Copies=2|Bin=Manual", "CUT", "print|Paper=A4"}));
    EXPECT_EQ(Narrow(target.Script()),
              "<PRINT Copies=2 Bin=Manual>\r\n<CUT>\r\n<print Paper=A4>\r\n");
    target.RemoveAll();
    EXPECT_EQ(target.GetCount(), 0);

    CScriptArray scripts;
    EXPECT_EQ(scripts.Add(new CScript), 0);  // no first item: never found by name
    auto* named = new CScript;
    // The name stands second and its key is in lower case, so the search must go through the
    // item's parameters without regard to case.
    named->Add(new CScriptItem(_T("<SCRIPT Id=1 name=Main>")));
    scripts.Add(named);
    EXPECT_EQ(scripts.GetScript(_T("MAIN")), named);
    EXPECT_EQ(scripts.GetScript(1), named);
    EXPECT_EQ(scripts.GetScript(2), nullptr);
    scripts.RemoveAll();
    EXPECT_EQ(scripts.GetCount(), 0);
}
