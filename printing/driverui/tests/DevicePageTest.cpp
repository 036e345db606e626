// The device page shows what the language monitor stored: a real job printed on
// an emulated USB printer stores the serial number and firmware version, and the
// printer's properties sheet (through the common property-sheet library, loaded
// by name) shows them as text; a printer that never printed shows the notice.
#include <gtest/gtest.h>

#include <prsht.h>
#include <windows.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>

#include "DevicePage.h"
#include "Language.h"
#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "ResourceIds.h"
#include "machine/Clock.h"
#include "machine/Dialogs.h"
#include "machine/PrintRunner.h"
#include "machine/Render.h"

namespace {

using namespace std::chrono_literals;

class DevicePageTest : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(20.0);
        ASSERT_EQ(demo::InstallPrintingRoad(), static_cast<DWORD>(ERROR_SUCCESS));
        owner_ = CreateWindowExW(0, u"Static", u"Application", WS_POPUP | WS_VISIBLE, 0, 0, 800,
                                 600, nullptr, nullptr, nullptr, nullptr);
    }
    void TearDown() override {
        plat::OnDialogShown({});
        if (hPrinter_) ClosePrinter(hPrinter_);
        if (printer_) printer_->Stop();
        DestroyWindow(owner_);
        plat::SetClockSpeed(1.0);
    }

    void AddPrinter(const std::u16string& name) {
        ASSERT_EQ(demo::AddUsbPrinter(name, u"USB001"), static_cast<DWORD>(ERROR_SUCCESS));
        // Administered, so that the test may store printer data as the monitor does.
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &hPrinter_, &access));
    }

    // Opens the printer's properties, renders the sheet, presses a button of the
    // page (0: none) and closes the sheet with `button`.
    BOOL Properties(int pageButton, int button, std::string* rendered) {
        plat::OnDialogShown([&](HWND sheet) {
            *rendered = plat::RenderWindow(sheet);
            HWND page = reinterpret_cast<HWND>(SendMessageW(sheet, PSM_GETCURRENTPAGEHWND, 0, 0));
            if (pageButton) {
                plat::OnDialogShown([&](HWND about) {
                    *rendered += plat::RenderWindow(about);
                    plat::PressDialogButton(about, IDC_ABOUT_OK);
                });
                EXPECT_TRUE(plat::PressDialogButton(page, pageButton));
            }
            SendMessageW(sheet, PSM_PRESSBUTTON, static_cast<WPARAM>(button), 0);
        });
        return PrinterProperties(owner_, hPrinter_);
    }

    HWND owner_ = nullptr;
    HANDLE hPrinter_ = nullptr;
    std::unique_ptr<emu::PhotoPrinter> printer_;
};

bool Has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(DevicePageTest, ShowsWhatTheLastJobStored) {
    emu::PrinterConfig config;
    config.usbPort = "USB001";
    config.serial = "TS200-0123456789";  // all 16 characters
    config.firmware = "2.04.001";        // all 8 characters
    printer_ = std::make_unique<emu::PhotoPrinter>(config);
    std::string error;
    ASSERT_TRUE(printer_->Start(&error)) << error;
    AddPrinter(u"Tessaro 200");
    std::string document = demo::RenderDocument(1, 8 * 1024);
    DWORD job = demo::SpoolJob(u"Tessaro 200", u"page", document.data(), document.size());
    ASSERT_NE(job, 0u);
    ASSERT_EQ(plat::spool::PrintJob(job), static_cast<DWORD>(ERROR_SUCCESS));

    std::string shown;
    EXPECT_TRUE(Properties(IDC_ABOUT, PSBTN_OK, &shown));
    EXPECT_TRUE(Has(shown, "Static #14 \"Device serial number :\"")) << shown;
    EXPECT_TRUE(Has(shown, "Static #12 \"TS200-0123456789\"")) << shown;
    EXPECT_TRUE(Has(shown, "Static #15 \"Firmware version number :\"")) << shown;
    EXPECT_TRUE(Has(shown, "Static #11 \"2.04.001\"")) << shown;
    EXPECT_TRUE(Has(shown, "\"Version 2.6\"")) << shown;
    // The notice is there but hidden; nothing else is.
    const size_t notice = shown.find("Static #13");
    ASSERT_NE(notice, std::string::npos);
    EXPECT_TRUE(Has(shown.substr(notice, shown.find('\n', notice) - notice), "hidden"));
}

