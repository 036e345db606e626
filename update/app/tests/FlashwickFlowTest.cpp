// The whole update sequence of Flashwick's immediate mode ("-s") against the
// in-process emulated devices and the emulated photo printer: where it stops, with
// which box, and what the device was asked.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "FlashwickAppProbe.h"
#include "FlashwickShown.h"
#include "FwfSigning.h"
#include "PhotoPrinter.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/Prompts.h"
#include "machine/Trace.h"
#include "machine/Unicode.h"

namespace {

using flashwick_test::Boxes;
using flashwick_test::Text;
using flashwick_test::TraceLog;
using flashwick_test::Utf8;

// The in-process emulated device and the emulated printer.
constexpr unsigned kEmulatorType = 0x80506;
constexpr unsigned kEmulatorFirmware = 0xA1403;
constexpr unsigned kPrinterType = 0x80556;

std::string Box(LPCTSTR caption, const CString& text) {
    return Utf8(Text(caption)) + ": " + Utf8(text);
}

class FlashwickFlowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(flashwick_test::InstallStringTable());
        theApp.Configure(_T("English"));
        plat::ResetPrompts();
        ASSERT_TRUE(flashwick_test::WriteMachineFile(
            kValid, flashwick_test::SignedFirmware({kEmulatorType, kPrinterType}, 0xB0000, 5000)));
        std::vector<unsigned char> refused =
            flashwick_test::SignedFirmware({kEmulatorType, kPrinterType}, 0xB0000, 5000);
        fwf::DamageByte(refused, refused.size() - 100);
        ASSERT_TRUE(flashwick_test::WriteMachineFile(kRefused, refused));
        ASSERT_TRUE(flashwick_test::WriteMachineFile(
            kIncompatible, flashwick_test::SignedFirmware({0x12345678}, 0xB0000, 5000)));
        ASSERT_TRUE(flashwick_test::WriteMachineFile(
            kOlder, flashwick_test::SignedFirmware({kEmulatorType}, kEmulatorFirmware - 1, 5000)));
    }
    void TearDown() override {
        theApp.ExitInstance();
        plat::ResetPrompts();
        plat::SetClockSpeed(1);
    }

    static constexpr LPCTSTR kValid = _T("C:\\valid.fwf");
    static constexpr LPCTSTR kRefused = _T("C:\\refused.fwf");
    static constexpr LPCTSTR kIncompatible = _T("C:\\incompatible.fwf");
    static constexpr LPCTSTR kOlder = _T("C:\\older.fwf");
};

TEST_F(FlashwickFlowTest, StopsBeforeTheDeviceIsAskedToGetReady) {
    CString missing = Text(_T("FileNotReadable"));
    missing.Replace(_T("%s"), _T("C:\\missing.fwf"));
    struct Case {
        LPCTSTR line;
        int answer;  // to the question before an older image; 0: no script
        std::vector<std::string> boxes;
    };
    const std::vector<std::string> noDevice = {
        Box(_T("AppTitle"), Text(_T("CONNECT_ERR_NODEVICE_FOUND"))),
        Box(_T("TitleError"), Text(_T("UploadError")))};
    const Case cases[] = {
        // No device on the USB printing class: the file's own fault first, when it
        // has one that needs no device to be seen.
        {_T("-s -u -o C:\\valid.fwf"), 0, noDevice},
        {_T("-s -u -o C:\\missing.fwf"), 0, {Box(_T("TitleError"), missing)}},
        {_T("-s -u -o C:\\refused.fwf"), 0, {Box(_T("TitleError"), Text(_T("FWF_NOT_VALID")))}},
        // Whether a file suits the device takes the device.
        {_T("-s -u -o C:\\incompatible.fwf"), 0, noDevice},
        {_T("-s -u"), 0, noDevice},
        {_T("-s -u -9 -o C:\\refused.fwf"), 0, noDevice},
        {_T("-s -e -o C:\\missing.fwf"), 0, {Box(_T("TitleError"), missing)}},
        // No file: nothing to decide on, and nothing said.
        {_T("-s -e"), 0, {}},
        {_T("-s -e -o C:\\refused.fwf"), 0, {Box(_T("TitleError"), Text(_T("FWF_NOT_VALID")))}},
        {_T("-s -e -o C:\\incompatible.fwf"),
         0,
         {Box(_T("TitleError"), Text(_T("FWF_NOT_COMPATIBLE")))}},
        {_T("-s -e -o C:\\older.fwf"),
         IDNO,
         {Box(_T("TitleError"), Text(_T("FWF_FILE_OLDER_THAN_FIRMWARE")))}},
        // No one to answer the question: the older image stays out.
        {_T("-s -e -o C:\\older.fwf"),
         0,
         {Box(_T("TitleError"), Text(_T("FWF_FILE_OLDER_THAN_FIRMWARE")))}},
        // Skipping the check never uploads what the evaluation did not give.
        {_T("-s -e -9"), 0, {Box(_T("TitleError"), Text(_T("UploadError")))}},
        {_T("-s -e -9 -o C:\\refused.fwf"), 0, {Box(_T("TitleError"), Text(_T("UploadError")))}},
        {_T("-s -e -9 -o C:\\incompatible.fwf"),
         0,
         {Box(_T("TitleError"), Text(_T("UploadError")))}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(plat::Utf16ToUtf8(c.line));
        plat::ResetPrompts();
        if (c.answer) plat::PushPromptAnswer(c.answer);
        const size_t traced = TraceLog().size();
        EXPECT_FALSE(theApp.Start(c.line));
        EXPECT_EQ(c.boxes, Boxes());
        const std::string lines = TraceLog().substr(traced);
        EXPECT_NE(std::string::npos, lines.find("Flashwick: CFlashwickApp::UploadFirmware"));
        EXPECT_EQ(std::string::npos, lines.find("Before GetReadyForUpdate"));
        EXPECT_EQ(0u, plat::PendingPromptAnswers());
    }
}

// With the check skipped, a valid image older than the device's is uploaded
// without the question.
TEST_F(FlashwickFlowTest, SkippingTheCheckAsksNothingBeforeAnOlderImage) {
    plat::SetClockSpeed(50);
    const size_t traced = TraceLog().size();
    EXPECT_FALSE(theApp.Start(_T("-s -e -9 -o C:\\older.fwf")));
    const std::string lines = TraceLog().substr(traced);
    EXPECT_EQ(std::string::npos, lines.find("-->decideIfFWFcanBeLoaded"));
    EXPECT_NE(std::string::npos, lines.find("Before GetReadyForUpdate"));
    EXPECT_EQ(std::vector<std::string>{Box(_T("AppTitle"), Text(_T("UploadSuccess")))}, Boxes());
}

}  // namespace
