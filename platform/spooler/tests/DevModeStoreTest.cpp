// The printer's device mode: stored with the printer in the registry, given back
// by GetPrinter in either width, and read only within the sizes it declares.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>
#include <winddiui.h>

#include "machine/Spooler.h"

namespace {

using Bytes = std::vector<BYTE>;

constexpr WORD kExtra = 4;
const BYTE kExtraBytes[kExtra] = {0xA1, 0xB2, 0xC3, 0xD4};

// A wide device mode of `size` public bytes followed by the driver's bytes.
Bytes WideDevMode(const char16_t* device, WORD size = sizeof(DEVMODEW), short copies = 3) {
    DEVMODEW dm{};
    std::u16string name(device);
    std::copy(name.begin(), name.end(), dm.dmDeviceName);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmDriverVersion = 0x0300;
    dm.dmSize = size;
    dm.dmDriverExtra = kExtra;
    dm.dmFields = DM_COPIES | DM_FORMNAME;
    dm.dmCopies = copies;
    std::u16string form(u"Postcard");
    std::copy(form.begin(), form.end(), dm.dmFormName);
    dm.dmMediaType = DMMEDIA_GLOSSY;
    Bytes out(size + kExtra);
    std::memcpy(out.data(), &dm, size);
    std::memcpy(out.data() + size, kExtraBytes, kExtra);
    return out;
}

template <class DevMode>
Bytes BytesOf(const DevMode* dm) {
    if (!dm) return {};
    auto p = reinterpret_cast<const BYTE*>(dm);
    return Bytes(p, p + dm->dmSize + dm->dmDriverExtra);
}

// The public part of a device mode's bytes, with what its size leaves out read as zero.
template <class DevMode>
DevMode Padded(const Bytes& bytes) {
    DevMode dm{};
    std::memcpy(&dm, bytes.data(), std::min(bytes.size(), sizeof(dm)));
    return dm;
}

class DevModeStore : public testing::Test {
protected:
    static void SetUpTestSuite() {
        plat::spool::AddPort(u"USB001", u"USB Monitor", u"Virtual printer port for USB",
                             PORT_TYPE_WRITE | PORT_TYPE_READ);
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(u"Photo Printer");
        driver.pDriverPath = const_cast<LPWSTR>(u"unidrv.dll");
        driver.pDataFile = const_cast<LPWSTR>(u"photo.gpd");
        driver.pConfigFile = const_cast<LPWSTR>(u"ui.dll");
        AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
    }

    // Adds a printer with `devMode` (none when empty); null on failure.
    static HANDLE Add(const char16_t* name, Bytes devMode = {}) {
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name);
        info.pPortName = const_cast<LPWSTR>(u"USB001");
        info.pDriverName = const_cast<LPWSTR>(u"Photo Printer");
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        info.pDevMode = devMode.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(devMode.data());
        return AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    }

    static HANDLE Open(const char16_t* name, ACCESS_MASK access) {
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, access};
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name), &h, &defaults));
        return h;
    }

    // GetPrinter in either width, sized by a first call; the record starts the buffer.
    template <bool Wide>
    static Bytes Get(HANDLE h, DWORD level) {
        DWORD needed = 0;
        BOOL ok = Wide ? GetPrinterW(h, level, nullptr, 0, &needed)
                       : GetPrinterA(h, level, nullptr, 0, &needed);
        EXPECT_FALSE(ok);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        Bytes buf(needed);
        ok = Wide ? GetPrinterW(h, level, buf.data(), needed, &needed)
                  : GetPrinterA(h, level, buf.data(), needed, &needed);
        EXPECT_TRUE(ok);
        return buf;
    }

    // The device mode GetPrinterW gives at `level`, checked to lie inside the
    // buffer after the record and on a boundary its fields can be read at.
    static Bytes WideAt(HANDLE h, DWORD level) {
        Bytes buf = Get<true>(h, level);
        const DEVMODEW* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2W*>(buf.data())->pDevMode
                                        : reinterpret_cast<PRINTER_INFO_8W*>(buf.data())->pDevMode;
        if (!dm) return {};
        auto p = reinterpret_cast<const BYTE*>(dm);
        size_t record = level == 2 ? sizeof(PRINTER_INFO_2W) : sizeof(PRINTER_INFO_8W);
        EXPECT_GE(p, buf.data() + record);
        EXPECT_LE(p + dm->dmSize + dm->dmDriverExtra, buf.data() + buf.size());
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % alignof(DWORD), 0u);
        return BytesOf(dm);
    }

    static Bytes AnsiAt(HANDLE h, DWORD level) {
        Bytes buf = Get<false>(h, level);
        const DEVMODEA* dm = level == 2 ? reinterpret_cast<PRINTER_INFO_2A*>(buf.data())->pDevMode
                                        : reinterpret_cast<PRINTER_INFO_8A*>(buf.data())->pDevMode;
        return BytesOf(dm);
    }

    static BOOL SetWide(HANDLE h, DWORD level, Bytes devMode) {
        PRINTER_INFO_8W info{devMode.empty() ? nullptr
                                             : reinterpret_cast<DEVMODEW*>(devMode.data())};
        return SetPrinterW(h, level, reinterpret_cast<LPBYTE>(&info), 0);
    }

    static Bytes Stored(const char16_t* printer) {
        std::u16string path =
            std::u16string(u"System\\CurrentControlSet\\Control\\Print\\Printers\\") + printer;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return {};
        DWORD type = 0, size = 0;
        Bytes out;
        if (RegQueryValueExW(key, u"Default DevMode", nullptr, &type, nullptr, &size) ==
            ERROR_SUCCESS) {
            out.resize(size);
            RegQueryValueExW(key, u"Default DevMode", nullptr, &type, out.data(), &size);
            EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
        }
        RegCloseKey(key);
        return out;
    }
};

