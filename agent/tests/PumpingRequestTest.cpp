// The printer list while a LAN request pumps the user-interface thread's messages:
// a synchronisation or an exit handled meanwhile leaves every control in place,
// and the next one outside the request finishes the change.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <afxsock.h>

#include "Devices.h"
#include "DialogMonitor.h"
#include "LanDevice.h"
#include "PrinterListFixture.h"
#include "Printers.h"
#include "machine/Clock.h"
#include "machine/MakerTcpMonitor.h"

namespace {

// Runs its step when its message arrives, i.e. inside whichever request pumps.
class CStepWnd : public CWnd {
public:
    static constexpr UINT kStep = WM_USER + 100;
    std::function<void()> m_step;
    BOOL m_bInRequest = FALSE;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kStep && m_step) {
            m_bInRequest = CLanDevice::IsInPumpingRequest();
            m_step();
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class PumpingRequest : public agent_test::PrinterList {
protected:
    void SetUp() override {
        PrinterList::SetUp();
        ASSERT_TRUE(AfxSocketInit());
        CLanDevice::s_dwLanStatusPeriod = INFINITE;
        emu::PrinterConfig config;
        config.tcp = true;
        config.tcpPort = 0;
        printers_.push_back(std::make_unique<emu::PhotoPrinter>(config));
        printer_ = printers_.back().get();
        std::string error;
        ASSERT_TRUE(printer_->Start(&error)) << error;
        ASSERT_EQ(plat::spool::AddMakerTcpPort(u"IP_PUMP", u"127.0.0.1", printer_->TcpPort()),
                  static_cast<DWORD>(ERROR_SUCCESS));
        AddPrinter(u"Gamma", u"IP_PUMP", u"Tessaro Gamma");
        ASSERT_TRUE(m_wnd.CreateEx(0, nullptr, "Step", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
        // The request's reply is late, so the posted step runs inside it.
        plat::SetClockSpeed(10);
        printer_->SetReplyDelay(1000);
    }
    void TearDown() override {
        m_wnd.DestroyWindow();
        plat::SetClockSpeed(1);
        CLanDevice::s_dwLanStatusPeriod = 1000;
        PrinterList::TearDown();
        plat::spool::DeletePort(u"IP_PUMP");
    }

    // Reads the printer's information with `step` posted first: the request must
    // come back whole, as the control was not deleted under it.
    void RequestWith(CDeviceControl* control, std::function<void()> step) {
        m_wnd.m_step = std::move(step);
        ASSERT_TRUE(m_wnd.PostMessage(CStepWnd::kStep));
        BYTE info[78] = {};
        EXPECT_EQ(control->GetDevice()->ReadInfo(info), static_cast<DWORD>(ERROR_SUCCESS));
        EXPECT_TRUE(m_wnd.m_bInRequest);
        EXPECT_FALSE(CLanDevice::IsInPumpingRequest());
    }

    emu::PhotoPrinter* printer_ = nullptr;
    CStepWnd m_wnd;
};

TEST_F(PumpingRequest, RemovalByASynchronisationWaitsForTheRequest) {
    CPrinters printers(agent_test::RecordingLanParts());
    CDevices devices(&CLanDevice::GetPortInfo2K);
    printers.Synchronise(devices);
    CDeviceControl* control = nullptr;
    ASSERT_TRUE(printers.m_map.Lookup("Gamma", control));

    RemovePrinter(u"Gamma");
    BOOL keptDuring = FALSE;
    RequestWith(control, [&] {
        printers.Synchronise(devices);
        CDeviceControl* found = nullptr;
        keptDuring = printers.m_map.Lookup("Gamma", found) && found == control;
    });
    EXPECT_TRUE(keptDuring);
    printers.Synchronise(devices);
    EXPECT_TRUE(printers.m_map.IsEmpty());
}

TEST_F(PumpingRequest, MonitorUpdateAndExitWaitForTheRequest) {
    CDialogMonitor monitor(agent_test::RecordingLanParts(), &CLanDevice::GetPortInfo2K);
    monitor.InitOrUpdatePrintersAndDevicesList(TRUE);
    CDeviceControl* control = nullptr;
    ASSERT_TRUE(monitor.m_printers.m_map.Lookup("Gamma", control));

    RemovePrinter(u"Gamma");
    INT_PTR countDuring = -1;
    RequestWith(control, [&] {
        monitor.InitOrUpdatePrintersAndDevicesList(FALSE);
        monitor.RemoveAllPrinters();
        countDuring = monitor.m_printers.m_map.GetCount();
    });
    EXPECT_EQ(countDuring, 1);
    monitor.InitOrUpdatePrintersAndDevicesList(FALSE);
    EXPECT_TRUE(monitor.m_printers.m_map.IsEmpty());
}

}  // namespace
