// Printer descriptions and their list as the set-up XML files give them: defaults,
// the split lists, the system filter over the emulated systems, the bound on the
// number of descriptions, and what saving writes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "DevicesTestSupport.h"
#include "OSVersionInfo.h"
#include "PrinterDescList.h"
#include "SystemScope.h"

namespace {

// Three tests use this path, and each copies the fixture there itself, so they can run alone and
// in any order.
const CString kLanvor = _T("C:\\Cfg\\Lanvor.xml");

std::vector<std::string> Shown(const std::vector<CString>& texts) {
    std::vector<std::string> shown;
    for (const CString& text : texts) shown.push_back(::Shown(text));
    return shown;
}

// A description loaded from one "Param" element written out as XML text.
std::unique_ptr<CPrinterDesc> DescFrom(const CString& paramChildren) {
    auto desc = std::make_unique<CPrinterDesc>();
    CXMLNodeAbstract* root = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> doc(CXMLDocumentAbstract::CreateDoc(&root));
    doc->LoadFromString(_T("<Param>") + paramChildren + _T("</Param>"));
    CXMLNodeAbstract* param = doc->Root();
    // EXPECT and not ASSERT: ASSERT returns without a value, which does not compile in a function
    // that has a result.
    EXPECT_TRUE(desc->LoadFromXML(param));
    // Root() hands out a reference, given back here while doc is still alive.
    param->Release();
    return desc;
}

// What GetDependentFiles() answers when the XML names no files. The text getter
// GetPrinterDriverDependentFiles9x() stays empty in that case, so the defaults show only in the
// split list.
const std::vector<std::string> kDefaultFiles = {"glimo.drv",  "glimo.cat",   "unidrv.hlp",
                                                "unidrv.dll", "iconlib.dll", "dmcolor.dll"};

}  // namespace

// Holds two states apart. A newly made description already has its system list and its display
// flag, but its model name, INF path and file list are empty; loading a Param without children is
// what fills those in. Code that uses a description before loading therefore sees empty texts, not
// the defaults.
TEST(WIDTH_SUITE(PrinterDesc), StartsEmptyAndTakesEveryDefaultFromAnEmptyParam) {
    CPrinterDesc fresh;
    EXPECT_TEXT(fresh._GetClassName(), _T("Param"));
    EXPECT_TRUE(fresh._GetLocalizeEnable());
    EXPECT_TEXT(fresh.GetSupportedOS(), _T("98,Me,XP,2K"));
    EXPECT_TRUE(fresh.GetDisplayForEndUser());
    EXPECT_TEXT(fresh.GetPrinterModelName(), _T(""));
    EXPECT_TEXT(fresh.GetInfPath(), _T(""));
    EXPECT_TRUE(fresh.GetDependentFiles().empty());
    EXPECT_TRUE(fresh.GetHardwareIDs().empty());

    std::unique_ptr<CPrinterDesc> desc = DescFrom(_T(""));
    const struct {
        CString actual;
        LPCTSTR expected;
    } fields[] = {
        {desc->GetPrinterModelName(), _T("Tessaro Gamma")},
        {desc->GetPrinterDefaultName(), _T("Tessaro Gamma")},
        {desc->GetPrinterDriverModuleName9x(), _T("glimo.drv")},
        {desc->GetPrinterDriverHelpFile9x(), _T("unidrv.hlp")},
        {desc->GetPrinterDriverDependentFiles9x(), _T("")},
        {desc->GetPrinterDriverPrintProcessor9x(), _T("WinPrint")},
        {desc->GetPrinterDriverDataType9x(), _T("RAW")},
        {desc->GetInfPath(), _T("Tessaro.INF")},
        {desc->GetMonitorName(), _T("Corvane TCP/IP Monitor")},
        {desc->GetMonitorDllName(), _T("Portquill.DLL")},
        {desc->GetMonitorDllName9x(), _T("Portquill9x.DLL")},
        {desc->GetLanguageMonitorName9x(), _T("Monvale9x")},
        {desc->GetPrinterLanguage(), _T("")},
        {desc->GetPrinterProtocol(), _T("")},
        {desc->GetHardwareID(), _T("")},
        {desc->GetSupportedOS(), _T("98,Me,XP,2K")},
        {desc->GetAddress(), _T("")},
        {desc->GetPortName(), _T("")},
        {desc->GetPrinterName(), _T("")},
    };
    for (const auto& f : fields) EXPECT_TEXT(f.actual, f.expected);
    EXPECT_TRUE(desc->GetDisplayForEndUser());
    EXPECT_EQ(Shown(desc->GetDependentFiles()), kDefaultFiles);
    // Unlike the dependent files, hardware identifiers have no default list.
    EXPECT_TRUE(desc->GetHardwareIDs().empty());
}

