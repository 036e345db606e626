// The driver entry points, called directly and through the spooler's calls that
// load the real plug-in by its driver's configuration-file name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "DevMode.h"
#include "DriverUI.h"
#include "machine/Spooler.h"

namespace {

// Checks the printer driver's UI entry points against fixed expected answers, using several
// printers on one emulated port. The suite setup registers a driver and a printer for each table
// row, plus one printer whose UI library does not exist, and these registrations are shared by the
// tests. A test opens a printer by name through the RAII handle class, calls an entry point or the
// matching spooler function, and compares return value, last error and output. Expected modes are
// built from the driver's own defaults with a few fields changed, then compared byte for byte.
struct PrinterRow {
    const char16_t* printer;
    const char16_t* driver;
    // Expected result of GetVeskModel; both Gamma drivers share 4, and names the driver does not
    // recognise give 0.
    int model;
};

// One printer per driver name the driver tells apart, and two it does not.
constexpr PrinterRow kPrinters[] = {
    {u"Alpha", u"Tessaro Alpha", 1},        {u"Beta", u"Tessaro Beta", 2},
    {u"Gamma", u"Tessaro Gamma", 4},        {u"Gamma WiFi", u"Tessaro Gamma WiFi", 4},
    {u"Photo", u"Tessaro Photo Driver", 0}, {u"Lower", u"tessaro alpha", 0},
};

// Owns one printer handle for the length of a test scope, so the handle is closed even when a
// fatal assertion returns early.
class Printer {
public:
    // Full access is the default because some tests store printer data or save the printer's mode;
    // pass less to test a refusal. The check is EXPECT because the fatal ASSERT macros return from
    // the function and cannot be used in a constructor.
    explicit Printer(const char16_t* name, ACCESS_MASK access = PRINTER_ALL_ACCESS) {
        PRINTER_DEFAULTSW defaults{};
        defaults.DesiredAccess = access;
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &handle_, &defaults));
    }
    ~Printer() {
        if (handle_) ClosePrinter(handle_);
    }
    // A copy would hold the same handle and close it a second time.
    Printer(const Printer&) = delete;
    Printer& operator=(const Printer&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_ = nullptr;
};

class DriverEntryTest : public testing::Test {
protected:
    // Runs once before the first test of the suite. The port has to exist before the printers,
    // since each printer is created on it by name.
    static void SetUpTestSuite() {
        DWORD rc = plat::spool::AddPort(u"USB001", u"Local Port", u"", PORT_TYPE_WRITE);
        // An existing port is accepted, so the setup also works when something earlier in the same
        // process has already added USB001.
        ASSERT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_ALREADY_EXISTS) << rc;
        for (const PrinterRow& row : kPrinters)
            AddPrinterWithUi(row.printer, row.driver, u"Pivrel.dll");
        // The configuration file named here cannot be loaded, which gives the failure tests a
        // valid printer whose driver UI is unreachable.
        AddPrinterWithUi(u"No UI", u"No UI Driver", u"NoSuchUi.dll");
    }

    // Registers the driver first and the printer second, because PRINTER_INFO_2W refers to its
    // driver only by name. Only configFile decides which UI library the spooler loads; the driver
    // and data file names are the same for every printer.
    static void AddPrinterWithUi(const char16_t* printer, const char16_t* driverName,
                                 const char16_t* configFile) {
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(driverName);
        driver.pDriverPath = const_cast<LPWSTR>(u"TessaroGdi.dll");
        driver.pDataFile = const_cast<LPWSTR>(u"Tessaro.gpd");
        driver.pConfigFile = const_cast<LPWSTR>(configFile);
        ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(printer);
        info.pPortName = const_cast<LPWSTR>(u"USB001");
        info.pDriverName = const_cast<LPWSTR>(driverName);
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        info.pDatatype = const_cast<LPWSTR>(u"RAW");
        // On success AddPrinterW returns an open handle, which is closed at once because the tests
        // open their own. A null handle is tolerated only when the printer already exists; any
        // other error is fatal.
        HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        if (handle)
            ClosePrinter(handle);
        else
            ASSERT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PRINTER_ALREADY_EXISTS));
    }
};

// Builds the reference mode the tests modify and compare with. The struct is not initialised here,
// so the memcmp checks depend on FillDefaultDevMode setting every byte, including those behind the
// end of the device name. A null printer gives defaults without a printer's name.
PIVDEVMODE Defaults(const char16_t* printer) {
    PIVDEVMODE dm;
    FillDefaultDevMode(&dm, printer);
    return dm;
}

