// String tables as a user of texts sees them: lookups with the English fall-back,
// the element and packed XML forms, and CSV.
#include <gtest/gtest.h>

#include "Dictionary.h"
#include "StringTable.h"
#include "StringsTestSupport.h"

namespace {

const CString kWizard = _T("C:\\strings\\Wizard.StringTable");
const CString kNoString = _T("!No String Description!");

// The wizard's fixture: every kind of item the lookup must tell apart.
const char kWizardCsv[] =
    "Title;Photo printer;Imprimante photo;\r\n"
    "Cancel;Cancel;;\r\n"
    "Next;Next;!no string description!;Weiter;\r\n"
    "NoEnglish;Nur Deutsch;\r\n"
    "EmptyEnglish;;\r\n"
    "Twice;premier;\r\n"
    "twice;second;\r\n"
    "Unknown;no key;\r\n";

// A table whose items use the packed form, as a program sets its items up.
class CPackedTable : public CStringTable {
protected:
    CCustomObject* CreateCustomObject() override {
        auto* item = new CStringItem();
        item->_SetPackedXMLFormat(true);
        return item;
    }
};

class StringTableKernels : public testing::TestWithParam<CXMLDocumentAbstract::XMLKernel> {
protected:
    void SetUp() override { CopyFixture("Wizard.StringTable", kWizard); }
    KernelScope kernel{GetParam()};
};

}  // namespace

TEST_P(StringTableKernels, LooksTextsUpWithTheEnglishFallBack) {
    CStringTable table;
    EXPECT_EQ(table.GetLocalizeLanguage(), llFrench);
    ASSERT_TRUE(table.LoadFromXMLFile(kWizard));
    ASSERT_EQ(table.GetCount(), 8);
    const struct {
        TLocalizeLanguage language;
        LPCTSTR key;
        LPCTSTR text;
    } cases[] = {
        {llFrench, _T("Title"), _T("Imprimante photo")},
        {llFrench, _T("title"), _T("Imprimante photo")},
        {llEnglish, _T("TITLE"), _T("Photo printer")},
        {llDefault, _T("Title"), _T("Photo printer")},
        {llGerman, _T("Title"), _T("Photo printer")},
        // An empty text, and the missing-text marker in any case, fall back.
        {llFrench, _T("Cancel"), _T("Cancel")},
        {llFrench, _T("Next"), _T("Next")},
        {llGerman, _T("Next"), _T("Weiter")},
        // Without English the fall-back has nothing; an empty English is a text.
        {llFrench, _T("NoEnglish"), kNoString},
        {llGerman, _T("NoEnglish"), _T("Nur Deutsch")},
        {llFrench, _T("EmptyEnglish"), _T("")},
        // Duplicate keys: the first one, whatever the element's name.
        {llFrench, _T("TWICE"), _T("premier")},
        // Items without the exact class are not in the table; no "Id" is "Unknown".
        {llEnglish, _T("WrongCase"), kNoString},
        {llEnglish, _T("NoClass"), kNoString},
        {llEnglish, _T("Unknown"), _T("no key")},
        {llFrench, _T("Missing"), kNoString},
        {llFrench, nullptr, kNoString},
    };
    for (const auto& c : cases) {
        table.SetLocalizeLanguage(c.language);
        EXPECT_TEXT(table.GetString(c.key), c.text) << Show(c.key) << " " << c.language;
        EXPECT_TEXT(table.GetData(c.key), c.text) << Show(c.key) << " " << c.language;
    }
    // The items keep their elements' names as object names.
    EXPECT_TEXT(table.GetStringItem(0)->_GetObjectName(), _T("StringItem"));
    EXPECT_TEXT(table.GetStringItem(5)->_GetObjectName(), _T("Row"));
}

