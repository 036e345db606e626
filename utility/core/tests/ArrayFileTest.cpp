// Array files read byte for byte from their stored form: the directory, member
// selection and positions, the member names Archive[<file>|<member>], and files
// whose directory is damaged or lies about the bytes that follow.
#include <gtest/gtest.h>
#include <tchar.h>

#include <string>
#include <utility>
#include <vector>

#include "ArrayFile.h"
#include "CollectionsTestSupport.h"
#include "DatUtility.h"
#include "Dictionary.h"
#include "XMLDocumentAbstract.h"

namespace {

struct Member {
    std::string name;
    std::int32_t size, offset, target, crypted, packed;
};

// The directory as stored: "ArrayFileContainer", the count, then per member its
// file name, size, offset, version, reserved, target, encrypted and packed flags.
Bytes Directory(const std::vector<Member>& members, std::int32_t count) {
    Bytes bytes;
    PutString(bytes, "ArrayFileContainer");
    PutInt(bytes, count);
    for (const Member& m : members) {
        PutString(bytes, m.name);
        PutInt(bytes, m.size);
        PutInt(bytes, m.offset);
        PutInt(bytes, 16777216);  // version 1.0.0
        PutInt(bytes, 0);
        PutInt(bytes, m.target);
        PutInt(bytes, m.crypted);
        PutInt(bytes, m.packed);
    }
    return bytes;
}

const std::string kFirst = "0123456789";
const std::string kNotes = "notes of twenty char";
// 22 bytes of class name, the count, and 37 + 41 bytes of records.
const std::int32_t kDirectoryLength = 104;

Bytes ArrayFileBytes(std::int32_t notesSize = 20) {
    Bytes bytes = Directory({{"a.txt", 10, kDirectoryLength, 3, 0, 0},
                             {"notes.txt", notesSize, kDirectoryLength + 10, 0, 0, 1}},
                            2);
    EXPECT_EQ(bytes.size(), static_cast<size_t>(kDirectoryLength));
    bytes.insert(bytes.end(), kFirst.begin(), kFirst.end());
    bytes.insert(bytes.end(), kNotes.begin(), kNotes.end());
    return bytes;
}

class WIDTH_SUITE(ArrayFile) : public testing::Test {
protected:
    void SetUp() override { WriteBytes(kPath, ArrayFileBytes()); }
    void TearDown() override { ::DeleteFile(kPath); }
    static constexpr LPCTSTR kPath = _T("c:\\a.dat");
};

TEST_F(WIDTH_SUITE(ArrayFile), ReadsTheDirectory) {
    CArrayFile file(kPath, CFile::modeRead);
    CArrayFileContainer& directory = file.GetDirectory();
    ASSERT_EQ(directory.GetCount(), 2);
    CArrayFileItem* first = directory.GetItem(0);
    EXPECT_TEXT(first->GetFileName(), _T("a.txt"));
    EXPECT_EQ(first->GetSize(), 10);
    EXPECT_EQ(first->GetOffset(), kDirectoryLength);
    EXPECT_EQ(first->GetVersion(), 16777216);
    EXPECT_EQ(first->GetTarget(), FRT_DATA);
    EXPECT_FALSE(first->GetPacked());
    CArrayFileItem* notes = directory.GetItem(1);
    EXPECT_EQ(notes->GetOffset(), kDirectoryLength + 10);
    EXPECT_TRUE(notes->GetPacked());
    EXPECT_FALSE(notes->GetCrypted());

    // Left at the end of the directory, the first member selected.
    EXPECT_EQ(file.CFile::GetPosition(), static_cast<ULONGLONG>(kDirectoryLength));
    EXPECT_EQ(file.GetLength(), 10u);

    EXPECT_EQ(directory._FileExists(_T("NOTES.TXT")), 1);
    EXPECT_EQ(directory._FileExists(nullptr), -1);
    EXPECT_FALSE(directory.FileExists(_T("c.xml")));

    // The records store back to the bytes they were read from.
    Bytes stored = StoredBytes([&](CArchive& ar) { directory.Serialize(ar); });
    Bytes expected = ArrayFileBytes();
    expected.resize(kDirectoryLength);
    EXPECT_EQ(stored, expected);
}

TEST_F(WIDTH_SUITE(ArrayFile), ShowsTheSelectedMember) {
    CDatFile file(kPath, CFile::modeRead);
    ASSERT_TRUE(file.Select(1));
    EXPECT_EQ(file.GetLength(), 20u);
    EXPECT_EQ(file.Seek(0, CFile::end), 20u);
    EXPECT_EQ(file.Seek(5, CFile::begin), 5u);
    EXPECT_EQ(file.Seek(-2, CFile::current), 3u);

    ASSERT_TRUE(file.Select(_T("Notes.Txt")));
    std::string read(20, '\0');
    EXPECT_EQ(file.Read(read.data(), 20), 20u);
    EXPECT_EQ(read, kNotes);

    // Refused selections keep the one made before.
    EXPECT_FALSE(file.Select(-1));
    EXPECT_FALSE(file.Select(2));
    EXPECT_FALSE(file.Select(_T("missing.txt")));
    EXPECT_EQ(file.GetLength(), 20u);

    // Through an archive, as the persistent objects read a member.
    ASSERT_TRUE(file.Select(0));
    CArchive ar(&file, CArchive::load);
    char digits[10];
    EXPECT_EQ(ar.Read(digits, 10), 10u);
    EXPECT_EQ(std::string(digits, 10), kFirst);
}

TEST_F(WIDTH_SUITE(ArrayFile), NamesTargets) {
    EXPECT_TEXT(CArrayFileItem::GetTargetStr(FRT_DATA), _T("Data"));
    EXPECT_TEXT(CArrayFileItem::GetTargetStr(FRT_TEMPLATES), _T("Templates"));
    EXPECT_TEXT(CArrayFileItem::GetTargetStr(FRT_NONE), _T(""));
    // Other values, as a file may hold them, name nothing.
    for (int other : {11, 1000, -1})
        EXPECT_TEXT(CArrayFileItem::GetTargetStr(static_cast<TFileRecordTarget>(other)), _T(""));
    CArrayFileItem fresh;
    EXPECT_TEXT(fresh.GetFileName(), _T("!Untitled!"));
    EXPECT_EQ(fresh.GetOffset(), -1);
    EXPECT_EQ(fresh.GetSize(), -1);
    CArrayFileItem copy(fresh);
    EXPECT_EQ(copy.GetVersion(), 16777216);
}

TEST_F(WIDTH_SUITE(ArrayFile), KeepsItsTemplateAsXML) {
    // Through the library's own XML parser and writer; the kernel is put back.
    struct Kernel0 {
        CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
        Kernel0() { CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN); }
        ~Kernel0() { CXMLDocumentAbstract::SetXMLKernel(kept); }
    } kernel;
    const LPCTSTR xml = _T("c:\\template.xml");
    CArrayFile builder;
    builder.Add(kPath);
    builder.Add(_T("c:\\missing.txt"));
    ASSERT_EQ(builder.GetDirectory().GetCount(), 1);
    CArrayFileItem* added = builder.GetDirectory().GetItem(0);
    EXPECT_TEXT(added->GetFileName(), _T("a.dat"));
    EXPECT_TEXT(added->GetPath(), _T("c:\\"));
    EXPECT_EQ(added->GetSize(), kDirectoryLength + 30);
    added->SetTarget(FRT_SOUNDS);
    added->SetPacked(true);
    builder.SaveTemplate(xml);

