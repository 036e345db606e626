// The firmware-file loader over files made by the signing tool's code and signed with
// the build's keys: what it keeps of each file, and how each verdict reaches the user
// (the box, its caption and icon, the trace line, load or not).
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "AppStringTable.h"
#include "FWFileLoader.h"
#include "FwfSigning.h"
#include "TextPatterns.h"
#include "Utility.h"
#include "machine/Prompts.h"
#include "machine/Trace.h"

namespace {

using fwf::Bytes;

// Texts of the loader's keys; some carry conversions that must reach the user as
// written.
const char kXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Flashwick Class=\"StringTable\">\n"
    "  <StringItem Class=\"StringItem\" Id=\"AppTitle\"><English>Flashwick</English>"
    "</StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"TitleError\"><English>Error</English>"
    "</StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"NOFWFileSpecified\"><English>No file</English>"
    "</StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"VersionUnknown\"><English>unknown</English>"
    "</StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"FileNotReadable\">"
    "<English>Cannot read %s (%d)</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"FileNotReadableBecause\">"
    "<English>Cannot read %s: %s</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"FWF_FILE_OLDER_THAN_FIRMWARE\">"
    "<English>Older image, load it?</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"FWF_NOT_VALID\">"
    "<English>Not valid %s %d</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"FWF_NOT_COMPATIBLE\">"
    "<English>Not for this device</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"FWF_VERS_MISMATCH\">"
    "<English>Too new for %s %s</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"FWF_ERR_OTHER\"><English>Other</English>"
    "</StringItem>\n"
    "</Flashwick>\n";

// Stands second in the device types of Fields(), so a match has to look past the first entry.
constexpr DWORD kDeviceType = 0x00010203;
// Lies between the two image versions used here: 0x00010004 in Fields() is newer, while 0x00010002
// in the "older image" cases is older and brings the warning.
constexpr DWORD kDeviceFirmware = 0x00010003;

// The first call reads all six private keys and derives their public keys; later calls only index
// the static list, so the returned reference stays valid. Algorithm 1 is at index 0. An algorithm
// outside 1 to 6 makes at() throw.
const fwf::KeyPair& BuildKeys(std::uint16_t algorithm) {
    static const std::vector<fwf::KeyPair> pairs = [] {
        std::vector<fwf::KeyPair> all;
        for (std::uint16_t a = 1; a <= 6; ++a) {
            std::ifstream in(FWF_BUILD_KEYS "/" + std::to_string(a) + ".private", std::ios::binary);
            fwf::KeyPair pair;
            pair.algorithm = a;
            pair.privateKey.assign(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
            pair.publicKey = fwf::PublicKeyOf(a, pair.privateKey);
            all.push_back(pair);
        }
        return all;
    }();
    return pairs.at(algorithm - 1);
}

// The baseline that is accepted as it stands; every other case changes one thing in it or in the
// framing around it.
fwf::CompatibilityFields Fields() {
    fwf::CompatibilityFields fields;
    fields.imageType = 2;
    fields.imageVersion = 0x00010004;
    fields.deviceTypes = {0x00090000, kDeviceType};
    fields.versionText = "V1.0.4";
    fields.names = {"Glimora 90", "Tessaro 12"};
    // The cast keeps the low byte, so the values wrap: i = 20 gives 260, stored as 4. The 700
    // bytes are later compared with what the loader returns.
    for (int i = 0; i < 700; ++i) fields.image.push_back(static_cast<std::uint8_t>(i * 13));
    return fields;
}

// The edit comes before the signing, so the signature fits the changed fields and the verdict
// comes from the fields themselves.
Bytes With(std::uint16_t algorithm, const std::function<void(fwf::CompatibilityFields&)>& edit) {
    fwf::CompatibilityFields fields = Fields();
    edit(fields);
    return fwf::SignedFile(fields, BuildKeys(algorithm));
}

// Puts a parameter block of the caller's choice in front of the baseline's signed part. The
// signature is made over that part with the signer's real key, so only the block can be at fault.
Bytes Framed(const Bytes& block, std::uint16_t signer) {
    const Bytes part = fwf::SignedPart(Fields());
    return fwf::Frame(block, fwf::Sign(signer, BuildKeys(signer).privateKey, part), part, false);
}

CString FolderOfCases() {
    ::CreateDirectory(_T("C:\\Firmware"), nullptr);
    return _T("C:\\Firmware\\");
}

// modeCreate empties an existing file, so a name used again holds only the new bytes. The file is
// closed when the function returns, before the loader opens it. EXPECT_TRUE is used because the
// ASSERT macros need a function returning void.
CString Write(const CString& name, const Bytes& bytes) {
    const CString path = FolderOfCases() + name;
    CFile file;
    EXPECT_TRUE(file.Open(path, CFile::modeCreate | CFile::modeWrite));
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    return path;
}

class FWFileLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A table left from before would keep its own texts; after this the loader's first lookup
        // reads the file written below.
        CAppStringTable::Release();
        TCHAR program[MAX_PATH] = {};
        ::GetModuleFileName(nullptr, program, MAX_PATH);
        const CString name = CSplitPath(program).GetFilename();
        const CString folder = CUtility::GetDataComPath(name, nullptr);
        ::CreateDirectory(folder, nullptr);
        // Kept in a member so that TearDown deletes this same file.
        m_table = folder + _T("\\") + name + _T(".StringTable");
        CStdioFile file;
        ASSERT_TRUE(file.Open(m_table, CFile::modeCreate | CFile::modeWrite));
        file.Write(kXml, sizeof kXml - 1);
        plat::ResetPrompts();
    }
    void TearDown() override {
        CAppStringTable::Release();
        ::DeleteFile(m_table);
        plat::ResetPrompts();
    }

