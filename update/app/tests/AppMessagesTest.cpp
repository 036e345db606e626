// The usage text, and the connection errors' texts from the string table with
// the program's title put in only where the text asks for it.
#include <gtest/gtest.h>

#include "AppMessages.h"
#include "AppStringTable.h"
#include "Utility.h"

namespace {

// The doubled backslash puts a backslash and an n into the XML, which the expected text shows as a
// line break.
const char kXml[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Flashwick Class=\"StringTable\">\n"
    "  <StringItem Class=\"StringItem\" Id=\"AppTitle\"><English>Flashwick</English>"
    "</StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"CONNECT_ERR_SEVERAL_DEVICE_FOUND\">\n"
    "    <English>%s found several devices (%d%%) %s</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"CONNECT_ERR_NODEVICE_FOUND\">\n"
    "    <English>No device %s\\nfound</English></StringItem>\n"
    "  <StringItem Class=\"StringItem\" Id=\"CONNECT_ERR_DEVICE_NOT_REACHABLE\">\n"
    "    <English>Not reachable</English></StringItem>\n"
    "</Flashwick>\n";

// Builds the path from the test program's own name. The result of creating the folder is ignored,
// since it may already exist.
CString TablePath() {
    TCHAR path[MAX_PATH] = {};
    ::GetModuleFileName(nullptr, path, MAX_PATH);
    CString name = CSplitPath(path).GetFilename();
    CString folder = CUtility::GetDataComPath(name, nullptr);
    ::CreateDirectory(folder, nullptr);
    return folder + _T("\\") + name + _T(".StringTable");
}

TEST(AppMessagesTest, UsageNamesEachSwitchButTheSkip) {
    EXPECT_EQ(CString(kUsageCaption), CString(_T("Usage of Flashwick.exe")));
    EXPECT_EQ(UsageText(),
              CString(_T("Possible command line parameters :\n\n")
                      _T("-h to display this help.\n\n")
                      _T("-o <filename> to open a firmware file\n\n")
                      _T("-s To start the file upload immediately.\n")
                      _T("This option is valid only if a file was specified.\n\n")
                      _T("-u To load the firmware via the USB rather than the Activity\n\n")
                      _T("-e To use the application with the device emulator\n")));
}

TEST(AppMessagesTest, ConnectErrorsReadOnlyTheTitleFromTheirTexts) {
    // Drops any table loaded earlier, so the texts come from the file written next.
    CAppStringTable::Release();
    {
        // The inner scope closes the file before the table is read from it.
        CStdioFile file;
        ASSERT_TRUE(file.Open(TablePath(), CFile::modeCreate | CFile::modeWrite));
        // One less than the array's size, so the terminating zero stays out of the XML.
        file.Write(kXml, sizeof kXml - 1);
    }
    struct Case {
        DeviceError error;
        const TCHAR* text;
    };
    // In the first text only the leading %s takes the title. %d and the last %s stay as written,
    // while %% shrinks to a single percent sign. DE_OK has no text at all.
    const Case cases[] = {
        {DE_SEVERAL_DEVICES, _T("Flashwick found several devices (%d%) %s")},
        // A text shown without values keeps its conversions as written.
        {DE_NO_DEVICE, _T("No device %s\nfound")},
        {DE_NOT_REACHABLE, _T("Not reachable")},
        {DE_OK, _T("")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.error));
        EXPECT_EQ(ConnectErrorText(c.error), CString(c.text));
    }
    // Unloads the test's table before its file is deleted, so later tests do not see these texts.
    CAppStringTable::Release();
    ::DeleteFile(TablePath());
}

}  // namespace