// The match is on the whole name and is case-sensitive: "tessaro alpha" gives 0 although "Tessaro
// Alpha" gives 1, and a single trailing space after "Tessaro Gamma WiFi" makes it unknown. A null
// handle or null name also counts as unknown.
TEST_F(DriverEntryTest, ModelComesFromTheDriverNameExactly) {
    for (const PrinterRow& row : kPrinters) {
        Printer printer(row.printer);
        EXPECT_EQ(GetVeskModel(printer.get()), row.model)
            << std::string(row.driver, row.driver + 4);
    }
    EXPECT_EQ(GetVeskModel(nullptr), kModelUnknown);
    EXPECT_EQ(ModelOfDriverName(nullptr), kModelUnknown);
    EXPECT_EQ(ModelOfDriverName(u"Tessaro Gamma WiFi "), kModelUnknown);
}

// The six sizes of DC_PAPERSIZE per model with the default margin, in tenths of a
// millimetre (width, length).
const std::vector<POINT> kSizes[] = {
    {{1056, 1564}, {975, 1503}, {731, 975}, {467, 731}, {474, 467}, {189, 285}},
    {{1083, 1594}, {1002, 1533}, {745, 1002}, {480, 745}, {483, 480}, {195, 260}},
    {{1083, 1580}, {1002, 1499}, {728, 1002}, {480, 728}, {472, 480}, {203, 270}},
};

TEST_F(DriverEntryTest, PaperSizesFollowTheModelThroughTheSpooler) {
    // The second member is an index into kSizes, not a model number: models 1, 2 and 4 use entries
    // 0, 1 and 2. Photo has an unknown model and gets the same sizes as Alpha.
    const std::pair<const char16_t*, int> printers[] = {
        {u"Alpha", 0}, {u"Beta", 1}, {u"Gamma", 2}, {u"Gamma WiFi", 2}, {u"Photo", 0}};
    for (const auto& [name, sizes] : printers) {
        SCOPED_TRACE(std::string(name, name + lstrlenW(name)));
        POINT out[7] = {};
        // A marker behind the six expected entries; it is still -7 afterwards only if the driver
        // did not write a seventh size.
        out[6] = POINT{-7, -7};
        ASSERT_EQ(DeviceCapabilitiesW(name, u"USB001", DC_PAPERSIZE, reinterpret_cast<LPWSTR>(out),
                                      nullptr),
                  6);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(out[i].x, kSizes[sizes][i].x) << i;
            EXPECT_EQ(out[i].y, kSizes[sizes][i].y) << i;
        }
        EXPECT_EQ(out[6].x, -7);
        // Extents come back packed in one value, width in the low word and length in the high
        // word. Entry 5 is the smallest size in both directions and entry 0 the largest, so for
        // Alpha the minimum is 189 by 285 and the maximum 1056 by 1564.
        const DWORD minExtent = MAKELONG(kSizes[sizes][5].x, kSizes[sizes][5].y);
        const DWORD maxExtent = MAKELONG(kSizes[sizes][0].x, kSizes[sizes][0].y);
        EXPECT_EQ(
            static_cast<DWORD>(DeviceCapabilitiesW(name, nullptr, DC_MINEXTENT, nullptr, nullptr)),
            minExtent);
        EXPECT_EQ(
            static_cast<DWORD>(DeviceCapabilitiesW(name, nullptr, DC_MAXEXTENT, nullptr, nullptr)),
            maxExtent);
    }
}

