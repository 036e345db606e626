// The wizard's system checks against the machine root's version and the groups it
// gives the user.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WizmoraSystem.h"
#include "WizmoraTestSupport.h"
#include "machine/Root.h"

namespace {

// Runs the system checks once for each row of a table, changing a machine setting before each call
// and comparing the answer with the row. The settings outlive a single row, so the teardown sets
// both again and resets the version information last, after the version setting has changed.
class WizmoraSystemTest : public testing::Test {
protected:
    void TearDown() override {
        plat::SetSetting("version", "");
        plat::SetSetting("admingroup", "");
        ResetOSVersionInfo();
    }
};

TEST_F(WizmoraSystemTest, VersionTestsPerSystem) {
    struct Case {
        const char* version;
        // Not a plain ordering by release: "2003" expects FALSE here although "xpsp2" expects
        // TRUE, while "vista" passes both checks.
        BOOL xpSp2OrLater;
        BOOL vista;
    } cases[] = {
        {"95", FALSE, FALSE},   {"98", FALSE, FALSE},   {"me", FALSE, FALSE},
        {"nt4", FALSE, FALSE},  {"2000", FALSE, FALSE}, {"xp", FALSE, FALSE},
        {"xpsp2", TRUE, FALSE}, {"2003", FALSE, FALSE}, {"vista", TRUE, TRUE},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::SetSetting("version", c.version));
        // Has to come between the new setting and the two checks, as all rows run in one process.
        ResetOSVersionInfo();
        EXPECT_EQ(IsWinXPSP2OrLater(), c.xpSp2OrLater) << c.version;
        EXPECT_EQ(IsWinVista(), c.vista) << c.version;
    }
}

// Only the Administrators group held enabled passes; each one found is logged with
// how it is held.
TEST_F(WizmoraSystemTest, IsAdminByTheGroupsOfTheToken) {
    struct Case {
        const char* admingroup;
        BOOL admin;
        std::vector<std::string> lines;
    } cases[] = {
        {"enabled",
         TRUE,
         {"CWizmoraApp::IsAdmin() : Current user is a member of the BUILTIN\\Administrators "
          "group\n",
          "CWizmoraApp::IsAdmin() : The group SID is enabled.\n"}},
        {"denyonly",
         FALSE,
         {"CWizmoraApp::IsAdmin() : Current user is a member of the BUILTIN\\Administrators "
          "group\n",
          "CWizmoraApp::IsAdmin() : The group SID is a deny-only SID.\n"}},
        {"absent", FALSE, {}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(plat::SetSetting("admingroup", c.admingroup));
        std::string before = wizmora_test::ReadLog();
        EXPECT_EQ(IsAdmin(), c.admin) << c.admingroup;
        // Keeps only what this call appended; a log that could not be opened before counts as
        // length 0.
        std::string written = wizmora_test::ReadLog().substr(before.size());
        std::vector<std::string> messages;
        for (size_t at = written.find(" -- "); at != std::string::npos;
             at = written.find(" -- ", at + 1)) {
            size_t end = written.find('\n', at);
            // The text starts 4 past the separator and keeps its newline: with at 10 and end 20, 7
            // characters from 14 to 20.
            messages.push_back(written.substr(at + 4, end - at - 3));
        }
        EXPECT_EQ(messages, c.lines) << c.admingroup;
    }
}

}  // namespace