    CArrayFile loaded;
    ASSERT_TRUE(loaded.LoadTemplate(xml));
    ASSERT_EQ(loaded.GetDirectory().GetCount(), 1);
    CArrayFileItem* item = loaded.GetDirectory().GetItem(0);
    EXPECT_TEXT(item->GetFileName(), _T("a.dat"));
    EXPECT_TEXT(item->GetPath(), _T("c:\\"));
    EXPECT_EQ(item->GetTarget(), FRT_SOUNDS);
    EXPECT_TRUE(item->GetPacked());
    EXPECT_FALSE(item->GetCrypted());
    EXPECT_EQ(item->GetVersion(), 16777216);
    EXPECT_EQ(item->GetSize(), -1);  // sizes and offsets are not part of the template

    // An item element of another class is refused; missing children read as
    // their defaults.
    const std::string other =
        "<ArrayFileItem Class=\"Other\"><FileName>x.txt</FileName></ArrayFileItem>";
    WriteBytes(xml, Bytes(other.begin(), other.end()));
    CArrayFileItem refused;
    EXPECT_FALSE(refused.LoadFromXMLFile(xml));
    EXPECT_TEXT(refused.GetFileName(), _T("!Untitled!"));
    const std::string own =
        "<ArrayFileItem Class=\"ArrayFileItem\"><FileName>x.txt</FileName></ArrayFileItem>";
    WriteBytes(xml, Bytes(own.begin(), own.end()));
    CArrayFileItem taken;
    EXPECT_TRUE(taken.LoadFromXMLFile(xml));
    EXPECT_TEXT(taken.GetFileName(), _T("x.txt"));
    EXPECT_TEXT(taken.GetPath(), _T("!Untitled!"));
    EXPECT_EQ(taken.GetVersion(), 16777216);
    ::DeleteFile(xml);
}

