// The shell link made by CoCreateInstance: written, loaded and resolved through
// files of the machine root, and refusing what is not of its form.
#include <gtest/gtest.h>

#include <shlobj.h>
#include <windows.h>

#include <string>
#include <vector>

#include "machine/Root.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Exercises a shell link through its two interfaces: texts set through IShellLinkW are saved and
// loaded through IPersistFile. LinkForm builds the expected file byte by byte, and WriteBytes and
// ReadBytes move such bytes to and from the drive, so the form is checked apart from the link's
// own reading and writing. The fixture gives each test one new link and holds a reference on each
// interface until the end. WriteBytes replaces an existing file and returns true only if the full
// count was written.
bool WriteBytes(const std::u16string& path, const Bytes& bytes) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD put = 0;
    BOOL ok = WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &put, nullptr);
    CloseHandle(h);
    return ok && put == bytes.size();
}

// An empty result stands for a file that could not be opened as well as for an empty one. Reading
// goes on in pieces of up to 512 bytes until a read succeeds with zero bytes, which marks the end.
Bytes ReadBytes(const std::u16string& path) {
    HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0,
                           nullptr);
    Bytes out;
    if (h == INVALID_HANDLE_VALUE) return out;
    unsigned char buffer[512];
    DWORD got = 0;
    while (ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0)
        out.insert(out.end(), buffer, buffer + got);
    CloseHandle(h);
    return out;
}

// The documented form: magic, then each text as a 32-bit count and UTF-16LE units.
Bytes LinkForm(const std::u16string& path, const std::u16string& description) {
    // The header takes 8 bytes, so the path's count starts at offset 8. The refusal test patches
    // offsets 6 and 8 to 11 and depends on this layout.
    Bytes out = {'S', 'H', 'L', 'N', 'K', 0, 1, 0};
    for (const std::u16string* text : {&path, &description}) {
        // The count is in UTF-16 units, not bytes, lowest byte first, and no terminator is
        // written. C:\x.exe gives 08 00 00 00 followed by 16 bytes.
        uint32_t n = static_cast<uint32_t>(text->size());
        out.insert(out.end(),
                   {static_cast<unsigned char>(n), static_cast<unsigned char>(n >> 8),
                    static_cast<unsigned char>(n >> 16), static_cast<unsigned char>(n >> 24)});
        for (char16_t c : *text) {
            out.push_back(static_cast<unsigned char>(c));
            out.push_back(static_cast<unsigned char>(c >> 8));
        }
    }
    return out;
}

// A shell link object and its persistent-file interface, released with the test.
class ShellLinkTest : public testing::Test {
protected:
    // COM must be initialized before the object is made. A failed assertion here keeps the test
    // body from running, but TearDown still runs.
    void SetUp() override {
        CoInitialize(nullptr);
        CreateDirectoryW(u"C:\\Links", nullptr);
        ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link_)),
                  S_OK);
        // QueryInterface adds a reference, so the fixture now holds two on the same object.
        ASSERT_EQ(link_->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file_)), S_OK);
    }
    // The file interface goes first so that the link's release is the last one and must return 0;
    // a reference leaked by a test shows up here. The null checks cover a SetUp that stopped
    // early, and COM is closed only after both releases.
    void TearDown() override {
        if (file_) file_->Release();
        if (link_) {
            EXPECT_EQ(link_->Release(), 0u);
        }
        CoUninitialize();
    }
    std::u16string Path() {
        WCHAR path[MAX_PATH];
        link_->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH);
        return path;
    }
    std::u16string Description() {
        WCHAR text[INFOTIPSIZE];
        link_->GetDescription(text, INFOTIPSIZE);
        return text;
    }

    IShellLinkW* link_ = nullptr;
    IPersistFile* file_ = nullptr;
};