// Comma, slash and backslash all separate; a space does not. An empty piece is kept at the start
// and in the middle but dropped at the end: ",a.drv" gives two pieces and "a.drv," one. Both lists
// go through the same cases, because they are expected to split alike.
TEST(WIDTH_SUITE(PrinterDesc), SplitsDependentFilesAndHardwareIdentifiersAtEachSeparator) {
    const struct {
        const char* text;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a.drv,b.dll", {"a.drv", "b.dll"}},
        {"a.drv,,b.dll", {"a.drv", "", "b.dll"}},
        {"a.drv,", {"a.drv"}},
        {"a.drv/b.dll\\c.hlp", {"a.drv", "b.dll", "c.hlp"}},
        {",a.drv", {"", "a.drv"}},
        {"one name", {"one name"}},
        {"LPTENUM\\CorvaneGamma,USBPRINT\\CorvaneGamma",
         {"LPTENUM", "CorvaneGamma", "USBPRINT", "CorvaneGamma"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const CString text(c.text);
        std::unique_ptr<CPrinterDesc> desc = DescFrom(
            _T("<PrinterDriverDependentFiles9x>") + text +
            _T("</PrinterDriverDependentFiles9x><HardwareID>") + text + _T("</HardwareID>"));
        EXPECT_EQ(Shown(desc->GetDependentFiles()), c.pieces);
        EXPECT_EQ(Shown(desc->GetHardwareIDs()), c.pieces);
    }
}

// The identifiers are compared after the split, piece by piece. The one element here becomes
// USBPRINT and the name behind the backslash, so either piece matches, while the whole text with
// its backslash does not, nor does a piece cut short. An empty text and a null pointer are asked
// for too and must answer false.
TEST(WIDTH_SUITE(PrinterDesc), FindsWholeHardwareIdentifiersCaseSensitively) {
    std::unique_ptr<CPrinterDesc> desc =
        DescFrom(_T("<HardwareID>USBPRINT\\CorvaneTessaro_Gamma6F2A</HardwareID>"));
    const struct {
        LPCTSTR text;
        bool found;
    } cases[] = {
        {_T("USBPRINT"), true},
        {_T("CorvaneTessaro_Gamma6F2A"), true},
        {_T("usbprint"), false},
        {_T("CorvaneTessaro_Gamma"), false},
        {_T("USBPRINT\\CorvaneTessaro_Gamma6F2A"), false},
        {_T(""), false},
        {nullptr, false},
    };
    for (const auto& c : cases) EXPECT_EQ(desc->HasHardwareID(c.text), c.found) << Show(c.text);
}

// A token either names one system or sets a lower bound. "98" and "Me" admit just their own
// system; "XP" admits XP and Vista, and "2K" admits 2000, XP and Vista. 95 and NT 4 stay out even
// when the text names them, and an empty text admits nothing. A semicolon between tokens works as
// well as a comma.
TEST(WIDTH_SUITE(PrinterDesc), AdmitsASystemByItsTokenAnyCase) {
    // Systems: 95, 98, Me, NT 4, 2000, XP, Vista.
    const char* const systems[] = {"95", "98", "me", "nt4", "2000", "xp", "vista"};
    const struct {
        const char* supported;
        // One flag for each entry of systems, in the same order, as on[s] is read with the index
        // of systems[s]. A new system needs a new column in each row.
        bool on[7];
    } cases[] = {
        // text           95     98     Me     NT4    2000   XP     Vista
        {"98,Me,XP,2K", {false, true, true, false, true, true, true}},
        {"2K", {false, false, false, false, true, true, true}},
        {"XP", {false, false, false, false, false, true, true}},
        {"Me", {false, false, true, false, false, false, false}},
        {"ME", {false, false, true, false, false, false, false}},
        {"mE", {false, false, true, false, false, false, false}},
        {"98", {false, true, false, false, false, false, false}},
        {"xp;2k", {false, false, false, false, true, true, true}},
        {"", {false, false, false, false, false, false, false}},
        {"95,NT4", {false, false, false, false, false, false, false}},
    };
    for (size_t s = 0; s < std::size(systems); ++s) {
        // Chosen before the descriptions are made, and in force until the end of this pass of the
        // outer loop.
        SystemScope system(systems[s]);
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(systems[s]) + " / " + c.supported);
            CPrinterDesc desc;
            desc.SetSupportedOS(CString(c.supported));
            EXPECT_EQ(desc.IsSupportedOS(), c.on[s]);
        }
    }
}