// Each query is made with a null output pointer, so list queries must return their count without
// writing. DC_SIZE and DC_EXTRA add up to 220 + 4 = 224, the size of the whole mode that the later
// tests rely on. Queries the driver does not support, such as 999, answer 0 and not an error
// value.
TEST_F(DriverEntryTest, ScalarAnswers) {
    const std::pair<WORD, int> rows[] = {
        {DC_FIELDS, 0x02004F03},
        {DC_SIZE, 220},
        {DC_EXTRA, 4},
        {DC_VERSION, 0x0401},
        {DC_DRIVER, 0x0300},
        {DC_COPIES, 20},
        {DC_ORIENTATION, 90},
        {DC_TRUETYPE, 1},
        {DC_PRINTRATE, 1},
        {DC_PRINTRATEUNIT, 1},
        {DC_PRINTRATEPPM, 1},
        {DC_COLORDEVICE, 1},
        {DC_DUPLEX, 0},
        {DC_COLLATE, 0},
        {DC_PRINTERMEM, 0},
        {DC_STAPLE, 0},
        {DC_NUP, 0},
        {DC_FILEDEPENDENCIES, 0},
        {999, 0},
        // Counted the same with no output.
        {DC_PAPERS, 6},
        {DC_PAPERNAMES, 6},
        {DC_MEDIAREADY, 6},
        {DC_BINS, 1},
        {DC_BINNAMES, 1},
        {DC_ENUMRESOLUTIONS, 1},
        {DC_PERSONALITY, 1},
    };
    Printer printer(u"Alpha");
    for (const auto& [query, expected] : rows) {
        // A stale error is planted before each query, so the zero checked afterwards proves that
        // the entry point clears the last error, even for unsupported queries.
        SetLastError(ERROR_ACCESS_DENIED);
        EXPECT_EQ(DrvDeviceCapabilities(printer.get(), const_cast<LPWSTR>(u"Alpha"), query, nullptr,
                                        nullptr),
                  static_cast<DWORD>(expected))
            << query;
        EXPECT_EQ(GetLastError(), 0u);
    }
}

// The driver is called directly here and is given no buffer size, so every array must have the
// room that the query's fixed layout needs: 64 characters per paper name, 24 per bin name, 32 per
// personality and two LONGs per resolution.
TEST_F(DriverEntryTest, ListAnswers) {
    Printer printer(u"Beta");
    auto ask = [&](WORD query, void* out) {
        return DrvDeviceCapabilities(printer.get(), const_cast<LPWSTR>(u"Beta"), query, out,
                                     nullptr);
    };
    WORD papers[6] = {};
    EXPECT_EQ(ask(DC_PAPERS, papers), 6u);
    // Paper numbers run from 257 to 262 in the order of the names below, so 261, used in a later
    // test, is the fifth entry, "6 x 4 in, 6 prints".
    for (int i = 0; i < 6; ++i) EXPECT_EQ(papers[i], 257 + i);

    const char16_t* names[] = {u"6 x 4 in, borderless", u"6 x 4 in, white border",
                               u"6 x 4 in, 2 prints",   u"6 x 4 in, 4 prints",
                               u"6 x 4 in, 6 prints",   u"6 x 4 in, 20 prints"};
    for (WORD query : {DC_PAPERNAMES, DC_MEDIAREADY}) {
        // Filled with '#' so that leftovers are visible. The names are far shorter than 64
        // characters, so a zero in the last place of an entry, index 63 for the first and 127 for
        // the second, shows that the entry was written to its end.
        std::vector<WCHAR> out(6 * 64, u'#');
        EXPECT_EQ(ask(query, out.data()), 6u);
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(std::u16string(out.data() + 64 * i), names[i]);
            EXPECT_EQ(out[64 * i + 63], 0);
        }
    }
    WORD bin = 0;
    EXPECT_EQ(ask(DC_BINS, &bin), 1u);
    EXPECT_EQ(bin, DMBIN_CASSETTE);
    WCHAR binName[24];
    EXPECT_EQ(ask(DC_BINNAMES, binName), 1u);
    EXPECT_EQ(std::u16string(binName), u"Cartridge");
    LONG resolutions[2] = {};
    EXPECT_EQ(ask(DC_ENUMRESOLUTIONS, resolutions), 1u);
    EXPECT_EQ(resolutions[0], 300);
    EXPECT_EQ(resolutions[1], 300);
    WCHAR personality[32];
    EXPECT_EQ(ask(DC_PERSONALITY, personality), 1u);
    EXPECT_EQ(std::u16string(personality), u"BITMAP");
}

