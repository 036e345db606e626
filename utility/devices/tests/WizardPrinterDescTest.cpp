// The set-up wizard's 8-bit printer descriptions: fifteen keys with the library's
// defaults and list splitting, and a list that carries the run-time address texts
// and the current description for the wizard's pages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "PrinterDescList.h"

// The tests pass plain char literals straight to the list and compare with them, so a wide build
// has to stop here.
static_assert(sizeof(TCHAR) == 1, "the wizard's descriptions are 8-bit text");

namespace {

const CString kWizmora = _T("C:\\Cfg\\Wizmora.xml");

// Turns a whole list into comparable text. The leading :: reaches the function for a single text,
// which this overload hides inside the namespace.
std::vector<std::string> Shown(const std::vector<CString>& texts) {
    std::vector<std::string> shown;
    for (const CString& text : texts) shown.push_back(::Shown(text));
    return shown;
}

}  // namespace

TEST(WizardPrinterDescList, ReadsTheWizardsFileWithTheLibrarysDefaults) {
    CopyDevicesFixture("Wizmora.xml", kWizmora);
    CPrinterDescList list;
    ASSERT_TRUE(list.LoadFromXMLFile(kWizmora));
    EXPECT_TRUE(list.GetConfigureWiFi());
    EXPECT_EQ(list.GetLanguage(), 7);
    // The filter is compared through its text form, in which the types are joined by commas.
    EXPECT_TEXT(list.GetDeviceTypeFilter().ToString(), "1,2");
    ASSERT_EQ(list.GetPrinterDescCount(), 2);

    const CPrinterDesc* wifi = list.GetPrinterDesc(0);
    EXPECT_TEXT(wifi->_GetClassName(), "Param");
    EXPECT_TEXT(wifi->GetPrinterModelName(), "Tessaro Gamma WiFi");
    EXPECT_TEXT(wifi->GetPrinterLanguage(), "GDI_RL");
    EXPECT_TEXT(wifi->GetPrinterProtocol(), "LPR");
    EXPECT_TEXT(wifi->GetInfPath(), "Tessaro.INF");
    // List values come back as separate texts in order, so a file or hardware ID can be compared
    // by position. HasHardwareID below matches one entry of that list, not the whole text.
    EXPECT_EQ(Shown(wifi->GetDependentFiles()),
              (std::vector<std::string>{"glimo.drv", "glimo.cat", "wifi.dll"}));
    EXPECT_EQ(Shown(wifi->GetHardwareIDs()),
              (std::vector<std::string>{"USBPRINT", "CorvaneTessaro_Gamma_WiFi1A20"}));
    EXPECT_TRUE(wifi->HasHardwareID("USBPRINT"));

    const CPrinterDesc* alpha = list.GetPrinterDesc(1);
    // Each getter's result is held as a CString of its own, so the table can be checked in a
    // single loop, and one mismatch does not hide the ones after it.
    const struct {
        CString actual;
        const char* expected;
    } fields[] = {
        {alpha->GetPrinterModelName(), "Tessaro Alpha"},
        {alpha->GetPrinterDefaultName(), "Tessaro Alpha"},
        {alpha->GetPrinterDriverModuleName9x(), "glimo.drv"},
        {alpha->GetPrinterDriverHelpFile9x(), "unidrv.hlp"},
        {alpha->GetPrinterDriverDependentFiles9x(), ""},
        {alpha->GetPrinterDriverPrintProcessor9x(), "WinPrint"},
        {alpha->GetPrinterDriverDataType9x(), "RAW"},
        {alpha->GetInfPath(), "TessaroA.INF"},
        {alpha->GetMonitorName(), "Corvane TCP/IP Monitor"},
        {alpha->GetMonitorDllName(), "Portquill.DLL"},
        {alpha->GetMonitorDllName9x(), "Portquill9x.DLL"},
        {alpha->GetLanguageMonitorName9x(), "Monvale9x"},
        {alpha->GetPrinterLanguage(), ""},
        {alpha->GetPrinterProtocol(), ""},
        {alpha->GetHardwareID(), ""},
    };
    for (const auto& f : fields) EXPECT_TEXT(f.actual, f.expected);
    // This list has six files while the 9x list in the table above is empty: the two are separate
    // values, and one does not stand in for the other.
    EXPECT_EQ(Shown(alpha->GetDependentFiles()),
              (std::vector<std::string>{"glimo.drv", "glimo.cat", "unidrv.hlp", "unidrv.dll",
                                        "iconlib.dll", "dmcolor.dll"}));
}

TEST(WizardPrinterDescList, HoldsTheAddressTextsAndTheCurrentDescription) {
    CopyDevicesFixture("Wizmora.xml", kWizmora);
    CPrinterDescList list;
    EXPECT_TEXT(list.GetAddress(), "");
    EXPECT_TEXT(list.GetExtraText1(), "");
    EXPECT_TEXT(list.GetExtraText2(), "");
    // The index is 0 even in an empty list, so a valid-looking index does not promise a
    // description. GetCurrent answers null here.
    EXPECT_EQ(list.GetCurrentIndex(), 0);
    EXPECT_EQ(list.GetCurrent(), nullptr);

    ASSERT_TRUE(list.LoadFromXMLFile(kWizmora));
    // The current description is the list's own object, not a copy, so the pointers are equal and
    // changes made through it change the list.
    EXPECT_EQ(list.GetCurrent(), list.GetPrinterDesc(0));
    list.SetAddress("192.168.1.40");
    list.SetExtraText1("first");
    list.SetExtraText2("TESSARO-40");
    list.SetCurrentIndex(1);
    EXPECT_TEXT(list.GetAddress(), "192.168.1.40");
    EXPECT_TEXT(list.GetExtraText1(), "first");
    EXPECT_TEXT(list.GetExtraText2(), "TESSARO-40");
    EXPECT_TEXT(list.GetCurrent()->GetPrinterModelName(), "Tessaro Alpha");
    // The list has two descriptions, so 2 is one past the end. The setter accepts it and
    // GetCurrent returns null, which makes the null check the caller's task.
    list.SetCurrentIndex(2);
    EXPECT_EQ(list.GetCurrent(), nullptr);
}

TEST(WizardPrinterDescList, SavesOnlyTheThreeSettings) {
    CopyDevicesFixture("Wizmora.xml", kWizmora);
    CPrinterDescList list;
    ASSERT_TRUE(list.LoadFromXMLFile(kWizmora));
    CXMLNodeAbstract* documentNode = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> doc(CXMLDocumentAbstract::CreateDoc(&documentNode));
    CXMLNodeAbstract* params = documentNode->AddNode("Params");
    // SaveToXML writes into the node it is given and returns that node. The list holds two
    // descriptions, yet just three nodes appear: neither description is written.
    ASSERT_EQ(list.SaveToXML(params), params);
    EXPECT_EQ(params->NodeCount(), 3);
    EXPECT_TEXT(params->ReadString("DeviceTypeFilter", "?"), "1,2");
    // A description saves successfully but adds nothing, so the count is still three.
    EXPECT_EQ(list.GetPrinterDesc(0)->SaveToXML(params), params);
    EXPECT_EQ(params->NodeCount(), 3);
    // The node is released while the document still exists; the document goes when the test's
    // scope ends.
    params->Release();
}