TEST_P(StringTableKernels, ElementFormReadsLanguagesInTheirOwnOrder) {
    CStringTable table;
    ASSERT_TRUE(table.LoadFromXMLFile(kWizard));
    // "French" comes before "English" in the file, and "Notes" is no language.
    CDictionary* title = table.GetStringItem(0)->GetDicoData();
    ASSERT_EQ(title->GetCount(), 2);
    EXPECT_TEXT(title->GetItem(0)->GetKey(), _T("English"));
    EXPECT_TEXT(title->GetItem(1)->GetKey(), _T("French"));
    EXPECT_TEXT(table.ToCSV(), CString(kWizardCsv));

    // Loading again appends: the first items keep winning.
    ASSERT_TRUE(table.LoadFromXMLFile(kWizard));
    EXPECT_EQ(table.GetCount(), 16);
    EXPECT_TEXT(table.GetData(_T("Twice")), _T("premier"));
    EXPECT_FALSE(table.LoadFromXMLFile(_T("C:\\strings\\missing.StringTable")));
    EXPECT_EQ(table.GetCount(), 16);
}

TEST_P(StringTableKernels, PackedFormKeepsEveryAttributeButClassAndId) {
    CopyFixture("Packed.StringTable", _T("C:\\strings\\Packed.StringTable"));
    CPackedTable table;
    ASSERT_TRUE(table.LoadFromXMLFile(_T("C:\\strings\\Packed.StringTable")));
    ASSERT_EQ(table.GetCount(), 2);
    // Attribute order; "Comment" is no language but stays an entry. Without "Id"
    // the key stays what it was.
    EXPECT_TEXT(table.ToCSV(), _T("Close;Fermer;Close;a note;\r\nKey;Help;\r\n"));
    EXPECT_TEXT(table.GetData(_T("close")), _T("Fermer"));
    table.SetLocalizeLanguage(llGerman);
    EXPECT_TEXT(table.GetData(_T("Key")), _T("Help"));
}

WIDTH_INSTANTIATE(WIDTH_SUITE(Kernels), StringTableKernels,
                  testing::Values(CXMLDocumentAbstract::XML_KERNEL_OWN,
                                  CXMLDocumentAbstract::XML_KERNEL_MSXML,
                                  CXMLDocumentAbstract::XML_KERNEL_BASE));

TEST(WIDTH_SUITE(StringTable), CreatesAndSetsOnlyKnownKeys) {
    CStringTable table(llGerman);
    table.CreateData(_T("Title"));
    table.CreateData(_T("TITLE"));
    ASSERT_EQ(table.GetCount(), 1);
    EXPECT_TEXT(table.GetStringItem(0)->GetName(), _T("Title"));
    EXPECT_TEXT(table.GetStringItem(0)->_GetObjectName(), _T("Key"));
    EXPECT_TEXT(table.GetData(_T("Title")), kNoString);

    table.SetData(_T("title"), _T("Drucker"));
    table.SetLocalizeLanguage(llEnglish);
    table.SetData(_T("Title"), _T("Printer"));
    table.SetData(_T("Title"), _T("Photo printer"));
    table.SetData(_T("Unknown"), _T("ignored"));
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_TEXT(table.ToCSV(), _T("Title;Drucker;Photo printer;\r\n"));
    table.SetLocalizeLanguage(llGerman);
    EXPECT_TEXT(table.GetData(_T("Title")), _T("Drucker"));

    // Two items of one key: the setter changes the first one only.
    table.Add(new CStringItem(_T("title")));
    table.SetData(_T("TITLE"), _T("Fotodrucker"));
    EXPECT_TEXT(table.ToCSV(), _T("Title;Fotodrucker;Photo printer;\r\ntitle;\r\n"));
    table.CreateData(_T("title"));
    EXPECT_EQ(table.GetCount(), 2);

    CStringTable empty;
    EXPECT_TEXT(empty.ToCSV(), _T(""));
    EXPECT_TEXT(empty.GetData(_T("Title")), kNoString);
}

TEST(WIDTH_SUITE(StringTable), ItemTextsByLanguage) {
    CStringItem item;
    EXPECT_TEXT(item.GetName(), _T("Key"));
    EXPECT_TEXT(item.GetData(llFrench), kNoString);
    item.SetData(llFrench, _T(""));
    EXPECT_TEXT(item.GetData(llFrench), _T(""));
    item.SetData(llEnglish, _T("a;b"));
    item.SetData(llFrench, _T("c"));
    // Insertion order, and a ";" inside a text is written as it is.
    EXPECT_TEXT(item.ToCSVString(), _T("Key;c;a;b;"));
    item.GetDicoData()->Add(_T("english"), _T("later"));
    EXPECT_TEXT(item.GetData(llEnglish), _T("a;b"));
    // A value outside the languages reads the "Default" entry.
    item.SetData(static_cast<TLocalizeLanguage>(99), _T("d"));
    EXPECT_TEXT(item.GetData(llDefault), _T("d"));
}