TEST(WIDTH_SUITE(PrinterDescList), ReadsTheSettingsAndEveryDescriptionOfTheFile) {
    CopyDevicesFixture("Lanvor.xml", kLanvor);
    CPrinterDescList list;
    EXPECT_TEXT(list._GetClassName(), _T("Params"));
    EXPECT_TEXT(list._GetObjectName(), _T("Params"));
    EXPECT_TRUE(list._GetLocalizeEnable());
    ASSERT_TRUE(list.LoadFromXMLFile(kLanvor));

    EXPECT_TRUE(list.GetConfigureWiFi());
    EXPECT_EQ(list.GetLanguage(), 8);
    EXPECT_TEXT(list.GetDeviceTypeFilter().ToString(), _T("3,7,12,40"));
    // GetCount() does not count the descriptions: it stays 0 while GetPrinterDescCount() gives 3.
    EXPECT_EQ(list.GetCount(), 0);
    ASSERT_EQ(list.GetPrinterDescCount(), 3);
    // An index past either end gives null, so callers can ask without checking the count first,
    // but must check the answer.
    EXPECT_EQ(list.GetPrinterDesc(3), nullptr);
    EXPECT_EQ(list.GetPrinterDesc(-1), nullptr);

    // The first description differs from the defaults in its monitor, print processor and INF
    // texts, so a value that was not read from the file would show.
    const CPrinterDesc* pcl = list.GetPrinterDesc(0);
    EXPECT_TEXT(pcl->GetPrinterModelName(), _T("Tessaro Gamma PCL"));
    EXPECT_TEXT(pcl->GetPrinterDefaultName(), _T("Tessaro Gamma (PCL)"));
    EXPECT_TEXT(pcl->GetPrinterDriverPrintProcessor9x(), _T("GlimoPrint"));
    EXPECT_TEXT(pcl->GetPrinterDriverDataType9x(), _T("EMF"));
    EXPECT_TEXT(pcl->GetInfPath(), _T("Drivers\\Tessaro.INF"));
    EXPECT_TEXT(pcl->GetMonitorName(), _T("Corvane LAN Monitor"));
    EXPECT_TEXT(pcl->GetMonitorDllName(), _T("Portquill2.DLL"));
    EXPECT_TEXT(pcl->GetMonitorDllName9x(), _T("Portquill2x.DLL"));
    EXPECT_TEXT(pcl->GetLanguageMonitorName9x(), _T("Monvale9x PCL"));
    EXPECT_TEXT(pcl->GetPrinterLanguage(), _T("PCL"));
    EXPECT_TEXT(pcl->GetPrinterProtocol(), _T("PJL"));
    EXPECT_TEXT(pcl->GetSupportedOS(), _T("XP,2K"));
    EXPECT_TRUE(pcl->GetDisplayForEndUser());
    EXPECT_EQ(Shown(pcl->GetDependentFiles()),
              (std::vector<std::string>{"glimopcl.drv", "glimopcl.cat", "unidrv.dll"}));
    // Identifiers are not made unique: the same name, once behind LPTENUM and once behind
    // USBPRINT, is listed twice.
    EXPECT_EQ(Shown(pcl->GetHardwareIDs()),
              (std::vector<std::string>{"LPTENUM", "CorvaneTessaro_Gamma6F2A", "USBPRINT",
                                        "CorvaneTessaro_Gamma6F2A"}));

    // Only "TRUE" in any case reads true; unknown children are passed over.
    const CPrinterDesc* raster = list.GetPrinterDesc(1);
    EXPECT_TEXT(raster->GetPrinterDefaultName(), _T("Tessaro Gamma LAN"));
    EXPECT_TEXT(raster->GetPrinterProtocol(), _T("LPR"));
    EXPECT_TEXT(raster->GetMonitorName(), _T("Corvane TCP/IP Monitor"));
    EXPECT_FALSE(raster->GetDisplayForEndUser());
    EXPECT_EQ(Shown(raster->GetDependentFiles()), kDefaultFiles);

    EXPECT_TEXT(list.GetPrinterDesc(2)->GetPrinterModelName(), _T("Tessaro Gamma"));
}

