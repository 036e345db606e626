// The driver's saved printer settings: stored through the spooler, then read back
// by the real plug-in when an application asks for the document settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevMode.h"
#include "machine/Spooler.h"

namespace {

constexpr const char16_t* kName = u"Saved Gamma";

class SavedSettings : public testing::Test {
protected:
    // The order matters: a printer can be added only when its port and driver are already known to
    // the spooler. The printer is created once and stays registered after the handle is closed, so
    // each test opens it again by name.
    static void SetUpTestSuite() {
        DWORD rc = plat::spool::AddPort(u"USB001", u"Local Port", u"", PORT_TYPE_WRITE);
        // The port may already exist in the spooler, which is as good as having just added it.
        ASSERT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS) << rc;
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(u"Tessaro Gamma");
        driver.pDriverPath = const_cast<LPWSTR>(u"TessaroGdi.dll");
        driver.pDataFile = const_cast<LPWSTR>(u"Tessaro.gpd");
        // The configuration file is the driver's user-interface library, the one the spooler loads
        // to answer DocumentPropertiesW.
        driver.pConfigFile = const_cast<LPWSTR>(u"Pivrel.dll");
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(kName);
        info.pPortName = const_cast<LPWSTR>(u"USB001");
        info.pDriverName = const_cast<LPWSTR>(u"Tessaro Gamma");
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(h, nullptr);
        ClosePrinter(h);
    }

    void SetUp() override {
        // Changing the printer's stored settings needs more than the default access, so the test
        // handle asks for full rights.
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kName), &printer_, &defaults));
    }
    void TearDown() override {
        // TearDown also runs when opening failed in SetUp, and the handle is then still null.
        if (printer_) ClosePrinter(printer_);
    }

    // The document settings the plug-in answers through the spooler.
    PIVDEVMODE Ask(const PIVDEVMODE* in, DWORD mode) {
        PIVDEVMODE out;
        // The fill pattern makes bytes the plug-in leaves unwritten show up in the byte-wise
        // comparison of Same.
        std::memset(&out, 0xCC, sizeof(out));
        LONG rc = DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kName), &out.dm,
                                      in ? const_cast<DEVMODEW*>(&in->dm) : nullptr, mode);
        EXPECT_EQ(rc, IDOK);
        return out;
    }

    HANDLE printer_ = nullptr;
};

bool Same(const PIVDEVMODE& a, const PIVDEVMODE& b) { return std::memcmp(&a, &b, sizeof(a)) == 0; }

TEST_F(SavedSettings, SavedSettingsAreWhatTheDocumentStartsFrom) {
    // With mode 0 the call returns the buffer size needed, which must include the driver's own
    // fields.
    EXPECT_EQ(
        DocumentPropertiesW(nullptr, printer_, const_cast<LPWSTR>(kName), nullptr, nullptr, 0),
        static_cast<LONG>(sizeof(PIVDEVMODE)));

    PIVDEVMODE saved;
    FillDefaultDevMode(&saved, u"another name");
    saved.dm.dmCopies = 4;
    saved.dm.dmOrientation = DMORIENT_LANDSCAPE;
    saved.wMargin = 40;
    ASSERT_TRUE(USaveDevMode(printer_, &saved));
    // Saving writes the printer's real name over "another name" in the caller's structure, so the
    // later comparisons against saved include that name.
    EXPECT_EQ(std::u16string(saved.dm.dmDeviceName), kName);

    // The spooler keeps the driver's whole layout with the printer.
    DWORD needed = 0;
    // The first call has no buffer and just reports the size. The DEVMODE pointer read afterwards
    // points into that buffer, which must stay alive while it is used.
    GetPrinterW(printer_, 8, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterW(printer_, 8, buffer.data(), needed, &needed));
    const DEVMODEW* stored = reinterpret_cast<PRINTER_INFO_8W*>(buffer.data())->pDevMode;
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->dmSize + stored->dmDriverExtra, sizeof(PIVDEVMODE));
    EXPECT_EQ(std::memcmp(stored, &saved, sizeof(PIVDEVMODE)), 0);

    // The plug-in, loaded by the spooler, starts every document from them.
    EXPECT_TRUE(Same(Ask(nullptr, DM_OUT_BUFFER), saved));

    // An application's own settings are merged over them for its document only.
    PIVDEVMODE mine = saved;
    mine.dm.dmCopies = 2;
    // Copies is the one field marked as set, so the 2 replaces the stored 4 while orientation and
    // margin still come from the printer.
    mine.dm.dmFields = DM_COPIES;
    PIVDEVMODE merged = saved;
    merged.dm.dmCopies = 2;
    EXPECT_TRUE(Same(Ask(&mine, DM_IN_BUFFER | DM_OUT_BUFFER), merged));
    EXPECT_TRUE(Same(Ask(nullptr, DM_OUT_BUFFER), saved));

    // Saving again replaces them for every handle.
    PIVDEVMODE again = saved;
    again.dm.dmCopies = 9;
    ASSERT_TRUE(USaveDevMode(printer_, &again));
    PIVDEVMODE loaded;
    HANDLE other = nullptr;
    // A second handle with default access shows that the new settings belong to the printer and
    // not to the handle that saved them.
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(kName), &other, nullptr));
    ASSERT_TRUE(LoadPrinterDevMode(other, &loaded, FALSE));
    ClosePrinter(other);
    EXPECT_TRUE(Same(loaded, again));
    EXPECT_TRUE(Same(Ask(nullptr, DM_OUT_BUFFER), again));
}

}  // namespace