TEST_F(DevModeStore, KeptWithThePrinterAndGivenBackAtEveryLevel) {
    HANDLE h = Add(u"Kept", WideDevMode(u"Kept"));
    ASSERT_NE(h, nullptr);
    const Bytes added = WideDevMode(u"Kept");
    EXPECT_EQ(Stored(u"Kept"), added);
    for (DWORD level : {2u, 8u, 9u}) EXPECT_EQ(WideAt(h, level), added) << level;

    // Level 8 replaces it; the user's own (level 9) is the same one here.
    const Bytes five = WideDevMode(u"Kept", sizeof(DEVMODEW), 5);
    ASSERT_TRUE(SetWide(h, 8, five));
    EXPECT_EQ(WideAt(h, 9), five);
    EXPECT_EQ(Stored(u"Kept"), five);

    // Level 2 with no device mode keeps it while the other settings change.
    Bytes buf = Get<true>(h, 2);
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    info->pDevMode = nullptr;
    info->pComment = const_cast<LPWSTR>(u"Changed");
    ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0));
    EXPECT_EQ(WideAt(h, 2), five);
    const Bytes seven = WideDevMode(u"Kept", sizeof(DEVMODEW), 7);
    info = reinterpret_cast<PRINTER_INFO_2W*>(buf.data());
    info->pDevMode = reinterpret_cast<DEVMODEW*>(const_cast<BYTE*>(seven.data()));
    ASSERT_TRUE(SetPrinterW(h, 2, buf.data(), 0));
    EXPECT_EQ(WideAt(h, 8), seven);

    // A handle opened for use sets the user's own device mode but not the printer's.
    HANDLE user = Open(u"Kept", PRINTER_ACCESS_USE);
    EXPECT_FALSE(SetWide(user, 8, five));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED));
    EXPECT_TRUE(SetWide(user, 9, five));
    EXPECT_EQ(WideAt(user, 2), five);
    // Clearing the user's own leaves the printer's; level 8 needs one.
    EXPECT_TRUE(SetWide(user, 9, {}));
    EXPECT_EQ(WideAt(h, 8), five);
    EXPECT_FALSE(SetWide(h, 8, {}));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_TRUE(ClosePrinter(user));

    // A buffer one byte short is refused with the size, whatever the level.
    for (DWORD level : {2u, 8u, 9u}) {
        DWORD needed = 0;
        GetPrinterW(h, level, nullptr, 0, &needed);
        Bytes small(needed - 1);
        DWORD again = 0;
        EXPECT_FALSE(GetPrinterW(h, level, small.data(), needed - 1, &again));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
        EXPECT_EQ(again, needed);
    }
    EXPECT_TRUE(DeletePrinter(h));
    EXPECT_TRUE(ClosePrinter(h));

    // A printer added without one has none to give.
    HANDLE none = Add(u"None");
    ASSERT_NE(none, nullptr);
    for (DWORD level : {2u, 8u, 9u}) EXPECT_TRUE(WideAt(none, level).empty()) << level;
    EXPECT_TRUE(ClosePrinter(none));
}