TEST_F(ShellLinkTest, WrittenLoadedAndResolved) {
    const std::u16string target = u"C:\\Links\\Caf\u00e9 Viewer.exe";
    // The odd size lets the find data below be recognized as that of this very file.
    ASSERT_TRUE(WriteBytes(target, Bytes(1234, 'x')));
    ASSERT_EQ(link_->SetPath(target.c_str()), S_OK);
    ASSERT_EQ(link_->SetDescription(u"Opens the caf\u00e9's pictures"), S_OK);
    CLSID clsid{};
    EXPECT_EQ(file_->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_ShellLink);
    ASSERT_EQ(file_->Save(u"C:\\Links\\Viewer.lnk", TRUE), S_OK);
    EXPECT_EQ(ReadBytes(u"C:\\Links\\Viewer.lnk"),
              LinkForm(target, u"Opens the caf\u00e9's pictures"));

    // A second link reads it back, found without regard to case.
    IShellLinkW* other = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_ALL, IID_IShellLinkW,
                               reinterpret_cast<void**>(&other)),
              S_OK);
    IPersistFile* otherFile = nullptr;
    ASSERT_EQ(other->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&otherFile)), S_OK);
    ASSERT_EQ(otherFile->Load(u"c:\\links\\VIEWER.LNK", STGM_READ), S_OK);
    WCHAR path[MAX_PATH];
    WIN32_FIND_DATAW found;
    // The find data describes the target on the drive: its name without the folder, and its size.
    EXPECT_EQ(other->GetPath(path, MAX_PATH, &found, SLGP_UNCPRIORITY), S_OK);
    EXPECT_EQ(std::u16string(path), target);
    EXPECT_EQ(std::u16string(found.cFileName), u"Caf\u00e9 Viewer.exe");
    EXPECT_EQ(found.nFileSizeLow, 1234u);
    EXPECT_EQ(other->Resolve(nullptr, SLR_NO_UI | SLR_UPDATE), S_OK);
    // Paths are cut to the buffer, terminator included.
    EXPECT_EQ(other->GetPath(path, 4, nullptr, 0), S_OK);
    EXPECT_EQ(std::u16string(path), u"C:\\");
    // Six units hold the five letters of "Opens" and the terminator, just as four held "C:\"
    // above.
    EXPECT_EQ(other->GetDescription(path, 6), S_OK);
    EXPECT_EQ(std::u16string(path), u"Opens");

    // Saved again with no name, the link goes to the file it was loaded from.
    ASSERT_EQ(other->SetDescription(u""), S_OK);
    // The emptied description is still written, as a count of zero with no units after it.
    ASSERT_EQ(otherFile->Save(nullptr, FALSE), S_OK);
    EXPECT_EQ(ReadBytes(u"C:\\Links\\Viewer.lnk"), LinkForm(target, u""));
    otherFile->Release();
    EXPECT_EQ(other->Release(), 0u);

    // A target that went away no longer resolves.
    ASSERT_TRUE(DeleteFileW(target.c_str()));
    // Only the file is gone; the link keeps its path. GetPath therefore still succeeds, while the
    // find data comes back with an empty name.
    EXPECT_EQ(link_->Resolve(nullptr, SLR_NO_UI), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(link_->GetPath(path, MAX_PATH, &found, 0), S_OK);
    EXPECT_EQ(found.cFileName[0], 0);
}

TEST_F(ShellLinkTest, RefusesFilesNotOfItsForm) {
    // Known texts are set first, so that each refused load can be shown to leave the object as it
    // was.
    ASSERT_EQ(link_->SetPath(u"C:\\Kept.exe"), S_OK);
    ASSERT_EQ(link_->SetDescription(u"kept"), S_OK);
    Bytes good = LinkForm(u"C:\\x.exe", u"d");
    // One unit more than fits: the longest path is MAX_PATH - 1 units, as the terminator needs the
    // last place. The same holds for the description and INFOTIPSIZE.
    Bytes longPath = LinkForm(std::u16string(MAX_PATH, u'p'), u"");
    Bytes longText = LinkForm(u"C:\\x.exe", std::u16string(INFOTIPSIZE, u'd'));
    Bytes huge = good;
    // The path's count becomes 0x7FFFFFFF in a file of 34 bytes, so it has to be checked against
    // what the file really holds.
    huge[8] = 0xFF, huge[9] = 0xFF, huge[10] = 0xFF, huge[11] = 0x7F;
    Bytes form2 = good;
    form2[6] = 2;
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes oversized = LinkForm(u"C:\\x.exe", u"d");
    // The largest valid file has 8 + 4 + 518 + 4 + 2046 = 2580 bytes; zeros pad this one to 2581.
    oversized.resize(8 + 4 + (MAX_PATH - 1) * 2 + 4 + (INFOTIPSIZE - 1) * 2 + 1, 0);
    // The cuts fall at different depths of the 34-byte form: after the 8-byte magic, two bytes
    // into the first count, and in the middle of the last unit.
    struct Case {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"another form", form2},
        {"magic only", Bytes(good.begin(), good.begin() + 8)},
        {"cut in a count", Bytes(good.begin(), good.begin() + 10)},
        {"cut in a text", Bytes(good.begin(), good.end() - 1)},
        {"count beyond the file", huge},
        {"path too long", longPath},
        {"description too long", longText},
        {"bytes after the texts", trailing},
        {"larger than any link", oversized},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(WriteBytes(u"C:\\Links\\bad.lnk", c.bytes));
        EXPECT_EQ(file_->Load(u"C:\\Links\\bad.lnk", STGM_READ), E_FAIL) << c.name;
        EXPECT_EQ(Path(), u"C:\\Kept.exe") << c.name;
        EXPECT_EQ(Description(), u"kept") << c.name;
    }
    // A file that cannot be opened gives its own error, with a missing file and a missing folder
    // told apart; E_FAIL is for content that is refused.
    EXPECT_EQ(file_->Load(u"C:\\Links\\missing.lnk", STGM_READ),
              HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(file_->Load(u"C:\\NoFolder\\x.lnk", STGM_READ),
              HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(file_->Save(u"C:\\NoFolder\\x.lnk", TRUE), HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND));
    // The unpatched bytes load, which shows that the refusals came from the changes made to them
    // and that the object still works afterwards.
    ASSERT_TRUE(WriteBytes(u"C:\\Links\\good.lnk", good));
    EXPECT_EQ(file_->Load(u"C:\\Links\\good.lnk", STGM_READ), S_OK);
    EXPECT_EQ(Path(), u"C:\\x.exe");
}