struct SplitCase {
    LPCTSTR name;
    bool split;
    LPCTSTR arrayFile, member;
};

TEST_F(WIDTH_SUITE(ArrayFile), NamesMembersAsOnePath) {
    EXPECT_TEXT(CDatUtility::CreateFileName(_T("c:\\a.dat"), _T("b.txt")),
                _T("Archive[c:\\a.dat|b.txt]"));
    EXPECT_TEXT(CDatUtility::CreateFileName(nullptr, _T("b.txt")), _T(""));
    // clang-format off
    const SplitCase cases[] = {
        {_T("Archive[c:\\a.dat|b.txt]"), true,  _T("c:\\a.dat"), _T("b.txt")},
        {_T("Archive[|]"),               true,  _T(""),          _T("")},
        {_T("Archive[x]"),               false, nullptr,         nullptr},
        {_T("archive[a|b]"),             false, nullptr,         nullptr},
        {_T("Archive"),                  false, nullptr,         nullptr},
        {nullptr,                        false, nullptr,         nullptr},
    };
    // clang-format on
    for (const SplitCase& c : cases) {
        CString arrayFile, member;
        EXPECT_EQ(CDatUtility::Split(c.name, arrayFile, member), c.split) << Shown(c.name);
        if (!c.split) continue;
        EXPECT_TEXT(arrayFile, c.arrayFile);
        EXPECT_TEXT(member, c.member);
    }
    EXPECT_TRUE(CDatUtility::IsArchiveFileName(_T("Archive[]")));
    EXPECT_FALSE(CDatUtility::IsArchiveFileName(_T("Archive")));
}

TEST_F(WIDTH_SUITE(ArrayFile), AnswersForNamedMembers) {
    EXPECT_TRUE(CDatUtility::FileExists(_T("Archive[c:\\a.dat|NOTES.txt]")));
    EXPECT_TRUE(CDatUtility::FileExists(kPath, _T("a.txt")));
    EXPECT_FALSE(CDatUtility::FileExists(kPath, _T("b.txt")));
    EXPECT_FALSE(CDatUtility::FileExists(_T("Archive[c:\\none.dat|a.txt]")));
    EXPECT_FALSE(CDatUtility::FileExists(nullptr));

    EXPECT_TEXT(CDatUtility::LoadStringFromFile(_T("Archive[c:\\a.dat|notes.txt]")),
                CString(kNotes.c_str()));
    EXPECT_TEXT(CDatUtility::LoadStringFromFile(kPath, _T("a.txt")), CString(kFirst.c_str()));
    EXPECT_TEXT(CDatUtility::LoadStringFromFile(kPath, _T("missing.txt")), _T(""));
    EXPECT_TEXT(CDatUtility::LoadStringFromFile(_T("c:\\a.dat")), _T(""));

    CDictionary found;
    EXPECT_TRUE(CDatUtility::FileSearch(kPath, _T("*.TXT"), &found));
    EXPECT_TEXT(found.Params(), _T(" a.txt=10 notes.txt=20"));
    CDictionary byStem;
    EXPECT_TRUE(CDatUtility::FileSearch(kPath, _T("a.*"), &byStem));
    EXPECT_TEXT(byStem.Params(), _T(" a.txt=10"));
    CDictionary whole, none;
    EXPECT_TRUE(CDatUtility::FileSearch(kPath, _T("*notes.txt*"), &whole));
    EXPECT_EQ(whole.GetCount(), 1);
    EXPECT_FALSE(CDatUtility::FileSearch(kPath, _T("*.x"), &none));  // fits no member
    EXPECT_FALSE(CDatUtility::FileSearch(kPath, _T("*x"), &none));   // two characters
    EXPECT_FALSE(CDatUtility::FileSearch(kPath, _T("a.txt"), &none));
    EXPECT_FALSE(CDatUtility::FileSearch(_T("c:\\none.dat"), _T("*.txt"), &none));
}