// Uses the paper size as a probe: the margin of a mode changes the reported size, so the answer
// reveals whether the caller's mode or the printer's own was used.
TEST_F(DriverEntryTest, ACallersDevModeCountsOnlyWhenItIsThisPrintersOwn) {
    Printer printer(u"Alpha");
    // Returns entry 3, the four-print size, which is 467 by 731 for Alpha with the default margin.
    // The array starts at zero, so a query that writes nothing cannot match an expectation.
    auto fourPictures = [&](PIVDEVMODE* dm) {
        POINT sizes[6] = {};
        DrvDeviceCapabilities(printer.get(), const_cast<LPWSTR>(u"Alpha"), DC_PAPERSIZE, sizes,
                              dm ? &dm->dm : nullptr);
        return sizes[3];
    };
    // The lower-case name still counts as the printer Alpha, so device names are compared without
    // regard to case, unlike driver names. The margin of 96 is then used and shrinks both sides by
    // 122 tenths of a millimetre: 467 to 345 and 731 to 609.
    PIVDEVMODE wide = Defaults(u"alpha");
    wide.wMargin = 96;
    EXPECT_EQ(fourPictures(&wide).x, 345);
    EXPECT_EQ(fourPictures(&wide).y, 609);

    // Out of range: the default margin reaches the geometry.
    PIVDEVMODE wild = Defaults(u"Alpha");
    wild.wMargin = 600;
    EXPECT_EQ(fourPictures(&wild).x, 467);
    EXPECT_EQ(fourPictures(&wild).y, 731);

    // Another printer's mode is replaced by the printer's own.
    PIVDEVMODE other = Defaults(u"Beta");
    other.wMargin = 96;
    // A second probe beside the margin: if this foreign mode were used, DC_FIELDS would answer
    // DM_COPIES and not the full set of the printer's own mode.
    other.dm.dmFields = DM_COPIES;
    EXPECT_EQ(fourPictures(&other).x, 467);
    EXPECT_EQ(DrvDeviceCapabilities(printer.get(), nullptr, DC_FIELDS, nullptr, &other.dm),
              0x02004F03u);
    // The printer's own is used as it stands.
    PIVDEVMODE own = Defaults(u"Alpha");
    own.dm.dmFields = DM_COPIES;
    EXPECT_EQ(DrvDeviceCapabilities(printer.get(), nullptr, DC_FIELDS, nullptr, &own.dm),
              static_cast<DWORD>(DM_COPIES));
}

// A printer that does not exist has a definite error code. For a missing UI library only a nonzero
// error is required, so the test does not depend on which code the loading step reports.
TEST_F(DriverEntryTest, SpoolerCallsFailWithoutAPrinterOrItsUi) {
    EXPECT_EQ(DeviceCapabilitiesW(u"Nobody", nullptr, DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
    EXPECT_EQ(DeviceCapabilitiesW(u"No UI", nullptr, DC_PAPERS, nullptr, nullptr), -1);
    EXPECT_NE(GetLastError(), 0u);
    Printer printer(u"No UI");
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer.get(), nullptr, nullptr, nullptr, 0), -1);
    EXPECT_NE(GetLastError(), 0u);
}