TEST(WIDTH_SUITE(StringTable), SavesBothXMLForms) {
    KernelScope own(CXMLDocumentAbstract::XML_KERNEL_OWN);
    CUtility::CreateDir(_T("C:\\strings"));
    CStringTable table;
    auto* title = new CStringItem(_T("Title"));
    title->SetData(llFrench, _T("Imprimante"));
    title->SetData(llEnglish, _T("Printer"));
    table.Add(title);
    auto* empty = new CStringItem(_T("Empty"));
    empty->SetData(llEnglish, _T(""));
    table.Add(empty);

    const CString declaration =
        _T("<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n");
    // The element form, entries in their own order (French first here).
    EXPECT_TEXT(table.ToXMLString(), declaration +
                                         _T("<Default Class='StringTable'>\r\n")
                                         _T("  <StringItem Class='StringItem' Id='Title'>\r\n")
                                         _T("    <French>Imprimante</French>\r\n")
                                         _T("    <English>Printer</English>\r\n")
                                         _T("  </StringItem>\r\n")
                                         _T("  <StringItem Class='StringItem' Id='Empty'>\r\n")
                                         _T("    <English></English>\r\n")
                                         _T("  </StringItem>\r\n")
                                         _T("</Default>"));

    // Each kernel's file byte for byte, and what it saved reads back the same.
    const std::string indented =
        "<Default Class=\"StringTable\">\r\n"
        "  <StringItem Class=\"StringItem\" Id=\"Title\">\r\n"
        "    <French>Imprimante</French>\r\n"
        "    <English>Printer</English>\r\n"
        "  </StringItem>\r\n"
        "  <StringItem Class=\"StringItem\" Id=\"Empty\">\r\n"
        "    <English/>\r\n"
        "  </StringItem>\r\n"
        "</Default>\r\n";
    const struct {
        CXMLDocumentAbstract::XMLKernel kernel;
        std::string file;
    } kernels[] = {
        {CXMLDocumentAbstract::XML_KERNEL_OWN,
         std::string(CStringA(table.ToXMLString()).GetString()) + std::string(1, '\0')},
        {CXMLDocumentAbstract::XML_KERNEL_MSXML,
         "<Default Class=\"StringTable\"><StringItem Class=\"StringItem\" Id=\"Title\">"
         "<French>Imprimante</French><English>Printer</English></StringItem>"
         "<StringItem Class=\"StringItem\" Id=\"Empty\"><English/></StringItem></Default>\n"},
        {CXMLDocumentAbstract::XML_KERNEL_BASE, "\xEF\xBB\xBF" + indented},
    };
    for (const auto& k : kernels) {
        KernelScope scope(k.kernel);
        table.SaveToXMLFile(_T("C:\\strings\\saved.StringTable"));
        const HostBytes bytes = ReadHostFile(_T("C:\\strings\\saved.StringTable"));
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), k.file) << k.kernel;
        CStringTable loaded;
        ASSERT_TRUE(loaded.LoadFromXMLFile(_T("C:\\strings\\saved.StringTable"))) << k.kernel;
        EXPECT_TEXT(loaded.ToCSV(), _T("Title;Printer;Imprimante;\r\nEmpty;;\r\n")) << k.kernel;
    }

    title->_SetPackedXMLFormat(true);
    empty->_SetPackedXMLFormat(true);
    EXPECT_TEXT(table.ToXMLString(),
                declaration +
                    _T("<Default Class='StringTable'>\r\n")
                    _T("  <StringItem Class='StringItem' Id='Title' French='Imprimante' ")
                    _T("English='Printer'>\r\n  </StringItem>\r\n")
                    _T("  <StringItem Class='StringItem' Id='Empty' English=''>\r\n")
                    _T("  </StringItem>\r\n")
                    _T("</Default>"));
    CPackedTable packed;
    packed.LoadFromXMLString(table.ToXMLString());
    EXPECT_TEXT(packed.ToCSV(), _T("Title;Imprimante;Printer;\r\nEmpty;;\r\n"));
}
