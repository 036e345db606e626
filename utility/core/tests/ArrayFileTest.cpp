// Array files read byte for byte from their stored form: the directory, member
// selection and positions, the member names Archive[<file>|<member>], and files
// whose directory is damaged or lies about the bytes that follow.
#include <gtest/gtest.h>
#include <tchar.h>

#include <string>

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
    EXPECT_TEXT(CArrayFileItem::GetTargetStr(static_cast<TFileRecordTarget>(11)), _T(""));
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

struct DamagedCase {
    const char* what;
    Bytes bytes;
};

// A file that is no array file, or whose directory is cut or claims more than it
// holds, is refused or read only as far as its bytes go.
TEST_F(WIDTH_SUITE(ArrayFile), RefusesOrBoundsDamagedFiles) {
    Bytes full = ArrayFileBytes();
    Bytes hugeCount = Directory({{"a.txt", 10, kDirectoryLength, 0, 0, 0}}, 0x7FFFFFFF);
    // clang-format off
    const DamagedCase refused[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o'}},
        {"cut in the directory", Bytes(full.begin(), full.begin() + 60)},
        {"count above the records", hugeCount},
    };
    // clang-format on
    for (const DamagedCase& c : refused) {
        WriteBytes(kPath, c.bytes);
        CDatFile file;
        EXPECT_FALSE(file.Open(kPath, CFile::modeRead)) << c.what;
        EXPECT_FALSE(CDatUtility::FileExists(kPath, _T("a.txt"))) << c.what;
        EXPECT_TEXT(CDatUtility::LoadStringFromFile(kPath, _T("a.txt")), _T(""));
        bool raised = false;
        try {
            CArrayFile opened(kPath, CFile::modeRead);
        } catch (CException* e) {
            raised = true;
            e->Delete();
        }
        EXPECT_TRUE(raised) << c.what;
    }

    // The last member claims a million bytes; it ends where the file does.
    WriteBytes(kPath, ArrayFileBytes(1000000));
    {
        CDatFile file(kPath, CFile::modeRead | CFile::shareDenyNone);
        ASSERT_TRUE(file.Select(1));
        EXPECT_EQ(file.GetLength(), 20u);
        EXPECT_EQ(file.Seek(0, CFile::end), 20u);
    }
    EXPECT_TEXT(CDatUtility::LoadStringFromFile(kPath, _T("notes.txt")), CString(kNotes.c_str()));

    // A member placed before the file's start or past its end.
    WriteBytes(kPath,
               Directory({{"neg.txt", 4, -8, 0, 0, 0}, {"far.txt", 4, 1 << 30, 0, 0, 0}}, 2));
    {
        CDatFile odd(kPath, CFile::modeRead);
        EXPECT_FALSE(odd.Select(0));
        ASSERT_TRUE(odd.Select(1));
        EXPECT_EQ(odd.GetLength(), 0u);
    }
    EXPECT_TEXT(CDatUtility::LoadStringFromFile(kPath, _T("far.txt")), _T(""));
}

}  // namespace