// DevQueryPrintEx returns TRUE even for a mode it objects to; the objection is carried only by the
// message text and cchNeeded. FALSE is kept for a request it cannot handle, that is a null
// structure or a level other than 1.
TEST_F(DriverEntryTest, JobAcceptanceMessages) {
    Printer printer(u"Gamma");
    struct Row {
        const char* what;
        PIVDEVMODE dm;
        const char16_t* message;  // null: none
    };
    PIVDEVMODE clean = Defaults(u"Gamma");
    // The driver's defaults set more fields than a job may carry, so the accepted mode is cut down
    // to these four. The rejected rows start from this mode and change one thing each, except the
    // one that passes the defaults unchanged.
    clean.dm.dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PRINTQUALITY | DM_FORMNAME;
    PIVDEVMODE foreign = clean;
    // Without the driver's extra bytes the mode is taken as another driver's, even though the
    // printer name matches.
    foreign.dm.dmDriverExtra = 0;
    PIVDEVMODE otherPrinter = clean;
    otherPrinter.dm.dmDeviceName[0] = u'X';
    PIVDEVMODE fields = clean;
    fields.dm.dmFields |= DM_COPIES;
    PIVDEVMODE resolution = clean;
    resolution.dm.dmPrintQuality = 600;
    const Row rows[] = {
        {"clean", clean, nullptr},
        {"not the driver's", foreign, u"This is not my DEVMODE!"},
        {"another printer's", otherPrinter, u"This is not my DEVMODE!"},
        {"driver defaults", Defaults(u"Gamma"), u"Invalidate DEVMODE parameters."},
        {"extra field", fields, u"Invalidate DEVMODE parameters."},
        {"resolution", resolution, u"Invalidate Resolution!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The row is const while the structure takes a writable pointer, so each row works on its
        // own copy.
        PIVDEVMODE dm = row.dm;
        WCHAR text[64];
        std::fill(std::begin(text), std::end(text), u'#');
        DEVQUERYPRINT_INFO info{sizeof(info), 1, printer.get(), &dm.dm, text, 64, 0};
        EXPECT_TRUE(DevQueryPrintEx(&info));
        if (row.message) {
            EXPECT_EQ(std::u16string(text), row.message);
            // The reported length leaves out the terminator, as lstrlenW does.
            EXPECT_EQ(info.cchNeeded, static_cast<DWORD>(lstrlenW(row.message)));
        } else {
            EXPECT_EQ(text[0], u'#');
            EXPECT_EQ(info.cchNeeded, 0u);
        }
        // A buffer that cannot hold the message with its terminator keeps it out.
        std::fill(std::begin(text), std::end(text), u'#');
        // The room equals the message length and so is one short for the NUL. "Invalidate
        // Resolution!" has 22 characters and needs 23, so with 22 the text is left untouched and
        // cchNeeded stays 0; the message is not truncated. The accepted row passes 0.
        DEVQUERYPRINT_INFO tight{sizeof(tight),
                                 1,
                                 printer.get(),
                                 &dm.dm,
                                 text,
                                 row.message ? static_cast<DWORD>(lstrlenW(row.message)) : 0,
                                 0};
        EXPECT_TRUE(DevQueryPrintEx(&tight));
        EXPECT_EQ(text[0], u'#');
        EXPECT_EQ(tight.cchNeeded, 0u);
    }
    // Having no mode to check is not an objection, so the call succeeds with no text buffer at
    // all.
    DEVQUERYPRINT_INFO noMode{sizeof(noMode), 1, printer.get(), nullptr, nullptr, 0, 0};
    EXPECT_TRUE(DevQueryPrintEx(&noMode));
    DEVQUERYPRINT_INFO level2{sizeof(level2), 2, printer.get(), nullptr, nullptr, 0, 0};
    EXPECT_FALSE(DevQueryPrintEx(&level2));
    EXPECT_FALSE(DevQueryPrintEx(nullptr));
}

// The table pairs each conversion mode with present or missing buffers and several sizes. In the
// successful rows the size becomes 224, even if the caller offered 300 or 500. On a short buffer
// the modes differ: CDM_CONVERT leaves 223 as it was, while CDM_DRIVER_DEFAULT replaces 100 with
// the needed 224.
TEST_F(DriverEntryTest, ConvertDevMode) {
    struct Row {
        const char* what;
        DWORD mode;
        bool input, output;
        LONG size;
        BOOL result;
        DWORD error;
        LONG sizeAfter;
    };
    // The row without input has a size of 10, which is also too small, yet expects
    // ERROR_INVALID_PARAMETER: missing pointers are reported ahead of a short buffer.
    const Row rows[] = {
        {"convert", CDM_CONVERT, true, true, 224, TRUE, 0, 224},
        {"convert, roomy", CDM_CONVERT, true, true, 300, TRUE, 0, 224},
        {"convert, short", CDM_CONVERT, true, true, 223, FALSE, ERROR_INSUFFICIENT_BUFFER, 223},
        {"convert, no input", CDM_CONVERT, false, true, 10, FALSE, ERROR_INVALID_PARAMETER, 10},
        {"convert, no output", CDM_CONVERT, true, false, 224, FALSE, ERROR_INVALID_PARAMETER, 224},
        {"default", CDM_DRIVER_DEFAULT, false, true, 224, TRUE, 0, 224},
        {"3.51", CDM_CONVERT351, true, true, 500, TRUE, 0, 224},
        {"default, short", CDM_DRIVER_DEFAULT, false, true, 100, FALSE, ERROR_INSUFFICIENT_BUFFER,
         224},
        {"default, no output", CDM_DRIVER_DEFAULT, false, false, 224, FALSE,
         ERROR_INVALID_PARAMETER, 224},
        {"other mode", 8, true, true, 224, FALSE, ERROR_INVALID_PARAMETER, 224},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        PIVDEVMODE input = Defaults(u"Alpha");
        // One copy count above the limit and two acceptable changes, so the result shows both
        // correction and merging: 25 copies become 20, while landscape and the margin of 48 come
        // through unchanged.
        input.dm.dmCopies = 25;
        input.dm.dmOrientation = DMORIENT_LANDSCAPE;
        input.wMargin = 48;
        // Larger than the 224-byte mode, so that byte 224, the first one behind it, can be checked
        // after the call.
        std::vector<BYTE> output(300, 0);
        PIVDEVMODE start = Defaults(u"Alpha");
        std::memcpy(output.data(), &start, sizeof(start));
        LONG size = row.size;
        SetLastError(0);
        BOOL ok = DrvConvertDevMode(
            const_cast<LPWSTR>(u"Alpha"), row.input ? &input.dm : nullptr,
            row.output ? reinterpret_cast<DEVMODEW*>(output.data()) : nullptr, &size, row.mode);
        EXPECT_EQ(ok, row.result);
        EXPECT_EQ(size, row.sizeAfter);
        if (!ok) {
            EXPECT_EQ(GetLastError(), row.error);
            continue;
        }
        PIVDEVMODE expected = Defaults(u"Alpha");
        // Only CDM_CONVERT uses the input. CDM_CONVERT351 is given the same input but must produce
        // the plain defaults.
        if (row.mode == CDM_CONVERT) {
            // The input is corrected before it is merged.
            expected.dm.dmCopies = 20;
            expected.dm.dmOrientation = DMORIENT_LANDSCAPE;
            expected.wMargin = 48;
        }
        EXPECT_EQ(std::memcmp(output.data(), &expected, sizeof(expected)), 0);
        EXPECT_EQ(output[224], 0);
    }
    LONG size = 224;
    PIVDEVMODE out;
    // The printer name has to be one the spooler knows, even when only defaults are asked for.
    EXPECT_FALSE(DrvConvertDevMode(const_cast<LPWSTR>(u"Nobody"), nullptr, &out.dm, &size,
                                   CDM_DRIVER_DEFAULT));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    // A null size pointer must be refused, not followed.
    EXPECT_FALSE(DrvConvertDevMode(nullptr, nullptr, &out.dm, nullptr, CDM_CONVERT));
}

// Without DM_IN_PROMPT in the flags no dialog is shown, so no owner window is needed. Flags of 0
// ask only for the size, 224, and the output must stay untouched even though a buffer is passed.
TEST_F(DriverEntryTest, DocumentPropertiesWithoutPrompt) {
    Printer printer(u"Photo");
    PIVDEVMODE untouched;
    // A pattern that the defaults would not match, so any write to the output shows up in the
    // comparison.
    std::memset(&untouched, 0x5A, sizeof(untouched));
    PIVDEVMODE out = untouched;
    EXPECT_EQ(DrvDocumentProperties(nullptr, printer.get(), const_cast<LPWSTR>(u"Photo"), &out.dm,
                                    nullptr, 0),
              224);
    EXPECT_EQ(std::memcmp(&out, &untouched, sizeof(out)), 0);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer.get(), const_cast<LPWSTR>(u"Photo"), nullptr,
                                  nullptr, 0),
              224);

    // The printer's settings, with the caller's merged in as they stand.
    PIVDEVMODE input = Defaults(u"Photo");
    // The copy count of 25 reaches the output as it is, whereas DrvConvertDevMode and USaveDevMode
    // bring too high a count down to 20. The margin of 11 does not reach the output, which keeps
    // the default margin.
    input.dm.dmCopies = 25;
    input.dm.dmPaperSize = 261;
    input.wMargin = 11;
    SetLastError(ERROR_ACCESS_DENIED);
    EXPECT_EQ(DocumentPropertiesW(nullptr, printer.get(), const_cast<LPWSTR>(u"Photo"), &out.dm,
                                  &input.dm, DM_IN_BUFFER | DM_OUT_BUFFER),
              1);
    EXPECT_EQ(GetLastError(), 0u);
    PIVDEVMODE expected = Defaults(u"Photo");
    expected.dm.dmCopies = 25;
    expected.dm.dmPaperSize = 261;
    EXPECT_EQ(std::memcmp(&out, &expected, sizeof(out)), 0);

    // Only within the size the caller gives.
    std::vector<BYTE> small(100, 0xA5);
    // The same work through the sheet function with no sheet: a null PROPSHEETUI_INFO makes it
    // take everything from this header. As 100 bytes cannot hold 224, it fails, stores the needed
    // size in cbOut and writes nothing to the buffer.
    DOCUMENTPROPERTYHEADER header{sizeof(header),
                                  0,
                                  printer.get(),
                                  const_cast<LPWSTR>(u"Photo"),
                                  nullptr,
                                  reinterpret_cast<DEVMODEW*>(small.data()),
                                  100,
                                  DM_OUT_BUFFER};
    EXPECT_EQ(DrvDocumentPropertySheets(nullptr, reinterpret_cast<LPARAM>(&header)), -1);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(header.cbOut, 224u);
    EXPECT_EQ(small, std::vector<BYTE>(100, 0xA5));
}