// Records the progress calls of a compile.
class Progress : public CObject {
public:
    bool OnMember(long index, unsigned int count) {
        calls.emplace_back(index, count);
        return true;
    }
    std::vector<std::pair<long, unsigned int>> calls;
};

Bytes Concat(Bytes bytes, const std::string& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return bytes;
}

TEST_F(WIDTH_SUITE(ArrayFile), CompilesMembersAfterTheirDirectory) {
    const LPCTSTR built = _T("c:\\built.dat");
    WriteBytes(_T("c:\\a.txt"), Bytes(kFirst.begin(), kFirst.end()));
    WriteBytes(_T("c:\\b.txt"), Bytes(kNotes.begin(), kNotes.end()));
    CArrayFile builder;
    builder.Add(_T("c:\\a.txt"));
    builder.Add(_T("c:\\b.txt"));
    Progress progress;
    builder.SetCallBack(&progress, static_cast<TCallBackFunction>(&Progress::OnMember));
    builder.Compile(built, nullptr);

    // Two members of 5-character names: a directory of 100 bytes.
    Bytes directory = Directory({{"a.txt", 10, 100, 0, 0, 0}, {"b.txt", 20, 110, 0, 0, 0}}, 2);
    ASSERT_EQ(directory.size(), 100u);
    EXPECT_EQ(ReadBytes(built), Concat(Concat(directory, kFirst), kNotes));
    EXPECT_EQ(progress.calls, (std::vector<std::pair<long, unsigned int>>{{1, 2}, {2, 2}}));

    // The same members through the directory's XML template.
    struct Kernel0 {
        CXMLDocumentAbstract::XMLKernel kept = CXMLDocumentAbstract::GetXMLKernel();
        Kernel0() { CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN); }
        ~Kernel0() { CXMLDocumentAbstract::SetXMLKernel(kept); }
    } kernel;
    builder.SaveTemplate(_T("c:\\built.xml"));
    CArrayFile fromTemplate;
    ASSERT_TRUE(fromTemplate.LoadTemplate(_T("c:\\built.xml")));
    fromTemplate.Compile(_T("c:\\again.dat"), nullptr);
    EXPECT_EQ(ReadBytes(_T("c:\\again.dat")), ReadBytes(built));
    ::DeleteFile(_T("c:\\built.xml"));
    ::DeleteFile(_T("c:\\again.dat"));

    CArrayFile file(built, CFile::modeRead);
    ASSERT_EQ(file.GetDirectory().GetCount(), 2);
    EXPECT_EQ(file.CFile::GetPosition(), 100u);
    ASSERT_TRUE(file.Select(_T("B.TXT")));
    EXPECT_EQ(file.GetLength(), 20u);
    EXPECT_EQ(file.Seek(0, CFile::end), 20u);
    EXPECT_EQ(file.Seek(-5, CFile::current), 15u);
    char read[32];
    EXPECT_EQ(file.Read(read, sizeof read), 5u);
    EXPECT_EQ(std::string(read, 5), kNotes.substr(15));
    EXPECT_EQ(file.Read(read, sizeof read), 0u);

    // A read of the first member stops at its end, not in the second's bytes.
    ASSERT_TRUE(file.Select(0));
    EXPECT_EQ(file.Seek(4, CFile::begin), 4u);
    EXPECT_EQ(file.Read(read, sizeof read), 6u);
    EXPECT_EQ(std::string(read, 6), kFirst.substr(4));
    EXPECT_EQ(file.Read(read, sizeof read), 0u);
    // Before the member's first byte nothing of it is read.
    EXPECT_EQ(file.Seek(-3, CFile::begin), static_cast<ULONGLONG>(-3));
    EXPECT_EQ(file.Read(read, sizeof read), 0u);
    file.Close();

    // A write stops at the member's end too: what fits is written, the rest is
    // refused with the file exception and the next member is left alone.
    {
        CArrayFile writer(built, CFile::modeReadWrite);
        ASSERT_TRUE(writer.Select(0));
        writer.Seek(8, CFile::begin);
        int cause = 0;
        try {
            writer.Write("XYZW", 4);
        } catch (CFileException* e) {
            cause = e->m_cause;
            e->Delete();
        }
        EXPECT_EQ(cause, CFileException::endOfFile);
        writer.Seek(0, CFile::begin);
        writer.Write("01", 2);
    }
    EXPECT_EQ(ReadBytes(built), Concat(Concat(directory, "01234567XY"), kNotes));

    // Through the member names.
    EXPECT_TEXT(CDatUtility::LoadStringFromFile(_T("Archive[c:\\built.dat|b.txt]")),
                CString(kNotes.c_str()));
    ::DeleteFile(built);
    ::DeleteFile(_T("c:\\a.txt"));
    ::DeleteFile(_T("c:\\b.txt"));
}