    // The trace lines written since the last call.
    std::string NewTrace() {
        // Reads the whole log on each call and returns only what lies beyond m_traceSeen: with 120
        // bytes seen and 150 in the log, the last 30.
        std::ifstream in(plat::TraceLogPath(), std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The size check comes first because substr throws when its start lies beyond the end; a
        // log that has not grown gives an empty string.
        std::string added = all.size() > m_traceSeen ? all.substr(m_traceSeen) : std::string();
        m_traceSeen = all.size();
        return added;
    }

    CString m_table;
    // Starts at zero for each test, so the first call returns all that the log holds, lines of
    // earlier tests included.
    size_t m_traceSeen = 0;
};

struct Box {
    std::u16string text;
    UINT style;
};

// One file through the loader: its verdict as kept, and what the user is told.
struct Case {
    std::string name;
    // A function, so the bytes are built and signed only when the case runs.
    std::function<Bytes()> file;
    int result;
    // Separate from the result: an older image has the result FWF_Success and a warning beside it.
    int warning = 0;
    // Without a value no answer is queued before the case runs.
    std::optional<int> answer = std::nullopt;  // to the question box
    bool loads = true;                         // decideIfFWFcanBeLoaded
    std::optional<Box> box = std::nullopt;
    // When empty, the trace is not checked.
    std::string trace = {};
};

std::vector<Case> Cases() {
    std::vector<Case> cases;
    // One accepted file for each algorithm. These rows leave the other members at their defaults:
    // no warning, no box, and the file loads.
    for (std::uint16_t a = 1; a <= 6; ++a)
        cases.push_back(
            {"algorithm " + std::to_string(a), [a] { return With(a, [](auto&) {}); }, FWF_Success});
    // 0x00010002 is below the device's 0x00010003. The two rows below use this same file and
    // differ only in the queued answer, which alone decides whether it loads.
    const auto older = [] { return With(1, [](auto& f) { f.imageVersion = 0x00010002; }); };
    const Box question{u"Older image, load it?", MB_YESNO | MB_ICONQUESTION};
    const std::string warned =
        "CFWFileLoader::evaluateFirmware -> FWF_WarningCode = FWF_FileOlderThanDeviceFW";
    cases.push_back({"older image, yes", older, FWF_Success, FWF_FileOlderThanDeviceFW, IDYES, true,
                     question, warned});
    cases.push_back({"older image, no", older, FWF_Success, FWF_FileOlderThanDeviceFW, IDNO, false,
                     question, warned});
    const std::string prefix = "CFWFileLoader::evaluateFirmware -> FWF_ResultCode = ";
    // Texts shown without values keep their conversions as written; the program's
    // title goes only into the places of the texts that name it.
    const Box notValid{u"Not valid %s %d", MB_OK | MB_ICONERROR};
    // The table's text is "Too new for %s %s"; the title fills the first place and the second
    // stays.
    const Box mismatch{u"Too new for Flashwick %s", MB_OK | MB_ICONERROR};
    cases.push_back({"flipped image byte",
                     [] {
                         Bytes file = With(4, [](auto&) {});
                         // The damage is done after signing, so the signature no longer fits the
                         // content.
                         fwf::DamageByte(file, file.size() - 100);
                         return file;
                     },
                     FWF_ErrNotAValidFirmwareFile, 0, std::nullopt, false, notValid,
                     prefix + "FWF_ErrNotAValidFirmwareFile"});
    cases.push_back({"not compatible",
                     [] { return With(5, [](auto& f) {
                              // Neither type is kDeviceType. The list is signed as changed, so the
                              // refusal is about the device and not the signature.
                              f.deviceTypes = {1, 2};
                          }); },
                     FWF_ErrFirmwareFileNotCompatible, 0, std::nullopt, false,
                     Box{u"Not for this device", MB_OK | MB_ICONERROR},
                     prefix + "FWF_ErrFirmwareFileNotCompatible"});
    cases.push_back({"compatibility version 2",
                     [] { return With(6, [](auto& f) { f.version = 2; }); },
                     FWF_ErrCompatVersNotSupported, 0, std::nullopt, false, mismatch,
                     prefix + "FWF_ErrCompatVersNotSupported"});
    cases.push_back({"image type 3", [] { return With(3, [](auto& f) { f.imageType = 3; }); },
                     FWF_ErrImageTypeNotSupported, 0, std::nullopt, false, mismatch,
                     prefix + "FWF_ErrImageTypeNotSupported"});
    cases.push_back({"trusted key with a trailing byte",
                     [] {
                         // A copy, so that the extra byte does not get into the key list shared by
                         // all cases.
                         Bytes key = BuildKeys(2).publicKey;
                         key.push_back(0);
                         return Framed(fwf::ParameterBlock(1, 2, key), 2);
                     },
                     FWF_ErrParamBlockInvalid, 0, std::nullopt, false, notValid,
                     prefix + "FWF_ErrParamBlockInvalid"});
    cases.push_back({"parameter-block version 2",
                     [] { return Framed(fwf::ParameterBlock(2, 2, BuildKeys(2).publicKey), 2); },
                     FWF_ErrParamVersNotSupported, 0, std::nullopt, false, mismatch,
                     prefix + "FWF_ErrParamVersNotSupported"});
    cases.push_back({"algorithm 9",
                     [] { return Framed(fwf::ParameterBlock(1, 9, BuildKeys(2).publicKey), 2); },
                     FWF_ErrSigAlgoNotSupported, 0, std::nullopt, false, mismatch,
                     prefix + "FWF_ErrSigAlgoNotSupported"});
    cases.push_back({"empty file", [] { return Bytes(); }, FWF_ErrNotAValidFirmwareFile, 0,
                     std::nullopt, false, notValid, prefix + "FWF_ErrNotAValidFirmwareFile"});
    return cases;
}

TEST_F(FWFileLoaderTest, EachVerdictReachesTheUserAsItsBox) {
    // One loader serves all cases, so each file must also replace what the file before it left
    // behind.
    CFWFileLoader loader;
    loader.SetDeviceInfo(kDeviceType, 0x00000100, kDeviceFirmware);
    const fwf::CompatibilityFields fields = Fields();
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        plat::ResetPrompts();
        // Has to be queued before decideIfFWFcanBeLoaded opens the question box, which takes it.
        if (c.answer) plat::PushPromptAnswer(*c.answer);
        const CString path = Write(_T("case.fwf"), c.file());
        // The result is dropped on purpose: this moves the mark to the end of the log, so the call
        // further down returns only this case's lines.
        NewTrace();

        // True even for a file that is refused: it says that the file was read, while the verdict
        // is in the result code.
        ASSERT_TRUE(loader.loadAndEvalFWFile(path));
        EXPECT_TRUE(loader.IsFileLoaded());
        EXPECT_EQ(loader.GetFileName(), path);
        EXPECT_EQ(loader.GetResultCode(), c.result);
        EXPECT_EQ(loader.GetWarningCode(), c.warning);
        EXPECT_TRUE(plat::PromptRecords().empty()) << "the loading alone asks nothing";
        if (c.result == FWF_Success) {
            // Must stop the test on a mismatch, because the std::equal below reads as many bytes
            // from GetImage() as the expected image has.
            ASSERT_EQ(loader.GetImageLength(), static_cast<long>(fields.image.size()));
            EXPECT_TRUE(std::equal(fields.image.begin(), fields.image.end(), loader.GetImage()));
            EXPECT_EQ(loader.GetVersionText(), CString(_T("V1.0.4")));
            EXPECT_EQ(loader.GetDeviceNames(),
                      (std::vector<CString>{_T("Glimora 90"), _T("Tessaro 12")}));
        } else {
            // A refused file leaves no image behind that could be uploaded.
            EXPECT_EQ(loader.GetImage(), nullptr);
            EXPECT_EQ(loader.GetImageLength(), 0);
        }

        // The user is told here and not while loading, so the records are taken after this call.
        EXPECT_EQ(loader.decideIfFWFcanBeLoaded(), c.loads);
        const auto prompts = plat::PromptRecords();
        if (c.box) {
            ASSERT_EQ(prompts.size(), 1u);
            EXPECT_EQ(prompts[0].text, c.box->text);
            EXPECT_EQ(prompts[0].caption, u"Error");
            EXPECT_EQ(prompts[0].style, c.box->style);
            EXPECT_EQ(prompts[0].owner, nullptr) << "no main window here";
        } else {
            EXPECT_TRUE(prompts.empty());
        }
        const std::string trace = NewTrace();
        if (!c.trace.empty()) {
            EXPECT_NE(trace.find(c.trace), std::string::npos) << trace;
        }
    }
}

