// The wizard's walk along its pages as the user's choices make it, against an
// emulated photo printer on USB, the machine's network adapters and its system.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PhotoPrinter.h"
#include "PluggedPrinters.h"
#include "PrinterParameter.h"
#include "WizardControl.h"
#include "WizmoraSystem.h"
#include "WizmoraTestSupport.h"
#include "machine/Adapters.h"
#include "machine/Clock.h"
#include "machine/Devices.h"
#include "machine/Root.h"

namespace {

// The pages' dialog identifiers by step.
const std::map<int, int> kPageOfStep = {
    {0, 129}, {1, 144}, {2, 161},  {3, 160},  {4, 162},  {5, 159},  {6, 143},  {7, 157},
    {8, 151}, {9, 150}, {10, 142}, {11, 149}, {12, 147}, {13, 168}, {14, 169}, {15, 170}};
constexpr int kWelcome = 129, kInstallType = 142, kInstallMode = 143, kSelectInterface = 169,
              kPlugUsb = 144, kWifiParameter = 161;
constexpr int kStartInstall = 24, kResultStep = 8;

plat::net::Adapter MakeAdapter(const char* description, int number) {
    plat::net::Adapter adapter;
    adapter.name = "{0C0FFEE0-0000-4000-8000-00000000001" + std::to_string(number) + "}";
    adapter.description = description;
    adapter.dhcp = true;
    adapter.addresses = {{"192.168.1." + std::to_string(40 + number), "255.255.255.0"}};
    return adapter;
}

size_t CountInLog(const std::string& line) {
    std::string log = wizmora_test::ReadLog();
    size_t count = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++count;
    return count;
}

class WizardControlTest : public testing::Test {
protected:
    void SetUp() override {
        plat::SetClockSpeed(2000.0);  // the printer's read retries and its reset
        plat::ClearDeviceTree();
    }
    void TearDown() override {
        printers_.StopAll();
        plat::ClearDeviceTree();
        plat::net::SetAdapters({});
        plat::SetSetting("version", "");
        ResetOSVersionInfo();
        plat::SetClockSpeed(1.0);
    }
    emu::PhotoPrinter& Plug() { return printers_.Plug("USB001", "VQ0000000077"); }
    wizmora_test::PluggedPrinters printers_;
};

// Each set of choices walked with Next as the pages call it (each choice page
// rebuilds the path first, the interface-selection page again after its choice)
// up to the connection test, where the install starts and the sheet stays; then
// back from the connection test to the welcome page with Back.
TEST_F(WizardControlTest, ChoicesMakeThePathWalkedByNextAndBack) {
    struct Case {
        const char* what;
        const char* version;
        int adapters;
        BOOL expert, adhoc, usb;
        std::vector<int> path;  // behind step 0
        BOOL withCable;
        const char* suffix;
        int fieldFlag2;
    } cases[] = {
        {"expert",
         "xpsp2",
         1,
         TRUE,
         FALSE,
         FALSE,
         {1, 16, 21, 2, 3, 5, 18, 9, 24, 8},
         TRUE,
         " (Tessaro Gamma)",
         1},
        {"infrastructure, one interface",
         "xpsp2",
         1,
         FALSE,
         FALSE,
         FALSE,
         {10, 1, 16, 7, 13, 19, 9, 24, 8},
         TRUE,
         "",
         0},
        {"infrastructure, two interfaces",
         "xpsp2",
         2,
         FALSE,
         FALSE,
         FALSE,
         {10, 14, 1, 16, 7, 13, 19, 9, 24, 8},
         TRUE,
         "",
         0},
        {"ad hoc, cable, Vista",
         "vista",
         1,
         FALSE,
         TRUE,
         TRUE,
         {10, 6, 1, 25, 16, 20, 9, 24, 8},
         TRUE,
         "",
         0},
        {"ad hoc, cable, PC not configurable",
         "xpsp2",
         1,
         FALSE,
         TRUE,
         TRUE,
         {10, 6, 1, 25, 16, 26, 11, 9, 24, 8},
         TRUE,
         "",
         0},
        {"ad hoc, no cable, Vista",
         "vista",
         1,
         FALSE,
         TRUE,
         FALSE,
         {10, 6, 12, 22, 4, 15, 13, 20, 9, 24, 8},
         FALSE,
         " (PC)",
         0},
        {"ad hoc, no cable, PC not configurable",
         "2000",
         1,
         FALSE,
         TRUE,
         FALSE,
         {10, 6, 12, 22, 4, 11, 9, 24, 8},
         FALSE,
         " (PC)",
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        ResetOSVersionInfo();
        std::vector<plat::net::Adapter> adapters = {MakeAdapter("Wireless LAN Card", 1)};
        if (c.adapters == 2) adapters.push_back(MakeAdapter("Onboard Ethernet", 2));
        ASSERT_TRUE(plat::net::SetAdapters(adapters));
        for (auto& printer : printers_) printer->Stop();
        plat::ClearDeviceTree();
        emu::PhotoPrinter& printer = Plug();

        CPrinterParameter model;
        CWizardControl control(model);
        std::vector<int> expectedPages = {kWelcome};
        for (int step : c.path) {
            if (step == kStartInstall) break;
            if (kPageOfStep.count(step)) expectedPages.push_back(kPageOfStep.at(step));
        }

        std::vector<int> shown = {kWelcome};
        int page = kWelcome;
        while (page != -1 && shown.size() <= expectedPages.size()) {
            if (page == kWelcome) control.SetInstallExpert(c.expert);
            if (page == kInstallType) control.SetInstallAdhoc(c.adhoc);
            if (page == kInstallMode) control.SetInstallUsb(c.usb);
            if (page == kSelectInterface) control.SetInstallAdhoc(FALSE);
            page = control.Next();
            if (page != -1) shown.push_back(page);
        }
        EXPECT_EQ(page, -1);
        EXPECT_EQ(shown, expectedPages);
        std::vector<int> path = {0};
        path.insert(path.end(), c.path.begin(), c.path.end());
        EXPECT_EQ(control.GetPathSteps(), path);
        // the walk stopped on the result page, which the install thread's end shows
        EXPECT_EQ(control.GetCurrentStep(), kResultStep);
        EXPECT_EQ(control.IsInstallWithCable(), c.withCable);
        EXPECT_EQ(control.IsInstallAdhoc(), c.adhoc);
        EXPECT_EQ(std::string(control.GetTitleSuffix()), c.suffix);
        EXPECT_EQ(control.GetFieldFlag(2), c.fieldFlag2);
        if (!c.expert && !c.adhoc) {
            // the printer was told to take its address automatically
            EXPECT_EQ(printer.NetworkRecord()[offsetof(GlxParam, ipMode)], GLX_IP_AUTO);
        }
        if (c.adhoc && !c.usb) {
            EXPECT_EQ(model.GetRecord().networkType, GLX_NT_ADHOC);
        }

        std::vector<int> backwards;
        for (auto it = expectedPages.rbegin(); it != expectedPages.rend(); ++it)
            backwards.push_back(control.Back());
        std::vector<int> reversed(expectedPages.rbegin(), expectedPages.rend());
        EXPECT_EQ(backwards, reversed);
        EXPECT_EQ(control.GetCurrentStep(), 0);
    }
}

// A printer that cannot be read keeps the sheet on the USB page after the read's
// retries; once plugged in, Next reads it and goes on. Back then returns to the USB
// page without reading or laying out again.
TEST_F(WizardControlTest, NextAgainAfterAFailedReadRetriesTheRead) {
    ASSERT_TRUE(plat::net::SetAdapters({MakeAdapter("Wireless LAN Card", 1)}));
    CPrinterParameter model;
    CWizardControl control(model);
    control.SetInstallExpert(TRUE);
    ASSERT_EQ(control.Next(), kPlugUsb);

    const std::string readLine = "Lecture des param\xE8tres de l'imprimante\n";
    const size_t readsBefore = CountInLog(readLine);
    const DWORD before = ::GetTickCount();
    try {
        control.Next();
        ADD_FAILURE() << "Next went on without the printer";
    } catch (const CWizardControl::CExcept& e) {
        EXPECT_EQ(e.GetCode(), CWizardControl::kPrinterUnreadable);
    }
    EXPECT_GE(::GetTickCount() - before, 30u * 2000u);  // 31 tries, 2 s apart
    EXPECT_EQ(control.GetCurrentStep(), 1);
    EXPECT_EQ(std::string(control.GetTitleSuffix()), "");  // nothing behind the read ran

    Plug();
    EXPECT_EQ(control.Next(), kWifiParameter);
    EXPECT_EQ(control.GetFieldFlag(1), 1);
    EXPECT_EQ(std::string(control.GetTitleSuffix()), " (Tessaro Gamma)");
    EXPECT_EQ(CountInLog(readLine), readsBefore + 2);
    const size_t layoutsBefore = CountInLog("Mise en page des Fen\xEAtres en mode EXPERT\n");

    EXPECT_EQ(control.Back(), kPlugUsb);
    EXPECT_EQ(control.GetCurrentStep(), 1);
    EXPECT_EQ(CountInLog(readLine), readsBefore + 2);
    EXPECT_EQ(CountInLog("Mise en page des Fen\xEAtres en mode EXPERT\n"), layoutsBefore);
    EXPECT_EQ(control.Back(), kWelcome);
    EXPECT_EQ(control.Back(), kWelcome);  // the first page stays
}

// A rebuilt path drops what the earlier choice appended, and each builder logs
// its name and the branch it took.
TEST_F(WizardControlTest, ChangedChoiceReplacesTheRestOfThePath) {
    ASSERT_TRUE(plat::SetSetting("version", "xpsp2"));
    ResetOSVersionInfo();
    ASSERT_TRUE(plat::net::SetAdapters({MakeAdapter("Wireless LAN Card", 1)}));
    CPrinterParameter model;
    CWizardControl control(model);
    control.SetInstallExpert(TRUE);
    control.SetInstallExpert(FALSE);
    EXPECT_EQ(control.GetPathSteps(), (std::vector<int>{0, 10}));
    EXPECT_EQ(control.Next(), kInstallType);
    control.SetInstallAdhoc(TRUE);
    EXPECT_EQ(control.Next(), kInstallMode);
    control.SetInstallUsb(FALSE);
    EXPECT_EQ(control.Back(), kInstallType);
    control.SetInstallAdhoc(TRUE);
    EXPECT_EQ(control.GetPathSteps(), (std::vector<int>{0, 10, 6}));
    EXPECT_EQ(control.GetCurrentStep(), 10);

    std::string log = wizmora_test::ReadLog();
    for (const char* line :
         {"CWizardControl::SetInstallExpert\n", "Expert Installation\n", "Simple Installation\n",
          "CWizardControl::SetInstallAdhoc ?\n", "->Install mode is AdHoc\n",
          "CWizardControl::SetInstallUsb ?\n", "->Install without USB cable\n",
          "IsWifiConfigurationSupported() = FALSE \n"})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

}  // namespace