// Calls the sheet function as the common property-sheet library would, once per reason. The
// meaning of the second argument changes with the reason, while the document header stays
// reachable through lParamInit.
TEST_F(DriverEntryTest, SheetCallbacksBesideThePage) {
    Printer printer(u"Alpha");
    PIVDEVMODE out;
    DOCUMENTPROPERTYHEADER header{
        sizeof(header), 0,       printer.get(), const_cast<LPWSTR>(u"Alpha"),
        nullptr,        &out.dm, 224,           DM_OUT_BUFFER};
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof(info);
    info.lParamInit = reinterpret_cast<LPARAM>(&header);

    info.Reason = PROPSHEETUI_REASON_GET_INFO_HEADER;
    PROPSHEETUI_INFO_HEADER infoHeader{};
    EXPECT_EQ(DrvDocumentPropertySheets(&info, reinterpret_cast<LPARAM>(&infoHeader)), 1);
    EXPECT_EQ(infoHeader.Flags, PSUIHDRF_PROPTITLE | PSUIHDRF_NOAPPLYNOW);
    // Compares pointers, not text: the title is the caller's own string, so that string must live
    // as long as the sheet uses it.
    EXPECT_EQ(infoHeader.pTitle, header.pszPrinterName);
    EXPECT_EQ(infoHeader.IconID, static_cast<ULONG_PTR>(IDI_CPSUI_PRINTER));

    info.Reason = PROPSHEETUI_REASON_SET_RESULT;
    SETRESULT_INFO result{sizeof(result), 0, nullptr, CPSUI_CANCEL};
    EXPECT_EQ(DrvDocumentPropertySheets(&info, reinterpret_cast<LPARAM>(&result)), 1);
    // The result given by the sheet must be copied into info.Result, which is how the choice to
    // cancel gets back to the caller.
    EXPECT_EQ(info.Result, static_cast<ULONG_PTR>(CPSUI_CANCEL));

    info.Reason = PROPSHEETUI_REASON_DESTROY;
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), 1);
    // A reason the function does not handle gives -1, in contrast to the 1 for those handled
    // above.
    info.Reason = PROPSHEETUI_REASON_GET_ICON;
    EXPECT_EQ(DrvDocumentPropertySheets(&info, 0), -1);

    EXPECT_EQ(DrvDocumentEvent(printer.get(), nullptr, 1, 0, nullptr, 0, nullptr), 1);
    // Only level 1 is accepted.
    EXPECT_TRUE(DrvUpgradePrinter(1, nullptr));
    EXPECT_FALSE(DrvUpgradePrinter(2, nullptr));
}

