// The firmware-file evaluator over files made by the signing tool's code: one table
// of files and the verdicts they must get, for every signature algorithm.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "FWFBuiltInKeys.h"
#include "FWFEvaluator.h"
#include "FwfSigning.h"

namespace {

using fwf::Bytes;

// A file that cannot be opened is recorded as a failure but does not stop the test; the caller
// then gets empty bytes.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The key pair of an algorithm from a key folder the signing tool made.
fwf::KeyPair Keys(const std::string& folder, std::uint16_t algorithm) {
    fwf::KeyPair pair;
    pair.algorithm = algorithm;
    pair.privateKey = ReadFile(folder + "/" + std::to_string(algorithm) + ".private");
    pair.publicKey = fwf::PublicKeyOf(algorithm, pair.privateKey);
    return pair;
}

// The six pairs are read once, on the first call, and stored in algorithm order, so algorithm 1
// sits at index 0. A number outside 1 to 6 makes at() throw, since 0 - 1 wraps to a huge index.
const fwf::KeyPair& Trusted(std::uint16_t algorithm) {
    static const std::vector<fwf::KeyPair> pairs = [] {
        std::vector<fwf::KeyPair> all;
        for (std::uint16_t a = 1; a <= 6; ++a) all.push_back(Keys(FWF_TEST_KEYS "/a", a));
        return all;
    }();
    return pairs.at(algorithm - 1);
}

// Loaded like the trusted pairs but from folder b, whose public keys TrustedSet leaves out. Files
// signed with these are properly signed, yet by a key the evaluator was not given.
const fwf::KeyPair& Untrusted(std::uint16_t algorithm) {
    static const std::vector<fwf::KeyPair> pairs = [] {
        std::vector<fwf::KeyPair> all;
        for (std::uint16_t a = 1; a <= 6; ++a) all.push_back(Keys(FWF_TEST_KEYS "/b", a));
        return all;
    }();
    return pairs.at(algorithm - 1);
}

// Holds the public halves of folder a only, one per algorithm.
FWF_TrustedKeys TrustedSet() {
    FWF_TrustedKeys keys;
    for (std::uint16_t a = 1; a <= 6; ++a) keys.push_back({a, Trusted(a).publicKey});
    return keys;
}

constexpr std::uint32_t kDeviceType = 0x00010203;
// One below the image version in Fields, so an unedited file is newer than the device and raises
// no warning.
constexpr std::uint32_t kDeviceFirmware = 0x00010003;

// The fields of a file that passes for the default device: its type is the second entry, which
// shows that matching goes beyond the first. There is one name for each device type, and the cases
// that change one list have to mind the other.
fwf::CompatibilityFields Fields() {
    fwf::CompatibilityFields fields;
    fields.imageType = 2;
    fields.imageVersion = 0x00010004;
    fields.deviceTypes = {0x00090000, kDeviceType};
    fields.versionText = "V1.0.4";
    fields.names = {"Glimora 90", "Tessaro 12"};
    // Values wrap at 256, so byte 37 is 259 - 256 = 3. The pattern makes a shifted image differ
    // from the expected one.
    for (int i = 0; i < 1000; ++i) fields.image.push_back(static_cast<std::uint8_t>(i * 7));
    return fields;
}

// A file of the algorithm whose signed part is made from changed fields.
Bytes With(std::uint16_t algorithm, const std::function<void(fwf::CompatibilityFields&)>& edit,
           bool prefix = false) {
    fwf::CompatibilityFields fields = Fields();
    // The edit happens before signing, so the signature covers it. A refusal then comes from
    // reading the fields and not from a failed signature.
    edit(fields);
    return fwf::SignedFile(fields, Trusted(algorithm), prefix);
}

Bytes Valid(std::uint16_t algorithm) {
    return With(algorithm, [](auto&) {});
}

// A file framed around a parameter block of our choosing, signed by `signer`.
Bytes WithBlock(const Bytes& block, const fwf::KeyPair& signer) {
    // The block is framed as given, so it may be malformed or name a key other than the signer's,
    // while the signature itself is genuine over the default fields.
    const Bytes part = fwf::SignedPart(Fields());
    return fwf::Frame(block, fwf::Sign(signer.algorithm, signer.privateKey, part), part, false);
}

// Works on its own copy and does not sign again, so the change is visible to the checks that come
// before the signature as well as to the signature itself. An offset past the end throws.
Bytes Patched(Bytes file, std::size_t offset, std::uint8_t value) {
    file.at(offset) = value;
    return file;
}

// Offset of the image inside a well-formed file without prefix.
std::size_t ImageOffset(const Bytes& file) { return file.size() - Fields().image.size(); }

// One row of the table. The file is a function, so it is built only when its row runs and inside
// that row's trace. Rows that leave out the last members expect no warning and use the device that
// matches Fields.
struct Case {
    std::string name;
    std::function<Bytes()> file;
    int result;
    int warning = FWF_NoWarning;
    FWF_DeviceInfo device = {kDeviceType, 0, kDeviceFirmware};
};

// Builds the rows in two groups: those repeated for each of the six algorithms, then single rows
// that use algorithm 2 where the scheme makes no difference. Lambdas in the loop capture `a` by
// value, because they run after the loop has ended.
std::vector<Case> Cases() {
    std::vector<Case> cases;
    for (std::uint16_t a = 1; a <= 6; ++a) {
        const std::string algo = "algorithm " + std::to_string(a) + ": ";
        cases.push_back({algo + "valid", [a] { return Valid(a); }, FWF_Success});
        cases.push_back({algo + "CRYP prefix",
                         [a] {
                             return With(
                                 a, [](auto&) {}, true);
                         },
                         FWF_Success});
        cases.push_back({algo + "flipped image byte",
                         [a] {
                             Bytes file = Valid(a);
                             // Offset 500 of a 1000-byte image lies well inside the signed part,
                             // so the framing stays readable and the signature check has to catch
                             // the change.
                             fwf::DamageByte(file, ImageOffset(file) + 500);
                             return file;
                         },
                         FWF_ErrNotAValidFirmwareFile});
        cases.push_back({algo + "flipped signature byte",
                         [a] {
                             Bytes file = Valid(a);
                             // The length of the parameter block is in bytes 4 and 5, low byte
                             // first. The block starts at 6 and the signature at 10 + p, so 10 + p
                             // + 3 is the signature's fourth byte.
                             const std::size_t p = file[4] | file[5] << 8;
                             fwf::DamageByte(file, 10 + p + 3);
                             return file;
                         },
                         FWF_ErrNotAValidFirmwareFile});
        // The signature matches the key in the file, so the verdict rests on the trusted
        // comparison. That is why the code is the parameter block's and not the one for a bad
        // signature.
        cases.push_back({algo + "untrusted key",
                         [a] { return fwf::SignedFile(Fields(), Untrusted(a)); },
                         FWF_ErrParamBlockInvalid});
        cases.push_back({algo + "trusted key with trailing bytes",
                         [a] {
                             // The extra zero makes the key one byte longer than the trusted one.
                             // The exact length comparison refuses it even if decoding stops at
                             // the end of the key proper.
                             Bytes key = Trusted(a).publicKey;
                             key.push_back(0);
                             return WithBlock(fwf::ParameterBlock(1, a, key), Trusted(a));
                         },
                         FWF_ErrParamBlockInvalid});
    }

    // Framing and lengths.
    cases.push_back({"5 bytes", [] { return Bytes(5, 0xAE); }, FWF_ErrNotAValidFirmwareFile});
    // data() of an empty vector may be null, so this row also covers a length of zero with no
    // buffer.
    cases.push_back({"empty", [] { return Bytes(); }, FWF_ErrNotAValidFirmwareFile});
    // Seven bytes: the four letters are there, but not the whole 12-byte prefix that the next row
    // supplies.
    cases.push_back({"CRYP shorter than its prefix",
                     [] { return Bytes{'C', 'R', 'Y', 'P', 0, 0, 0}; },
                     FWF_ErrNotAValidFirmwareFile});
    // The full prefix with nothing behind it, so the framing that should follow runs into the end
    // of the file.
    cases.push_back({"CRYP prefix alone",
                     [] { return Bytes{'C', 'R', 'Y', 'P', 0, 0, 0, 0, 0, 0, 0, 0}; },
                     FWF_ErrNotAValidFirmwareFile});
    cases.push_back(
        {"wrong magic", [] { return Patched(Valid(2), 0, 0xAF); }, FWF_ErrNotAValidFirmwareFile});
    // Both length bytes become 0xFF, so the block claims 65535 bytes, far more than the file
    // holds.
    cases.push_back({"parameter block past the end",
                     [] { return Patched(Patched(Valid(2), 4, 0xFF), 5, 0xFF); },
                     FWF_ErrNotAValidFirmwareFile});
    cases.push_back({"cut inside the signature",
                     [] {
                         Bytes file = Valid(2);
                         const std::size_t p = file[4] | file[5] << 8;
                         // Keeps the first 20 bytes of the signature, so the file ends before the
                         // signed part begins.
                         file.resize(10 + p + 20);
                         return file;
                     },
                     FWF_ErrNotAValidFirmwareFile});
    cases.push_back({"cut inside the compatibility block",
                     [] {
                         // The part is cut before it is signed, so the signature holds for the
                         // shortened bytes. The refusal has to come from the bounds checks on the
                         // fields.
                         fwf::CompatibilityFields fields;
                         fields.deviceTypes = {kDeviceType, kDeviceType, kDeviceType};
                         Bytes part = fwf::SignedPart(fields);
                         part.resize(9);  // version, type, image version, N, one entry cut
                         const fwf::KeyPair& keys = Trusted(2);
                         return fwf::Frame(fwf::ParameterBlock(1, 2, keys.publicKey),
                                           fwf::Sign(2, keys.privateKey, part), part, false);
                     },
                     FWF_ErrNotAValidFirmwareFile});
    cases.push_back({"fewer names than entries",
                     [] {
                         return With(2, [](auto& f) {
                             // Two device types remain but only one name. The image is cleared as
                             // well, since its bytes would otherwise follow the last name and
                             // could be read as the missing one.
                             f.names = {"only one"};
                             f.image.clear();
                         });
                     },
                     FWF_ErrNotAValidFirmwareFile});

    // The parameter block.
    cases.push_back({"parameter-block version 2", [] { return Patched(Valid(2), 6, 2); },
                     FWF_ErrParamVersNotSupported});
    // Byte 8 is the low byte of the algorithm number, two bytes into the block that starts at 6.
    // LoadParameterBlock refuses the number before it touches the key, so the broken signature
    // does not matter.
    cases.push_back(
        {"algorithm 9", [] { return Patched(Valid(2), 8, 9); }, FWF_ErrSigAlgoNotSupported});
    // Zero lies below kFirstAlgorithm, so this covers the lower bound where the previous row
    // covers the upper one.
    cases.push_back(
        {"algorithm 0", [] { return Patched(Valid(2), 8, 0); }, FWF_ErrSigAlgoNotSupported});
    // Too short for even the two-byte version, so it fails the first length check.
    cases.push_back({"block of one byte", [] { return WithBlock(Bytes{1}, Trusted(2)); },
                     FWF_ErrParamBlockInvalid});
    cases.push_back({"block without algorithm",
                     [] {
                         // The version is whole and reads as 1, but only half of the algorithm
                         // number follows. A length of 3 passes the first length check and fails
                         // the second, which needs 4.
                         return WithBlock(Bytes{1, 0, 2}, Trusted(2));
                     },
                     FWF_ErrParamBlockInvalid});
    // Bytes of 0x5A do not begin a BER sequence, so decoding throws and the exception is turned
    // into the block's error code.
    cases.push_back(
        {"key that does not decode",
         [] { return WithBlock(fwf::ParameterBlock(1, 2, Bytes(64, 0x5A)), Trusted(2)); },
         FWF_ErrParamBlockInvalid});
    // Algorithms 2 and 3 are both RSA and differ in the hash, so the key itself can be loaded
    // under either. It is refused because a trusted entry must match in number and in bytes
    // together.
    cases.push_back(
        {"trusted key under another algorithm",
         [] { return WithBlock(fwf::ParameterBlock(1, 2, Trusted(3).publicKey), Trusted(3)); },
         FWF_ErrParamBlockInvalid});
    // A decoding failure and a trusted mismatch give the same code, so the verdict does not depend
    // on which of them stops the key.
    cases.push_back(
        {"RSA key read as ESIGN",
         [] { return WithBlock(fwf::ParameterBlock(1, 5, Trusted(2).publicKey), Trusted(2)); },
         FWF_ErrParamBlockInvalid});

    // The compatibility block.
    cases.push_back({"compatibility version 2",
                     [] { return With(2, [](auto& f) { f.version = 2; }); },
                     FWF_ErrCompatVersNotSupported});
    cases.push_back({"image type 3", [] { return With(2, [](auto& f) { f.imageType = 3; }); },
                     FWF_ErrImageTypeNotSupported});
    // With no entries there is nothing for the device to match. The file is well formed, so the
    // answer is incompatible and not invalid.
    cases.push_back({"N = 0",
                     [] {
                         return With(2, [](auto& f) {
                             f.deviceTypes.clear();
                             f.names.clear();
                         });
                     },
                     FWF_ErrFirmwareFileNotCompatible});
    cases.push_back({"no entry matches",
                     [] { return With(2, [](auto& f) {
                              f.deviceTypes = {1, 2};
                          }); },
                     FWF_ErrFirmwareFileNotCompatible});
    // An entry whose low half is 0xFFFF stands for every type with the same high half: 0x0001FFFF
    // covers 0x00010000 to 0x0001FFFF. The three rows below try both ends of that range and the
    // first type beyond it.
    const auto wildcard = [] {
        return With(2, [](auto& f) { f.deviceTypes = {0x0001FFFF, 0x00090000}; });
    };
    cases.push_back(
        {"wildcard entry, lowest type", wildcard, FWF_Success, FWF_NoWarning, {0x00010000, 0, 0}});
    cases.push_back(
        {"wildcard entry, highest type", wildcard, FWF_Success, FWF_NoWarning, {0x0001FFFF, 0, 0}});
    cases.push_back({"wildcard entry, other family",
                     wildcard,
                     FWF_ErrFirmwareFileNotCompatible,
                     FWF_NoWarning,
                     {0x00020000, 0, 0}});
    // Neither entry matches this device, yet the file is accepted: a device type of all ones
    // passes whatever the list says.
    cases.push_back({"device of all ones",
                     [] { return With(2, [](auto& f) {
                              f.deviceTypes = {1, 2};
                          }); },
                     FWF_Success,
                     FWF_NoWarning,
                     {0xFFFFFFFF, 0, 0}});
    // 0x00010002 is below the device's 0x00010003. The file still succeeds; being older only sets
    // the warning.
    cases.push_back({"older main image",
                     [] { return With(2, [](auto& f) { f.imageVersion = 0x00010002; }); },
                     FWF_Success, FWF_FileOlderThanDeviceFW});
    // The same old version as above, but with image type 1. No warning is due, because the
    // comparison with the device's main firmware applies to type 2.
    cases.push_back({"older image of type 1",
                     [] {
                         return With(2, [](auto& f) {
                             f.imageVersion = 0x00010002;
                             f.imageType = 1;
                         });
                     },
                     FWF_Success});
    // Equal versions are not older, so this fixes the edge of the comparison.
    cases.push_back({"same version as the device",
                     [] { return With(2, [](auto& f) { f.imageVersion = kDeviceFirmware; }); },
                     FWF_Success});
    // A file may end right after its names; the image then has length 0 and starts at the end of
    // the file.
    cases.push_back(
        {"empty image", [] { return With(2, [](auto& f) { f.image.clear(); }); }, FWF_Success});
    return cases;
}

// Runs the rows through one evaluator, so each row also follows whatever state the previous one
// left.
TEST(FirmwareEvaluator, JudgesEachFileOfTheTable) {
    CFWFEvaluator evaluator(TrustedSet());
    EXPECT_STREQ(CFWFEvaluator::GetVersion(), "1.0.0");
    for (const Case& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Kept in a local for the whole pass, because the pointers in `out` lead into this buffer.
        const Bytes file = c.file();
        FWF_Output out;
        // -1 is no result or warning code, so a slot that Evaluate leaves unwritten fails the
        // checks below.
        int codes[2] = {-1, -1};
        const int result = evaluator.Evaluate(file.data(), static_cast<std::uint32_t>(file.size()),
                                              &c.device, &out, codes);
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(codes[0], c.result);
        EXPECT_EQ(codes[1], c.warning);
        // An incompatible file still has its version text and names filled in, so they are checked
        // for that verdict too. The other refusals give nothing to look at.
        if (c.result != FWF_Success && c.result != FWF_ErrFirmwareFileNotCompatible) continue;

        // What the file says is shown, pointing into the file itself.
        const fwf::CompatibilityFields fields = Fields();
        // ASSERT leaves the test here, because the lines below use the pointer.
        ASSERT_NE(out.versionText, nullptr);
        EXPECT_GE(reinterpret_cast<const std::uint8_t*>(out.versionText), file.data());
        EXPECT_LT(reinterpret_cast<const std::uint8_t*>(out.versionText),
                  file.data() + file.size());
        // nameCount is 0 in the row without entries, so the loop does not run. More names than
        // Fields has would make at() throw.
        for (std::uint16_t i = 0; i < out.nameCount; ++i) {
            EXPECT_EQ(std::string(out.names[i]), fields.names.at(i));
        }
        if (c.result != FWF_Success) continue;
        EXPECT_STREQ(out.versionText, "V1.0.4");
        const Bytes image(out.image, out.image + out.imageLength);
        // The empty alternative is for the row that clears its image; the next check also ties the
        // end of the image to the end of the file.
        EXPECT_TRUE(image.empty() || image == fields.image);
        EXPECT_EQ(out.image + out.imageLength, file.data() + file.size());
    }
}

// A file from the same prefix of bytes is judged alike whether or not the previous
// evaluation failed half-way: nothing of an earlier file carries over.
TEST(FirmwareEvaluator, EvaluationsDoNotCarryOver) {
    CFWFEvaluator evaluator(TrustedSet());
    const FWF_DeviceInfo device{kDeviceType, 0, kDeviceFirmware};
    const Bytes good = Valid(5);
    // Algorithm 9 is refused while the parameter block is read, before any name or image is
    // reached.
    const Bytes bad = Patched(Valid(5), 8, 9);
    FWF_Output out;
    int codes[2];
    EXPECT_EQ(evaluator.Evaluate(good.data(), static_cast<std::uint32_t>(good.size()), &device,
                                 &out, codes),
              FWF_Success);
    EXPECT_EQ(evaluator.Evaluate(bad.data(), static_cast<std::uint32_t>(bad.size()), &device, &out,
                                 codes),
              FWF_ErrSigAlgoNotSupported);
    // The first call filled these through the same `out`, so finding them empty shows that a
    // failed evaluation clears them.
    EXPECT_EQ(out.image, nullptr);
    EXPECT_EQ(out.nameCount, 0);
    // A null file and a null device must lead to a verdict, not to a read through either pointer.
    EXPECT_EQ(evaluator.Evaluate(nullptr, 0, nullptr, &out, codes), FWF_ErrNotAValidFirmwareFile);
}

// The program's own set: one key per algorithm, made with the build, and the
// evaluator trusts files signed with the build's private keys and no others.
TEST(FirmwareEvaluator, TrustsTheBuildsKeys) {
    const FWF_TrustedKeys builtIn = FWF_BuiltInKeys();
    // ASSERT, because the loop indexes the set up to 5.
    ASSERT_EQ(builtIn.size(), 6u);
    CFWFEvaluator evaluator(builtIn);
    const FWF_DeviceInfo device{kDeviceType, 0, kDeviceFirmware};
    for (std::uint16_t a = 1; a <= 6; ++a) {
        SCOPED_TRACE(a);
        // The set is in algorithm order, with algorithm 1 at index 0.
        EXPECT_EQ(builtIn[a - 1].algorithm, a);
        FWF_Output out;
        int codes[2];
        // Signed with the private keys of the build folder, the counterparts of the built-in
        // public keys.
        const Bytes own = fwf::SignedFile(Fields(), Keys(FWF_BUILD_KEYS, a));
        EXPECT_EQ(evaluator.Evaluate(own.data(), static_cast<std::uint32_t>(own.size()), &device,
                                     &out, codes),
                  FWF_Success);
        // Signed with a folder a key. Other tests trust it, but the built-in set does not hold it,
        // so the block is refused.
        const Bytes test = Valid(a);
        EXPECT_EQ(evaluator.Evaluate(test.data(), static_cast<std::uint32_t>(test.size()), &device,
                                     &out, codes),
                  FWF_ErrParamBlockInvalid);
    }
}

}  // namespace
