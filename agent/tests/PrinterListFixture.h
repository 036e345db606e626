// A machine with the family's printer drivers at the spooler, status windows that
// record what their controls post, and helpers to add, remove and plug printers.
#pragma once

#include <gtest/gtest.h>
#include <afxwin.h>

#include <memory>
#include <string>
#include <vector>

#include "DeviceControl.h"
#include "LanDevice.h"
#include "MachineSetup.h"
#include "PhotoPrinter.h"
#include "machine/Devices.h"
#include "machine/PrintRunner.h"
#include "machine/Spooler.h"

namespace agent_test {

// Must match the monitor name inside the registry path that LanPortKey builds in PrintersTest.cpp,
// or the address would be written for another monitor's port.
inline constexpr const WCHAR* kLanMonitor = u"Corvane TCP/IP Monitor";

// A status window that keeps the control's messages (WM_USER+22 to +29) in order.
class CRecordingWnd : public CWnd {
public:
    // Goes up and down with the objects, so a test can tell that removing a control also destroyed
    // its window.
    static inline int s_living = 0;
    // Read when Make creates a window: a new value moves only windows made afterwards, so set it
    // before the synchronisation that makes the controls.
    static inline POINT s_origin = {100, 100};

    CRecordingWnd() { ++s_living; }
    ~CRecordingWnd() override { --s_living; }

    // Pumps the calling thread's whole queue, not only this window's messages, so call it on the
    // thread that made the window. Messages for another recording window land in that window's own
    // list and wait there for its own call. The swap empties the list, so each call returns only
    // what came since the last one.
    std::vector<UINT> TakeMessages() {
        MSG msg;
        while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) ::DispatchMessageA(&msg);
        std::vector<UINT> out;
        out.swap(m_messages);
        return out;
    }

    // Fits the makeStatusWindow hook. A window that cannot be created gives null, and the object
    // is released on the way out.
    static std::unique_ptr<CWnd> Make(CWnd*, CDeviceControl*) {
        auto wnd = std::make_unique<CRecordingWnd>();
        if (!wnd->CreateEx(0, nullptr, "Status", WS_POPUP, s_origin.x, s_origin.y, 200, 120,
                           nullptr, nullptr))
            return nullptr;
        return wnd;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Stores the offset, so WM_USER+22 is kept as 22, the form the tests compare. The message
        // still goes on to the base class.
        if (message >= WM_USER + 22 && message <= WM_USER + 29)
            m_messages.push_back(message - WM_USER);
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    std::vector<UINT> m_messages;
};

// Controls whose status windows record what they are told.
inline CDeviceControlParts RecordingParts() {
    CDeviceControlParts parts;
    parts.makeStatusWindow = &CRecordingWnd::Make;
    return parts;
}

// The same, with the LAN printers reached over the LAN.
inline CDeviceControlParts RecordingLanParts() {
    CDeviceControlParts parts = RecordingParts();
    parts.makeLanDevice = &CLanDevice::Make;
    return parts;
}

// Returns an empty list as well when the control has no status window or one of another class, so
// a test that expects silence should first make sure the recording window is there.
inline std::vector<UINT> TakeMessages(CDeviceControl* control) {
    auto* wnd = dynamic_cast<CRecordingWnd*>(control->GetStatusWindow());
    return wnd ? wnd->TakeMessages() : std::vector<UINT>{};
}

class PrinterList : public testing::Test {
protected:
    // The drivers go in first because the spooler accepts a printer only with a driver it already
    // knows.
    void SetUp() override {
        ASSERT_EQ(demo::InstallPrintingRoad(), static_cast<DWORD>(ERROR_SUCCESS));
        for (const WCHAR* driver :
             {u"Tessaro Alpha", u"Tessaro Beta", u"Tessaro Gamma", u"Tessaro Gamma WiFi"})
            AddDriver(driver);
    }

    void TearDown() override {
        // The emulated printers stop first, then the spooler's printers go, then the device tree,
        // so no printer is left for the next test to find.
        for (auto& printer : printers_) printer->Stop();
        printers_.clear();
        DWORD needed = 0, count = 0;
        // This call only asks for the size. The extra byte below keeps the buffer from being empty
        // when no printer is installed.
        EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed + 1);
        if (EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) {
            // The names point into the same buffer, which therefore has to live until the loop has
            // removed the last printer.
            auto* infos = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
            for (DWORD i = 0; i < count; ++i) RemovePrinter(infos[i].pPrinterName);
        }
        plat::ClearDeviceTree();
    }

    // The result is not checked, so a test may add a name that SetUp has already installed.
    static void AddDriver(const WCHAR* name) {
        DRIVER_INFO_3W driver{};
        driver.cVersion = 3;
        driver.pName = const_cast<LPWSTR>(name);
        driver.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
        driver.pDriverPath = const_cast<LPWSTR>(u"TessaroGdi.dll");
        driver.pDataFile = const_cast<LPWSTR>(u"Tessaro.gpd");
        driver.pConfigFile = const_cast<LPWSTR>(u"Pivrel.dll");
        driver.pMonitorName = const_cast<LPWSTR>(demo::kLanguageMonitor);
        driver.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
        AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver));
    }

    // The port and the driver must exist beforehand. A failed ASSERT leaves only this helper, not
    // the test that called it. Closing the handle does not remove the printer.
    static void AddPrinter(const std::u16string& name, const std::u16string& port,
                           const std::u16string& driver) {
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name.c_str());
        info.pPortName = const_cast<LPWSTR>(port.c_str());
        info.pDriverName = const_cast<LPWSTR>(driver.c_str());
        info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
        info.pDatatype = const_cast<LPWSTR>(u"RAW");
        HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(handle, nullptr) << GetLastError();
        ClosePrinter(handle);
    }

    static void AddUsbPrinter(const std::u16string& name, const std::u16string& port,
                              const std::u16string& driver) {
        plat::spool::AddUsbPort(port);
        AddPrinter(name, port, driver);
    }

    static void AddPortOf(const std::u16string& port, const WCHAR* monitor) {
        plat::spool::AddPort(port, monitor, u"port", PORT_TYPE_WRITE | PORT_TYPE_READ);
    }

    // A name that cannot be opened is passed over without a failure. Full access is asked for
    // because deleting a printer needs administrative rights on its handle.
    static void RemovePrinter(const WCHAR* name) {
        HANDLE handle = nullptr;
        PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(const_cast<LPWSTR>(name), &handle, &access)) return;
        EXPECT_TRUE(DeletePrinter(handle)) << GetLastError();
        ClosePrinter(handle);
    }

    // An emulated printer serving a USB port, not plugged yet.
    emu::PhotoPrinter* StartUsbPrinter(const std::string& port, emu::PrinterConfig config = {}) {
        // Overrides any USB port in the config passed in, which is a copy.
        config.usbPort = port;
        printers_.push_back(std::make_unique<emu::PhotoPrinter>(config));
        std::string error;
        EXPECT_TRUE(printers_.back()->Start(&error)) << error;
        // The pointer stays owned by printers_ and is good until TearDown. Growth of the vector
        // moves the unique_ptr, not the printer.
        return printers_.back().get();
    }

    std::vector<std::unique_ptr<emu::PhotoPrinter>> printers_;
};

}  // namespace agent_test