// ReadPrinterDataText takes two limits: the bytes it may read from the stored value, then the
// characters the output holds. Exceeding the first is an error; exceeding the second shortens the
// text.
TEST_F(DriverEntryTest, PrinterDataTextIsWideAndTerminated) {
    Printer printer(u"Alpha");
    // As the language monitor stores them: 8-bit text with its NUL, in binary values.
    const char serial[] =
        "SN-\xE9"
        "0042";
    ASSERT_EQ(SetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"SerialNumber"), REG_BINARY,
                              reinterpret_cast<LPBYTE>(const_cast<char*>(serial)), sizeof(serial)),
              0u);
    // Three bytes without a NUL; the reader has to add the terminator itself and give "1.2".
    const BYTE unterminated[] = {'1', '.', '2'};
    ASSERT_EQ(SetPrinterDataW(printer.get(), const_cast<LPWSTR>(u"FirmwareVersion"), REG_BINARY,
                              const_cast<LPBYTE>(unterminated), sizeof(unterminated)),
              0u);

    WCHAR text[40];
    // The filler guarantees that a missing terminator would show as trailing '#' characters in the
    // comparisons.
    std::fill(std::begin(text), std::end(text), u'#');
    EXPECT_EQ(ReadPrinterDataText(printer.get(), u"SerialNumber", 34, text, 40), 0u);
    EXPECT_EQ(std::u16string(text), u"SN-\u00E90042");
    EXPECT_EQ(ReadPrinterDataText(printer.get(), u"FirmwareVersion", 22, text, 40), 0u);
    EXPECT_EQ(std::u16string(text), u"1.2");
    // Room for 4 characters gives "SN-" and a NUL, and the call still reports success.
    EXPECT_EQ(ReadPrinterDataText(printer.get(), u"SerialNumber", 34, text, 4), 0u);
    EXPECT_EQ(std::u16string(text), u"SN-");
    // A value larger than the room read for it, or none at all.
    EXPECT_EQ(ReadPrinterDataText(printer.get(), u"SerialNumber", 4, text, 40),
              static_cast<DWORD>(ERROR_MORE_DATA));
    EXPECT_EQ(text[0], 0);
    EXPECT_EQ(ReadPrinterDataText(printer.get(), u"Missing", 22, text, 40),
              static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
}