TEST_F(DevModeStore, AnsiFormsConvertTheNamesAndMapTheSizes) {
    HANDLE h = Add(u"Narrow");
    ASSERT_NE(h, nullptr);
    struct Row {
        WORD wide, ansi;  // public sizes in the two widths
    };
    // The header only, up to the form name, within it, up to its end, the whole.
    const Row rows[] = {{76, 44}, {102, 70}, {120, 79}, {166, 102}, {220, 156}};
    for (const Row& row : rows) {
        ASSERT_TRUE(SetWide(h, 8, WideDevMode(u"Caf\u00e9 \u20ac", row.wide))) << row.wide;
        Bytes ansi = AnsiAt(h, 8);
        ASSERT_EQ(ansi.size(), row.ansi + kExtra) << row.wide;
        const DEVMODEA dm = Padded<DEVMODEA>(ansi);
        const bool hasCopies = row.wide > offsetof(DEVMODEW, dmCopies);
        EXPECT_EQ(dm.dmSize, row.ansi);
        EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmDeviceName), "Caf\xe9 \x80");
        EXPECT_EQ(dm.dmCopies, hasCopies ? 3 : 0);
        EXPECT_EQ(std::memcmp(ansi.data() + row.ansi, kExtraBytes, kExtra), 0);
        if (row.ansi == sizeof(DEVMODEA)) {
            EXPECT_STREQ(reinterpret_cast<const char*>(dm.dmFormName), "Postcard");
            EXPECT_EQ(dm.dmMediaType, static_cast<DWORD>(DMMEDIA_GLOSSY));
        }

        // And back: the A form stores the wide one, at the size it started from
        // (a size inside the form name keeps whole characters).
        PRINTER_INFO_8A info{reinterpret_cast<DEVMODEA*>(ansi.data())};
        ASSERT_TRUE(SetPrinterA(h, 8, reinterpret_cast<LPBYTE>(&info), 0));
        Bytes wide = WideAt(h, 8);
        ASSERT_EQ(wide.size(), row.wide + kExtra);
        const DEVMODEW back = Padded<DEVMODEW>(wide);
        EXPECT_EQ(back.dmSize, row.wide);
        EXPECT_EQ(std::u16string(back.dmDeviceName), u"Caf\u00e9 \u20ac");
        EXPECT_EQ(back.dmCopies, hasCopies ? 3 : 0);
        EXPECT_EQ(std::memcmp(wide.data() + row.wide, kExtraBytes, kExtra), 0);
    }
    EXPECT_TRUE(DeletePrinter(h));
    EXPECT_TRUE(ClosePrinter(h));
}

TEST_F(DevModeStore, DeclaredSizesAreCheckedBeforeAnythingIsKept) {
    HANDLE h = Add(u"Checked", WideDevMode(u"Checked"));
    ASSERT_NE(h, nullptr);
    const Bytes good = WideDevMode(u"Checked");
    struct Row {
        const char* what;
        WORD size;
    };
    const Row rows[] = {{"empty", 0},
                        {"shorter than its header", offsetof(DEVMODEW, dmFields)},
                        {"longer than the layout", sizeof(DEVMODEW) + 2},
                        {"all ones", 0xFFFF}};
    for (const Row& row : rows) {
        // Only the header is allocated: nothing past it may be read.
        Bytes bad(offsetof(DEVMODEW, dmFields));
        WORD extra = 0;
        std::memcpy(bad.data() + offsetof(DEVMODEW, dmSize), &row.size, sizeof(WORD));
        std::memcpy(bad.data() + offsetof(DEVMODEW, dmDriverExtra), &extra, sizeof(WORD));
        EXPECT_FALSE(SetWide(h, 8, bad)) << row.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << row.what;
        EXPECT_EQ(Add(u"Refused", bad), nullptr) << row.what;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER)) << row.what;
    }
    EXPECT_EQ(WideAt(h, 8), good);

    // A stored value whose sizes do not add up reads as no device mode.
    std::u16string path = u"System\\CurrentControlSet\\Control\\Print\\Printers\\Checked";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key), 0);
    const Bytes stored[] = {Bytes(good.begin(), good.end() - 1),
                            Bytes(good.begin(), good.begin() + 10), Bytes(),
                            WideDevMode(u"Checked", 40)};
    for (const Bytes& value : stored) {
        ASSERT_EQ(RegSetValueExW(key, u"Default DevMode", 0, REG_BINARY, value.data(),
                                 static_cast<DWORD>(value.size())),
                  0);
        for (DWORD level : {2u, 8u}) EXPECT_TRUE(WideAt(h, level).empty()) << value.size();
        EXPECT_TRUE(AnsiAt(h, 9).empty()) << value.size();
    }
    RegCloseKey(key);
    EXPECT_TRUE(DeletePrinter(h));
    EXPECT_TRUE(ClosePrinter(h));
}

}  // namespace
