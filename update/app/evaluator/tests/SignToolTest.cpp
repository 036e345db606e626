// The signing tool as a process of its own: key pairs, a signed file the evaluator
// accepts, a damaged byte it refuses, and refused command lines.
#include <gtest/gtest.h>

#include <unistd.h>

#include "ChildProcess.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FWFEvaluator.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A file that cannot be opened gives empty bytes and no failure here; the callers' own checks have
// to notice.
Bytes Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the built signing tool and judges its files with an evaluator in this process. Each test
// gets a folder that is removed afterwards, contents included.
class SignTool : public testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        folder = fs::path(testing::TempDir()) / ("fwf-sign-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }

    int Run(std::vector<std::string> args) {
        // The program's path goes in front, where the argument list of a process expects it.
        args.insert(args.begin(), plat::testing::BuiltProgram("fwf-sign"));
        return plat::testing::RunProgram(args, &output);
    }
    std::string At(const char* name) const { return (folder / name).string(); }

    // The names of the output live as long as the evaluator.
    int Evaluate(const Bytes& publicKey, const Bytes& file, FWF_Output* out) {
        // Trusts just the given key, under algorithm 4, so the files must be signed with that
        // algorithm.
        evaluator = std::make_unique<CFWFEvaluator>(FWF_TrustedKeys{{4, publicKey}});
        const FWF_DeviceInfo device{0x00010203, 0, 0x00010003};
        int codes[2];
        return evaluator->Evaluate(file.data(), static_cast<std::uint32_t>(file.size()), &device,
                                   out, codes);
    }

    fs::path folder;
    std::string output;
    std::unique_ptr<CFWFEvaluator> evaluator;
};

TEST_F(SignTool, SignsAFileTheEvaluatorAcceptsAndDamagesOneByte) {
    ASSERT_EQ(Run({"keys", "4", At("md5.private"), At("md5.public")}), 0) << output;
    // The temporary stream closes at the end of this statement, so the bytes are written before
    // the tool reads them.
    std::ofstream(At("image.bin"), std::ios::binary) << "IMAGE-BYTES";
    // The entry 0x0001FFFF covers the device type 0x00010203 used in Evaluate. The second entry,
    // 7, is there so that two names have two entries.
    ASSERT_EQ(Run({"sign",       "--algorithm",   "4",          "--key",        At("md5.private"),
                   "--image",    At("image.bin"), "--out",      At("file.fwf"), "--image-version",
                   "0x00010004", "--device",      "0x0001FFFF", "--device",     "7",
                   "--name",     "Tessaro 12",    "--name",     "Glimora 90",   "--version-text",
                   "V1.0.4",     "--cryp"}),
              0)
        << output;

    const Bytes publicKey = Read(At("md5.public"));
    Bytes file = Read(At("file.fwf"));
    // ASSERT, because the next line reads four bytes.
    ASSERT_GE(file.size(), 4u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CRYP");
    FWF_Output out;
    ASSERT_EQ(Evaluate(publicKey, file, &out), FWF_Success);
    EXPECT_EQ(std::string(out.image, out.image + out.imageLength), "IMAGE-BYTES");
    EXPECT_STREQ(out.versionText, "V1.0.4");
    ASSERT_EQ(out.nameCount, 2);
    EXPECT_STREQ(out.names[0], "Tessaro 12");
    EXPECT_STREQ(out.names[1], "Glimora 90");

    // The image ends the file, so the last byte is the S of IMAGE-BYTES. Damaging inverts it: 0x53
    // becomes 0xAC.
    ASSERT_EQ(Run({"damage", At("file.fwf"), std::to_string(file.size() - 1)}), 0) << output;
    // Replaces the buffer that `out` points into, so its earlier pointers must not be used from
    // here on.
    file = Read(At("file.fwf"));
    EXPECT_EQ(file.back(), static_cast<std::uint8_t>(~'S'));
    EXPECT_EQ(Evaluate(publicKey, file, &out), FWF_ErrNotAValidFirmwareFile);
}

TEST_F(SignTool, RefusesWhatItCannotDo) {
    // Three bytes, so the offset 3 tried below is the first one past the end.
    std::ofstream(At("file.fwf"), std::ios::binary) << "ABC";
    // A call without arguments exits with 2, a command that is refused or fails with 1.
    const struct {
        std::vector<std::string> args;
        int exit;
    } cases[] = {
        {{}, 2},
        {{"keys", "9", At("a"), At("b")}, 1},
        {{"keys", "2"}, 1},
        {{"damage", At("file.fwf"), "3"}, 1},
        {{"damage", At("missing.fwf"), "0"}, 1},
        {{"sign", "--algorithm", "2"}, 1},
        {{"sign", "--colour", "red"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.args));
        EXPECT_EQ(Run(c.args), c.exit) << output;
    }
    // The refused damage command must leave the file as it was.
    EXPECT_EQ(Read(At("file.fwf")), (Bytes{'A', 'B', 'C'}));
}

}  // namespace