// With FALSE the loaded mode carries the printer's name; with TRUE it equals the defaults made
// without one. Loading succeeds even with a null handle, so callers always get a usable mode but
// cannot tell from the result that the printer was not read.
TEST_F(DriverEntryTest, PrinterDevModeIsTheDefaultsUnderThePrintersName) {
    Printer printer(u"Gamma WiFi");
    PIVDEVMODE loaded;
    ASSERT_TRUE(LoadPrinterDevMode(printer.get(), &loaded, FALSE));
    PIVDEVMODE expected = Defaults(u"Gamma WiFi");
    EXPECT_EQ(std::memcmp(&loaded, &expected, sizeof(loaded)), 0);
    ASSERT_TRUE(LoadPrinterDevMode(printer.get(), &loaded, TRUE));
    expected = Defaults(nullptr);
    EXPECT_EQ(std::memcmp(&loaded, &expected, sizeof(loaded)), 0);
    // A printer that cannot be read leaves the defaults.
    ASSERT_TRUE(LoadPrinterDevMode(nullptr, &loaded, FALSE));
    EXPECT_EQ(std::memcmp(&loaded, &expected, sizeof(loaded)), 0);

    // Saving corrects the caller's mode and names it after the printer.
    PIVDEVMODE saved = Defaults(u"someone else");
    saved.dm.dmCopies = 40;
    // The correction is made in the caller's own struct: 40 copies become 20 and "someone else" is
    // replaced by the printer's name.
    EXPECT_TRUE(USaveDevMode(printer.get(), &saved));
    PIVDEVMODE corrected = Defaults(u"Gamma WiFi");
    corrected.dm.dmCopies = 20;
    EXPECT_EQ(std::memcmp(&saved, &corrected, sizeof(saved)), 0);
    // A handle opened only for use may print but not change the printer's settings, so the save
    // must report failure.
    Printer userOnly(u"Gamma WiFi", PRINTER_ACCESS_USE);
    EXPECT_FALSE(USaveDevMode(userOnly.get(), &saved));
}

// Follows the usual two calls: the first has no buffer and fails while reporting the size, the
// second fills a buffer of that size. The strings of the result lie inside that buffer, so it must
// outlive info.
TEST_F(DriverEntryTest, SpoolerNamesThePrintersDriver) {
    Printer printer(u"Gamma WiFi");
    DWORD needed = 0;
    EXPECT_FALSE(GetPrinterDriverW(printer.get(), nullptr, 3, nullptr, 0, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    std::vector<BYTE> buffer(needed);
    ASSERT_TRUE(GetPrinterDriverW(printer.get(), nullptr, 3, buffer.data(), needed, &needed));
    auto* info = reinterpret_cast<DRIVER_INFO_3W*>(buffer.data());
    EXPECT_EQ(std::u16string(info->pName), u"Tessaro Gamma WiFi");
    EXPECT_EQ(std::u16string(info->pConfigFile), u"Pivrel.dll");
    EXPECT_FALSE(GetPrinterDriverW(printer.get(), const_cast<LPWSTR>(u"Windows 4.0"), 3,
                                   buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_ENVIRONMENT));
    EXPECT_FALSE(GetPrinterDriverW(printer.get(), nullptr, 2, buffer.data(), needed, &needed));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_LEVEL));
}

}  // namespace