TEST_F(FWFileLoaderTest, AFileThatCannotBeReadKeepsThePreviousOne) {
    CFWFileLoader loader;
    // With a device firmware of 0 no image here counts as older, so the good file loads without a
    // question.
    loader.SetDeviceInfo(kDeviceType, 0, 0);
    EXPECT_NE(NewTrace().find("Loading FWF_Evaluator lib, version 1.0.0"), std::string::npos);
    const CString good = Write(_T("good.fwf"), With(2, [](auto&) {}));
    ASSERT_TRUE(loader.loadAndEvalFWFile(good));

    struct Missing {
        const TCHAR* path;
        std::u16string box;
    };
    // The first folder exists, since Write created it; the second is not created here. Both give
    // the same kind of box, with the path in the %s place and the %d left as written.
    const Missing cases[] = {
        {_T("C:\\Firmware\\gone.fwf"), u"Cannot read C:\\Firmware\\gone.fwf (%d)"},
        {_T("C:\\Elsewhere\\gone.fwf"), u"Cannot read C:\\Elsewhere\\gone.fwf (%d)"},
    };
    for (const Missing& c : cases) {
        SCOPED_TRACE(CStringA(c.path).GetString());
        plat::ResetPrompts();
        EXPECT_FALSE(loader.loadAndEvalFWFile(c.path));
        const auto prompts = plat::PromptRecords();
        ASSERT_EQ(prompts.size(), 1u);
        EXPECT_EQ(prompts[0].text, c.box);
        EXPECT_EQ(prompts[0].caption, u"Error");
        EXPECT_EQ(prompts[0].style, UINT(MB_OK | MB_ICONERROR));
        // The failed load must leave name, version text, image and verdict of the good file
        // untouched.
        EXPECT_EQ(loader.GetFileName(), good);
        EXPECT_EQ(loader.GetVersionText(), CString(_T("V1.0.4")));
        EXPECT_EQ(loader.GetImageLength(), 700);
        EXPECT_TRUE(loader.decideIfFWFcanBeLoaded());
    }

    // A folder exists but is no file to read: the box tells why.
    plat::ResetPrompts();
    EXPECT_FALSE(loader.loadAndEvalFWFile(_T("C:\\Firmware")));
    const auto prompts = plat::PromptRecords();
    ASSERT_EQ(prompts.size(), 1u);
    // The pattern accepts any reason after the colon, as its wording is not fixed here. In the raw
    // string the two backslashes match a single one in the path.
    EXPECT_TRUE(plat::testing::RegexMatch(CStringA(prompts[0].text.c_str()).GetString(),
                                          R"(Cannot read C:\\Firmware: .+)"))
        << CStringA(prompts[0].text.c_str()).GetString();
}