TEST(WIDTH_SUITE(PrinterDescList), ReadsTheSameListWithEveryXmlKernel) {
    CopyDevicesFixture("Lanvor.xml", kLanvor);
    // The kernel is a static setting shared by the whole process, so the one in force is noted
    // here and put back after the loop.
    const CXMLDocumentAbstract::XMLKernel previous = CXMLDocumentAbstract::GetXMLKernel();
    for (auto kernel :
         {CXMLDocumentAbstract::XML_KERNEL_OWN, CXMLDocumentAbstract::XML_KERNEL_MSXML,
          CXMLDocumentAbstract::XML_KERNEL_BASE}) {
        SCOPED_TRACE(static_cast<int>(kernel));
        CXMLDocumentAbstract::SetXMLKernel(kernel);
        CPrinterDescList list;
        ASSERT_TRUE(list.LoadFromXMLFile(kLanvor));
        EXPECT_TRUE(list.GetConfigureWiFi());
        EXPECT_EQ(list.GetLanguage(), 8);
        EXPECT_TEXT(list.GetDeviceTypeFilter().ToString(), _T("3,7,12,40"));
        ASSERT_EQ(list.GetPrinterDescCount(), 3);
        EXPECT_TEXT(list.GetPrinterDesc(0)->GetPrinterDefaultName(), _T("Tessaro Gamma (PCL)"));
        EXPECT_EQ(list.GetPrinterDesc(0)->GetHardwareIDs().size(), 4u);
        EXPECT_FALSE(list.GetPrinterDesc(1)->GetDisplayForEndUser());
        EXPECT_TEXT(list.GetPrinterDesc(2)->GetInfPath(), _T("Tessaro.INF"));
    }
    CXMLDocumentAbstract::SetXMLKernel(previous);
}

TEST(WIDTH_SUITE(PrinterDescList), KeepsItsDefaultsWithoutFileOrSettings) {
    // A failed load leaves the values a new list starts with: no Wi-Fi set-up, language 5, an
    // empty filter.
    CPrinterDescList missing;
    EXPECT_FALSE(missing.LoadFromXMLFile(_T("C:\\Cfg\\Nowhere.xml")));
    EXPECT_EQ(missing.GetPrinterDescCount(), 0);
    EXPECT_FALSE(missing.GetConfigureWiFi());
    EXPECT_EQ(missing.GetLanguage(), 5);
    EXPECT_TRUE(missing.GetDeviceTypeFilter().IsEmpty());

    CPrinterDescList bare;
    // "none" holds no number, so the filter ends up empty, just as without the element. The
    // missing Language keeps its 5.
    bare.LoadFromXMLString(_T("<Params><DeviceTypeFilter>none</DeviceTypeFilter></Params>"));
    EXPECT_EQ(bare.GetPrinterDescCount(), 0);
    EXPECT_EQ(bare.GetLanguage(), 5);
    EXPECT_TRUE(bare.GetDeviceTypeFilter().IsEmpty());
}