// A log written while the trace switch file exists: UTF-16LE after its mark,
// shown as ASCII.
std::string LogText(LPCTSTR path) {
    Bytes bytes = ReadBytes(path);
    if (bytes.size() < 2 || bytes[0] != 0xFF || bytes[1] != 0xFE) return "(no mark)";
    std::string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += bytes[i + 1] == 0 ? static_cast<char>(bytes[i]) : '?';
    return text;
}

TEST_F(WIDTH_SUITE(ArrayFile), CompilesAMissingSourceAsAnEmptyMember) {
    const LPCTSTR built = _T("c:\\built.dat");
    const LPCTSTR log = _T("c:\\compile.log");
    const LPCTSTR traceSwitch = _T("C:\\Debug.1");
    WriteBytes(traceSwitch, {});
    WriteBytes(log, {'o', 'l', 'd'});  // a log of an earlier run goes
    WriteBytes(_T("c:\\a.txt"), Bytes(kFirst.begin(), kFirst.end()));
    WriteBytes(_T("c:\\b.txt"), Bytes(kNotes.begin(), kNotes.end()));
    CArrayFile builder;
    builder.Add(_T("c:\\a.txt"));
    auto* gone = new CArrayFileItem();
    gone->SetPath(_T("c:\\"));
    gone->SetFileName(_T("gone.txt"));
    builder.GetDirectory().Add(gone);
    builder.Add(_T("c:\\b.txt"));
    Progress progress;
    builder.SetCallBack(&progress, static_cast<TCallBackFunction>(&Progress::OnMember));
    builder.Compile(built, log);
    EXPECT_EQ(LogText(log),
              "Adding: c:\\a.txt\r\n"
              "Not Found: c:\\gone.txt\r\n"
              "Adding: c:\\b.txt\r\n"
              "\r\n"
              "built.dat - 1 error(s), 0 warning(s)\r\n");

    // 22 + 4 bytes, then records of 37, 40 and 37 bytes.
    Bytes directory = Directory(
        {{"a.txt", 10, 140, 0, 0, 0}, {"gone.txt", 0, 150, 0, 0, 0}, {"b.txt", 20, 150, 0, 0, 0}},
        3);
    ASSERT_EQ(directory.size(), 140u);
    EXPECT_EQ(ReadBytes(built), Concat(Concat(directory, kFirst), kNotes));
    EXPECT_EQ(progress.calls.size(), 3u);

    CDatFile file(built, CFile::modeRead);
    ASSERT_TRUE(file.Select(_T("gone.txt")));
    EXPECT_EQ(file.GetLength(), 0u);
    char read[8];
    EXPECT_EQ(file.Read(read, sizeof read), 0u);

    // Nothing to build from: no file is written, the log tells why.
    CArrayFile empty;
    empty.Compile(_T("c:\\empty.dat"), log);
    EXPECT_FALSE(CUtility::FileExists(_T("c:\\empty.dat")));
    EXPECT_EQ(LogText(log), "No Files...\r\n\r\nempty.dat - 1 error(s), 0 warning(s)\r\n");
    ::DeleteFile(log);
    ::DeleteFile(traceSwitch);
    ::DeleteFile(built);
    ::DeleteFile(_T("c:\\a.txt"));
    ::DeleteFile(_T("c:\\b.txt"));
}