TEST_F(ShellLinkTest, ArgumentsAndInterfaces) {
    WCHAR text[8];
    // A new link has no target.
    EXPECT_EQ(link_->GetPath(text, 8, nullptr, 0), S_FALSE);
    // Even with S_FALSE the buffer is written, as an empty string.
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(link_->Resolve(nullptr, SLR_NO_UI), E_FAIL);
    // A null name means the file last used, and this link has neither been loaded nor saved yet.
    EXPECT_EQ(file_->Save(nullptr, FALSE), E_INVALIDARG);

    // These lie on either side of the limit: 259 units are accepted, 260 are not.
    std::u16string longest(MAX_PATH - 1, u'a'), tooLong(MAX_PATH, u'a');
    struct Case {
        const char16_t* path;
        HRESULT result;
    } paths[] = {{nullptr, E_INVALIDARG},
                 {u"", E_INVALIDARG},
                 {tooLong.c_str(), E_INVALIDARG},
                 {longest.c_str(), S_OK}};
    // The accepted path comes last, so the Path() check that follows sees it.
    for (const Case& c : paths) EXPECT_EQ(link_->SetPath(c.path), c.result);
    EXPECT_EQ(Path(), longest);
    EXPECT_EQ(link_->SetDescription(nullptr), E_INVALIDARG);
    EXPECT_EQ(link_->SetDescription(std::u16string(INFOTIPSIZE, u'd').c_str()), E_INVALIDARG);
    EXPECT_EQ(link_->SetDescription(std::u16string(INFOTIPSIZE - 1, u'd').c_str()), S_OK);
    EXPECT_EQ(link_->GetPath(nullptr, 8, nullptr, 0), E_INVALIDARG);
    EXPECT_EQ(link_->GetDescription(text, 0), E_INVALIDARG);

    // The two interfaces are one object.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    ASSERT_EQ(link_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(file_->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b)), S_OK);
    // COM requires that asking any interface of an object for IUnknown gives the same pointer.
    EXPECT_EQ(a, b);
    a->Release();
    b->Release();
    // It starts out non-null so that the check below proves a refused query clears it.
    void* none = &text;
    const IID other = {0x0BADF00D, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(link_->QueryInterface(other, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);

    // Only an in-process server makes it, and without an outer object; the XML
    // classes' setting does not touch it.
    void* object = nullptr;
    EXPECT_EQ(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_LOCAL_SERVER, IID_IShellLinkW, &object),
        REGDB_E_CLASSNOTREG);
    // Here link_ serves only as an outer object, to have aggregation refused.
    EXPECT_EQ(
        CoCreateInstance(CLSID_ShellLink, link_, CLSCTX_INPROC_SERVER, IID_IShellLinkW, &object),
        CLASS_E_NOAGGREGATION);
    // The setting is put back to 1 at the end of the test, as it belongs to the process and not to
    // this link.
    ASSERT_TRUE(plat::SetSetting("msxml4", "0"));
    EXPECT_EQ(
        CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistFile, &object),
        S_OK);
    static_cast<IPersistFile*>(object)->Release();
    plat::SetSetting("msxml4", "1");
}

}  // namespace