// Values set through the spooler as the monitor would set them, and values no
// monitor would write: missing, too long for the page's buffers, or without NUL.
TEST_F(DevicePageTest, StoredBytesBecomeTerminatedTextOrTheNotice) {
    struct Case {
        const char* name;
        std::string firmware, serial;  // empty: not stored
        const char* shownFirmware;     // null: the notice
        const char* shownSerial;
    } cases[] = {
        {"none", "", "", nullptr, nullptr},
        {"serial only", "", std::string("A1\0", 3), nullptr, nullptr},
        {"firmware too long", std::string(30, '9'), std::string("A1\0", 3), nullptr, nullptr},
        {"stored by the monitor", std::string("1.00\0", 5), std::string("SN-42\0", 6), "1.00",
         "SN-42"},
        {"without NUL", "2.04.001", "TS200-0123456789", "2.04.001", "TS200-0123456789"},
        {"Latin-1 bytes", std::string("v\xe9\0", 3), std::string("\xc5\0", 2), "v\xc3\xa9",
         "\xc3\x85"},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::u16string name = u"Tessaro " + std::u16string(1, static_cast<char16_t>(u'A' + n++));
        AddPrinter(name);
        for (auto [value, bytes] :
             {std::pair{u"FirmwareVersion", &c.firmware}, std::pair{u"SerialNumber", &c.serial}}) {
            if (bytes->empty()) continue;
            ASSERT_EQ(SetPrinterDataW(hPrinter_, const_cast<LPWSTR>(value), REG_BINARY,
                                      reinterpret_cast<LPBYTE>(const_cast<char*>(bytes->data())),
                                      static_cast<DWORD>(bytes->size())),
                      static_cast<DWORD>(ERROR_SUCCESS));
        }
        std::string shown;
        EXPECT_FALSE(Properties(0, PSBTN_CANCEL, &shown));
        ClosePrinter(hPrinter_);
        hPrinter_ = nullptr;
        auto line = [&](const char* control) {
            size_t at = shown.find(control);
            return at == std::string::npos ? std::string()
                                           : shown.substr(at, shown.find('\n', at) - at);
        };
        const bool known = c.shownFirmware != nullptr;
        EXPECT_EQ(Has(line("Static #13 \"Information on the device is not available.\""), "hidden"),
                  known)
            << c.name << "\n"
            << shown;
        for (const char* control : {"Static #11", "Static #12", "Static #14", "Static #15"})
            EXPECT_EQ(Has(line(control), "hidden"), !known) << c.name << " " << control;
        if (known) {
            EXPECT_EQ(line("Static #11"),
                      std::string("Static #11 \"") + c.shownFirmware + "\" at (195,59) 165x16")
                << c.name;
            EXPECT_TRUE(Has(line("Static #12"), std::string("\"") + c.shownSerial + "\""))
                << c.name;
        }
    }
}

TEST_F(DevicePageTest, SheetFunctionRefusesWhatItCannotUse) {
    EXPECT_EQ(DrvDevicePropertySheets(nullptr, 0), -1);
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Reason = PROPSHEETUI_REASON_INIT;
    EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1);  // no header
    DEVICEPROPERTYHEADER header{};
    header.cbSize = sizeof header;
    info.lParamInit = reinterpret_cast<LPARAM>(&header);
    info.Reason = PROPSHEETUI_REASON_GET_ICON;
    EXPECT_EQ(DrvDevicePropertySheets(&info, 0), -1);
    // Without a window only the printer's settings are written back.
    AddPrinter(u"Tessaro 400");
    SetLastError(5);
    EXPECT_TRUE(PrinterProperties(nullptr, hPrinter_));
    EXPECT_EQ(GetLastError(), 0u);
}

}  // namespace