// The bound counts descriptions, not child elements. An Other element follows each Param, so the
// first 1000 children, one Language and 999 alternating elements, would hold only 500
// descriptions; the test expects 1000. Whatever comes after the bound is left out without making
// the load fail.
TEST(WIDTH_SUITE(PrinterDescList), ReadsAtMostAThousandDescriptions) {
    std::string text = "<Params><Language>3</Language>";
    for (int i = 0; i < 1200; ++i)
        text += "<Param><PrinterDefaultName>P" + std::to_string(i) +
                "</PrinterDefaultName></Param><Other/>";
    text += "</Params>";
    const CString path = _T("C:\\Cfg\\Many.xml");
    WriteHostFile(path, TextBytes(text));

    CPrinterDescList list;
    ASSERT_TRUE(list.LoadFromXMLFile(path));
    EXPECT_EQ(list.GetLanguage(), 3);
    ASSERT_EQ(list.GetPrinterDescCount(), 1000);
    EXPECT_TEXT(list.GetPrinterDesc(0)->GetPrinterDefaultName(), _T("P0"));
    EXPECT_TEXT(list.GetPrinterDesc(999)->GetPrinterDefaultName(), _T("P999"));
}

TEST(WIDTH_SUITE(PrinterDescList), SavesOnlyTheThreeSettingsAndReadsThemBack) {
    CopyDevicesFixture("Lanvor.xml", kLanvor);
    CPrinterDescList list;
    ASSERT_TRUE(list.LoadFromXMLFile(kLanvor));
    // A value other than the 8 in the file, so that the saved text must come from the object.
    list.SetLanguage(17);

    CXMLNodeAbstract* documentNode = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> doc(CXMLDocumentAbstract::CreateDoc(&documentNode));
    CXMLNodeAbstract* params = documentNode->AddNode(_T("Params"));
    // SaveToXML() answers the node it was given, not a new child, and writes its settings straight
    // below it.
    ASSERT_EQ(list.SaveToXML(params), params);
    ASSERT_EQ(params->NodeCount(), 3);
    // The order of the children is checked too, since names[i] is compared with the child at i.
    const char* const names[] = {"ConfigureWiFi", "Language", "DeviceTypeFilter"};
    const char* const texts[] = {"TRUE", "17", "3,7,12,40"};
    for (int i = 0; i < 3; ++i) {
        CXMLNodeAbstract* child = params->At(i);
        EXPECT_TEXT(child->GetNodeName(), CString(names[i]));
        EXPECT_TEXT(child->GetText(), CString(texts[i]));
        child->Release();
    }

    // A description adds nothing to the node it is given.
    CPrinterDesc* desc = list.GetPrinterDesc(0);
    EXPECT_EQ(desc->SaveToXML(params), params);
    EXPECT_EQ(params->NodeCount(), 3);
    // Gives up the test's own reference. The document keeps the node, as the file saved next still
    // has the settings.
    params->Release();

    const CString saved = _T("C:\\Cfg\\Saved.xml");
    doc->SaveToFile(saved);
    CPrinterDescList reread;
    ASSERT_TRUE(reread.LoadFromXMLFile(saved));
    EXPECT_TRUE(reread.GetConfigureWiFi());
    EXPECT_EQ(reread.GetLanguage(), 17);
    EXPECT_TEXT(reread.GetDeviceTypeFilter().ToString(), _T("3,7,12,40"));
    // The three descriptions loaded at the start were not written, so the new list has none.
    EXPECT_EQ(reread.GetPrinterDescCount(), 0);
}

// The object model's own saves hand over the document's node: what writes into
// that node and answers it is not appended to itself.
TEST(WIDTH_SUITE(PrinterDescList), ObjectModelSavesEndWhenTheNodeGivenIsAnswered) {
    CPrinterDesc desc;
    EXPECT_EQ(Shown(desc.ToXMLString()).find('<'), std::string::npos);
    const CString descPath = _T("C:\\DescSaved.xml");
    desc.SaveToXMLFile(descPath);
    // An empty document: no element is written.
    const HostBytes descSaved = ReadHostFile(descPath);
    EXPECT_EQ(std::string(descSaved.begin(), descSaved.end()).find('<'), std::string::npos);

    CPrinterDescList list;
    // A value other than the default false, so the text shows that the object's state was written.
    list.SetConfigureWiFi(true);
    EXPECT_NE(Shown(list.ToXMLString()).find("<ConfigureWiFi>TRUE</ConfigureWiFi>"),
              std::string::npos);
    const CString listPath = _T("C:\\ListSaved.xml");
    list.SaveToXMLFile(listPath);
    EXPECT_FALSE(ReadHostFile(listPath).empty());
}