struct DamagedCase {
    const char* what;
    Bytes bytes;
};

// A file that is no array file, or whose directory is cut or places a member
// outside the file's bytes, is refused as a whole.
TEST_F(WIDTH_SUITE(ArrayFile), RefusesDamagedFiles) {
    Bytes full = ArrayFileBytes();
    Bytes hugeCount = Directory({{"a.txt", 10, kDirectoryLength, 0, 0, 0}}, 0x7FFFFFFF);
    Bytes otherClass = ArrayFileBytes();
    otherClass[2 + 4] = 'X';  // "ArXayFileContainer"
    Bytes negativeName;
    PutString(negativeName, "ArrayFileContainer");
    PutInt(negativeName, 1);
    PutInt(negativeName, -5);
    negativeName.resize(negativeName.size() + 40, 0);
    Bytes longName;
    PutString(longName, "ArrayFileContainer");
    PutInt(longName, 1);
    PutInt(longName, 1000);
    longName.resize(longName.size() + 60, 'n');
    // Directories of one member "a.txt" that claim bytes the file does not hold.
    auto oneMember = [](std::int32_t size, std::int32_t offset) {
        Bytes bytes = Directory({{"a.txt", size, offset, 0, 0, 0}}, 1);
        bytes.resize(bytes.size() + 16, 'd');
        return bytes;
    };
    // clang-format off
    const DamagedCase refused[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut in the directory", Bytes(full.begin(), full.begin() + 60)},
        {"count above the records", hugeCount},
        {"another class", otherClass},
        {"name count below zero", negativeName},
        {"name longer than the file", longName},
        {"last member past the end", ArrayFileBytes(1000000)},
        {"member before the start", oneMember(4, -8)},
        {"member far past the end", oneMember(4, 1 << 30)},
        {"size below zero", oneMember(-1, 60)},
        {"offset and size beyond 32 bits", oneMember(0x7FFFFFF0, 0x7FFFFFF0)},
    };
    // clang-format on
    for (const DamagedCase& c : refused) {
        WriteBytes(kPath, c.bytes);
        CDatFile file;
        EXPECT_FALSE(file.Open(kPath, CFile::modeRead)) << c.what;
        EXPECT_FALSE(CDatUtility::FileExists(kPath, _T("a.txt"))) << c.what;
        EXPECT_TEXT(CDatUtility::LoadStringFromFile(kPath, _T("a.txt")), _T(""));
        int cause = 0;
        try {
            CArrayFile opened(kPath, CFile::modeRead);
        } catch (CArchiveException* e) {
            cause = e->m_cause;
            e->Delete();
        } catch (CException* e) {
            e->Delete();
        }
        EXPECT_NE(cause, 0) << c.what;
    }

    // A member that fits exactly, ending with the file, is taken.
    WriteBytes(kPath, oneMember(16, 22 + 4 + 37));  // right after the directory
    CDatFile exact;
    EXPECT_TRUE(exact.Open(kPath, CFile::modeRead));
}

// A file cut by another user after its directory was read: the member ends where
// the file does.
TEST_F(WIDTH_SUITE(ArrayFile), BoundsAMemberOfAFileCutWhileOpen) {
    CDatFile file(kPath, CFile::modeRead | CFile::shareDenyNone);
    {
        CFile cutter(kPath, CFile::modeReadWrite | CFile::shareDenyNone);
        cutter.SetLength(kDirectoryLength + 15);
    }
    ASSERT_TRUE(file.Select(1));
    EXPECT_EQ(file.GetLength(), 5u);
    EXPECT_EQ(file.Seek(0, CFile::end), 5u);
    ASSERT_TRUE(file.Select(1));
    char read[20];
    EXPECT_EQ(file.Read(read, 20), 5u);
    EXPECT_EQ(std::string(read, 5), kNotes.substr(0, 5));
}

}  // namespace
