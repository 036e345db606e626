// CUtility's printer choice: the print dialog's answer as a device context of the
// chosen printer, in the build's text width.
#include <gtest/gtest.h>

#include <afxwin.h>
#include <commdlg.h>

#include <memory>

#include "Utility.h"
#include "machine/CommonDialogs.h"
#include "machine/Spooler.h"

namespace {

class UtilityPrinter : public testing::Test {
protected:
    // Runs once before the first test of the suite. The printer refers to its port and driver by
    // name, so both are registered before it.
    static void SetUpTestSuite() {
        plat::spool::AddPort(u"USB001", u"USB Monitor", u"Virtual printer port for USB",
                             PORT_TYPE_WRITE | PORT_TYPE_READ);
        // Zeroed, so the members not set below are null. The level 3 passed to AddPrinterDriverW
        // must match this structure, as level 2 must match PRINTER_INFO_2W further down.
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        // The structure's members are not const, although the call only reads the texts; hence the
        // casts.
        driver.pName = const_cast<LPWSTR>(u"Photo Printer");
        driver.pDriverPath = const_cast<LPWSTR>(u"unidrv.dll");
        driver.pDataFile = const_cast<LPWSTR>(u"photo.gpd");
        driver.pConfigFile = const_cast<LPWSTR>(u"pivrel.dll");
        AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(u"Studio");
        info.pPortName = const_cast<LPWSTR>(u"USB001");
        info.pDriverName = const_cast<LPWSTR>(u"Photo Printer");
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(printer, nullptr);
        // This closes just the handle. The printer stays registered for the tests.
        ClosePrinter(printer);
    }
    // Clears queued answers and recorded dialogs, so that a test can count on seeing its own
    // dialogs alone.
    void SetUp() override { plat::ResetCommonDialogs(); }

    static plat::PrintAnswer Answer(const char16_t* printer) {
        plat::PrintAnswer answer;
        answer.printer = printer;
        return answer;
    }
};

TEST_F(UtilityPrinter, GivesADeviceContextOfTheChosenPrinter) {
    // The answer has to be queued first, because OpenPrinter shows the dialog and takes the answer
    // within the call.
    plat::PushPrintAnswer(Answer(u"Studio"));
    // The caller owns the returned object and gives it back through CUtility::ClosePrinter.
    CDC* dc = CUtility::OpenPrinter();
    ASSERT_NE(dc, nullptr);
    // Kept apart from the object, because the check after closing needs the handle when dc is no
    // longer valid.
    HDC handle = dc->GetSafeHdc();
    ASSERT_NE(handle, nullptr);
    EXPECT_GT(GetDeviceCaps(handle, HORZRES), 0);

    // The dialog as the helper shows it: the print dialog, not the set-up one.
    auto records = plat::PrintDialogRecords();
    ASSERT_EQ(records.size(), 1u);
    const DWORD flags =
        PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_HIDEPRINTTOFILE | PD_NOSELECTION;
    // The mask demands the listed flags and tolerates further ones.
    EXPECT_EQ(records[0].flags & flags, flags);
    EXPECT_EQ(records[0].flags & PD_PRINTSETUP, 0u);
    EXPECT_EQ(records[0].printer, u"Studio");

    // Closing deletes the object and its device context.
    CUtility::ClosePrinter(dc);
    // GetDeviceCaps gives 0 for a handle that is no longer a device context; the same query was
    // above 0 before closing.
    EXPECT_EQ(GetDeviceCaps(handle, HORZRES), 0);
    // Null is accepted, so a caller may pass on the result of a cancelled OpenPrinter.
    CUtility::ClosePrinter(nullptr);
}

TEST_F(UtilityPrinter, NoDeviceContextWithoutAPrinter) {
    // Both cases end in null, so a caller cannot tell a cancelled dialog from a printer that could
    // not be opened.
    struct Case {
        const char* what;
        bool cancel;
        const char16_t* printer;
    } cases[] = {{"the user cancels", true, nullptr},
                 {"a printer the spooler does not know", false, u"Elsewhere"}};
    for (const Case& c : cases) {
        if (c.cancel)
            plat::PushPrintCancel();
        else
            plat::PushPrintAnswer(Answer(c.printer));
        EXPECT_EQ(CUtility::OpenPrinter(), nullptr) << c.what;
    }
}

}  // namespace