TEST_F(FWFileLoaderTest, WithoutAFileNothingIsEvaluatedNorLoaded) {
    CFWFileLoader loader;
    // A good file goes in first, so that there is something for the empty path to clear.
    ASSERT_TRUE(loader.loadAndEvalFWFile(Write(_T("good.fwf"), With(2, [](auto&) {}))));
    // The cast gives both elements the same type; a bare nullptr would keep the list's type from
    // being deduced.
    for (const TCHAR* path : {static_cast<const TCHAR*>(nullptr), _T("")}) {
        plat::ResetPrompts();
        // An absent path counts as success and clears the loader, whereas an unreadable file
        // returns false and keeps the earlier one.
        EXPECT_TRUE(loader.loadAndEvalFWFile(path));
        EXPECT_EQ(loader.GetFileName(), CString(_T("No file")));
        EXPECT_FALSE(loader.IsFileLoaded());
        // Nothing of the file before stays to be shown or uploaded.
        EXPECT_EQ(loader.GetImage(), nullptr);
        EXPECT_EQ(loader.GetVersionText(), CString(_T("unknown")));
        EXPECT_TRUE(loader.GetDeviceNames().empty());
        // Refused without a box, as the empty prompt records below confirm.
        EXPECT_FALSE(loader.decideIfFWFcanBeLoaded());
        EXPECT_TRUE(plat::PromptRecords().empty());
    }
}

