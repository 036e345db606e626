// Flashwick's command line as the framework hands it over, argument by argument.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UpdateCommandLineInfo.h"

namespace {

struct Expected {
    bool help, start, emulator, skip, usb;
    const TCHAR* file;
};

TEST(UpdateCommandLineInfoTest, SwitchesAndFileNameAsATable) {
    struct Case {
        std::vector<const TCHAR*> args;  // as typed; "-" marks a switch
        Expected expected;
    };
    const Case cases[] = {
        {{}, {false, false, false, false, false, _T("")}},
        {{_T("-s"), _T("-u"), _T("-o"), _T("C:\\fw\\a.fwf")},
         {false, true, false, false, true, _T("C:\\fw\\a.fwf")}},
        {{_T("-e"), _T("-9")}, {false, false, true, true, false, _T("")}},
        {{_T("-h")}, {true, false, false, false, false, _T("")}},
        // A later plain argument after -o replaces the file name.
        {{_T("-o"), _T("a.fwf"), _T("b.fwf")}, {false, false, false, false, false, _T("b.fwf")}},
        // -o as the last argument, or an unknown letter before a plain one: help.
        {{_T("-s"), _T("-o")}, {true, true, false, false, false, _T("")}},
        {{_T("-x"), _T("a.fwf")}, {true, false, false, false, false, _T("")}},
        {{_T("-x")}, {true, false, false, false, false, _T("")}},
        // A known letter forgets the waiting one.
        {{_T("-o"), _T("-s"), _T("a.fwf")}, {true, true, false, false, false, _T("")}},
        // Longer switches and stray plain arguments: help.
        {{_T("-su")}, {true, false, false, false, false, _T("")}},
        {{_T("a.fwf")}, {true, false, false, false, false, _T("")}},
        // Letters are case-sensitive.
        {{_T("-S"), _T("-U")}, {true, false, false, false, false, _T("")}},
        {{_T("-O"), _T("a.fwf")}, {true, false, false, false, false, _T("")}},
    };
    for (const Case& c : cases) {
        std::string name;
        for (const TCHAR* a : c.args) name += std::string(CStringA(a).GetString()) + " ";
        SCOPED_TRACE(name);
        CUpdateCommandLineInfo info;
        for (size_t i = 0; i < c.args.size(); ++i) {
            const TCHAR* a = c.args[i];
            bool isSwitch = a[0] == _T('-');
            info.ParseParam(isSwitch ? a + 1 : a, isSwitch, i + 1 == c.args.size());
        }
        EXPECT_EQ(info.m_bHelp, c.expected.help);
        EXPECT_EQ(info.m_bStartUpload, c.expected.start);
        EXPECT_EQ(info.m_bUseEmulator, c.expected.emulator);
        EXPECT_EQ(info.m_bSkipCheck, c.expected.skip);
        EXPECT_EQ(info.m_bUseUSB, c.expected.usb);
        EXPECT_EQ(info.m_strFWFileName, CString(c.expected.file));
    }
}

}  // namespace
