// The install thread's work against the spooler stand-in: the port named after
// the printer's host name or its address, the printer under a free name.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "../../utility/devices/tests/DevicesTestSupport.h"
#include "OSVersionInfo.h"
#include "Setup.h"
#include "PrinterParameter.h"
#include "WizardControl.h"
#include "WizardInstall.h"
#include "WizmoraTestSupport.h"
#include "machine/Adapters.h"
#include "machine/PrintRunner.h"

namespace {

const CString kWizmora = _T("C:\\Cfg\\Wizmora.xml");
const CString kInf = _T("C:\\Drivers\\Tessaro.INF");

bool PortRegistered(const CString& port) {
    HKEY key = nullptr;
    const CString path =
        _T("SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Corvane TCP/IP Monitor\\Ports\\") +
        port;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

class WizardInstallTest : public testing::Test {
protected:
    void SetUp() override {
        CopyDevicesFixture("Wizmora.xml", kWizmora);
        CopyDevicesFixture("Tessaro.INF", kInf);
        ASSERT_EQ(plat::spool::RegisterBuiltinMonitors(), static_cast<DWORD>(ERROR_SUCCESS));
        ASSERT_TRUE(params_.LoadFromXMLFile(kWizmora));
        params_.SetCurrentIndex(0);
        ASSERT_NE(params_.GetCurrent(), nullptr);
        params_.GetCurrent()->SetInfPath(kInf);
        plat::SetSetting("version", "98");
        ResetOSVersionInfo();
    }
    void TearDown() override {
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
    }
    CPrinterDescList params_;
};

// Each printer installed in turn on the same PC: the port is its host name (a full
// field of 16 characters too) or, without one, its address; every printer gets a
// name no other printer carries.
TEST_F(WizardInstallTest, PortFromHostNameOrAddressAndAFreePrinterName) {
    struct Case {
        const char* netbios;  // up to 16 bytes, no terminator when full
        BYTE address[4];
        const char* port;
        const char* hostText;     // ExtraText2
        const char* addressText;  // Address
    } cases[] = {
        {"PRN1", {10, 0, 0, 7}, "PRN1", "PRN1", ""},
        {"", {10, 0, 0, 7}, "ZRN_010_000_000_007", "", "010.000.000.007"},
        {"", {192, 168, 1, 10}, "ZRN_192_168_001_010", "", "192.168.001.010"},
        {"PRINTER-OF-16-CH", {10, 0, 0, 8}, "PRINTER-OF-16-CH", "PRINTER-OF-16-CH", ""},
    };
    const CString defaultName = params_.GetCurrent()->GetPrinterDefaultName();
    CString previousName;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        params_.SetAddress(_T(""));
        params_.SetExtraText2(_T(""));
        GlxParam record{};
        std::memcpy(record.netbiosName2, c.netbios, std::strlen(c.netbios));
        std::memcpy(record.ipAddress, c.address, 4);
        CSetupError result;
        ASSERT_EQ(InstallWizardPrinter(params_, record, result), 0u)
            << Shown(result.GetMessageText());
        EXPECT_EQ(result.GetCode(), 0u);
        CPrinterDesc* desc = params_.GetCurrent();
        EXPECT_TEXT(desc->GetPortName(), c.port);
        EXPECT_TEXT(params_.GetExtraText2(), c.hostText);
        EXPECT_TEXT(params_.GetAddress(), c.addressText);
        EXPECT_TRUE(PortRegistered(c.port));
        const CString name = desc->GetPrinterName();
        EXPECT_EQ(name.Find(defaultName), 0) << Shown(name);
        EXPECT_NE(name, previousName);
        EXPECT_TEXT(desc->GetPrinterDefaultName(), defaultName);
        previousName = name;
    }
}

std::vector<std::string> g_setupLines;
void CollectSetupLine(LPCSTR line) { g_setupLines.push_back(line); }

// The installation step is the one of the running system; the systems without one
// of their own get the XP step (which cannot install there). A failed installation
// always leaves its code in the result and its line in the log.
TEST_F(WizardInstallTest, StepOfTheRunningSystem) {
    struct Case {
        const char* version;
        const char* stepLine;
    } cases[] = {
        {"98", "CSetup98::CSetup98() : Windows 98\n"},
        {"me", "CSetupMe::CSetupMe() : Windows Millennium Edition\n"},
        {"2000", "CSetup2K::CSetup2K() : Windows 2000\n"},
        {"xpsp2", "CSetupXP::CSetupXP() : Windows XP\n"},
        {"95", "CSetupXP::CSetupXP() : Windows XP\n"},
        {"nt4", "CSetupXP::CSetupXP() : Windows XP\n"},
    };
    CSetup::SetLogFunction(CollectSetupLine);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        ResetOSVersionInfo();
        g_setupLines.clear();
        GlxParam record{};
        std::memcpy(record.netbiosName2, "PRN7", 4);
        CSetupError result;
        const DWORD status = InstallWizardPrinter(params_, record, result);
        ASSERT_FALSE(g_setupLines.empty());
        EXPECT_EQ(g_setupLines.front(), c.stepLine);
        EXPECT_EQ(status, result.GetCode());
        if (status != 0) {
            CString line;
            line.Format("CWizardControl::Action8() : pSetup->Run() failed. GetLastError() = %d\n",
                        static_cast<int>(status));
            EXPECT_NE(wizmora_test::ReadLog().find(static_cast<LPCSTR>(line)), std::string::npos);
        }
    }
    CSetup::SetLogFunction(nullptr);
}