TEST_F(FWFileLoaderTest, AFileWithoutVersionTextOrBeyondTheBound) {
    CFWFileLoader loader;
    loader.SetDeviceInfo(kDeviceType, 0, 0);
    // A file cut inside its parameter block gives no version text.
    Bytes cut = With(2, [](auto&) {});
    cut.resize(20);
    ASSERT_TRUE(loader.loadAndEvalFWFile(Write(_T("cut.fwf"), cut)));
    EXPECT_EQ(loader.GetResultCode(), FWF_ErrNotAValidFirmwareFile);
    EXPECT_EQ(loader.GetVersionText(), CString(_T("unknown")));
    EXPECT_TRUE(loader.GetDeviceNames().empty());

    // A file larger than any firmware is not read, and refused as not valid.
    const CString big = FolderOfCases() + _T("big.fwf");
    {
        CFile file;
        ASSERT_TRUE(file.Open(big, CFile::modeCreate | CFile::modeWrite));
        const Bytes valid = With(2, [](auto&) {});
        file.Write(valid.data(), static_cast<UINT>(valid.size()));
        // Extends the valid file to one byte over the bound, the smallest size that is refused for
        // its length. The enclosing block closes the file before the loader opens it.
        file.SetLength(CFWFileLoader::kMaxFileBytes + 1);
    }
    // Too large a file is a verdict, not a read error: the call returns true and the result code
    // holds the refusal.
    ASSERT_TRUE(loader.loadAndEvalFWFile(big));
    EXPECT_EQ(loader.GetResultCode(), FWF_ErrNotAValidFirmwareFile);
    EXPECT_EQ(loader.GetImageLength(), 0);
    plat::ResetPrompts();
    EXPECT_FALSE(loader.decideIfFWFcanBeLoaded());
    ASSERT_EQ(plat::PromptRecords().size(), 1u);
    EXPECT_EQ(plat::PromptRecords()[0].text, u"Not valid %s %d");
    ::DeleteFile(big);
}

}  // namespace
