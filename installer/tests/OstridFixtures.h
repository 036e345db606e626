// The base of the tests that drive the library through sessions of the outside
// set-up.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include "MachineSettings.h"
#include "OstridTestSupport.h"
#include "installer/SetupSession.h"

namespace ostrid_test {

// The base of the tests: each starts and ends with no set-up run open, and puts
// back the settings of the emulated system that it changed. The library can stay
// loaded from one session to the next (a library it is bound to holds it), and
// with it a run that an earlier test left open, its log and its bindings: "UnLoad"
// ends that run as the set-up's end does. A library loaded afresh finds no run.
class OstridTest : public testing::Test {
protected:
    void SetUp() override { EndOpenRun(); }
    void TearDown() override { EndOpenRun(); }

private:
    static void EndOpenRun() {
        plat::installer::SetupSession session;
        if (session.Loaded()) session.Call("UnLoad");
    }

    const plat::testing::SavedSettings saved_{"version", "absentmodules", "absententrypoints",
                                              "langid", "syslangid"};
};

// Each test of the registry search starts from a machine without uninstall
// entries; the tests that seed them leave theirs.
class UninstallEntries : public OstridTest {
protected:
    void SetUp() override {
        OstridTest::SetUp();
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kUninstallKey);
    }
};

}  // namespace ostrid_test