// Next on the connection-test page starts the installation and keeps the sheet
// there; the thread's end reaches the connection-test page's window with the
// result in place, also when the installation failed. Closing the wizard waits
// for the installation.
TEST_F(WizardInstallTest, NextOnTheConnectionTestInstallsAndReportsTheEnd) {
    struct Case {
        const char* version;
        const char* port;
        DWORD code;
    } cases[] = {
        {"98", "PRN1", 0},
        {"95", "PRN2", ERROR_CALL_NOT_IMPLEMENTED},  // the XP step cannot install there
    };
    plat::net::Adapter adapter;
    adapter.name = "{0C0FFEE0-0000-4000-8000-000000000031}";
    adapter.description = "Wireless LAN Card";
    ASSERT_TRUE(plat::net::SetAdapters({adapter}));
    HWND window = ::CreateWindowEx(0, _T("Static"), _T("connection test"), WS_OVERLAPPED, 0, 0, 10,
                                   10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    CWizardControl::SetNotifyWindow(window);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        ResetOSVersionInfo();
        CPrinterParameter model;
        std::memcpy(model.GetRecord().netbiosName2, c.port, std::strlen(c.port));
        CSetupError result;
        result.Set("earlier", 5, "left from before");
        {
            CWizardControl control(model, &params_, &result);
            control.SetInstallExpert(FALSE);
            ASSERT_EQ(control.Next(), 142);
            control.SetInstallAdhoc(TRUE);
            ASSERT_EQ(control.Next(), 143);
            control.SetInstallUsb(FALSE);
            for (int page : {147, 162, 149, 150}) ASSERT_EQ(control.Next(), page);
            EXPECT_EQ(control.Next(), -1);
        }  // the sheet closes: the installation is waited for

        MSG msg;
        ASSERT_TRUE(::PeekMessage(&msg, window, CWizardControl::kInstallEndMessage,
                                  CWizardControl::kInstallEndMessage, PM_REMOVE));
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_EQ(msg.lParam, 0);
        EXPECT_EQ(result.GetCode(), c.code) << Shown(result.GetMessageText());
        EXPECT_TEXT(params_.GetCurrent()->GetPortName(), c.port);
        if (c.code == 0) {
            EXPECT_TRUE(PortRegistered(c.port));
        }
    }
    CWizardControl::SetNotifyWindow(nullptr);
    ::DestroyWindow(window);
    plat::net::SetAdapters({});
}

}  // namespace
