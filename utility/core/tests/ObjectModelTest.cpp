// The persistent objects: their XML and archive forms, the container's list
// operations, deep copy, comparison and creation by class name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include <afxwin.h>

#include "ArchiveBytes.h"
#include "Container.h"
#include "DatUtility.h"
#include "EvaluatorFile.h"
#include "RuntimeClassEx.h"
#include "XMLDocument.h"
#include "machine/Root.h"

// A record with one number, as derived configuration records are written: the
// base part first, then its own attribute and archive field.
class CRecord : public CElement {
    // With IMPLEMENT_DYNCREATE below, this makes the class known to MFC under the name CRecord and
    // lets it be created through its default constructor.
    DECLARE_DYNCREATE(CRecord)

public:
    // The name goes into the archive and into the XML attribute Class, where loading compares it,
    // so changing it makes stored records unreadable.
    CRecord() { _SetClassName(_T("Record")); }
    // A new field has to be added here by hand, or copies would start with its default value.
    CRecord(const CRecord& source) : CElement(source), m_nValue(source.m_nValue) {}
    // Counts destroyed records over the whole run, so a test has to compare differences and not
    // totals.
    ~CRecord() override { ++s_nDestroyed; }

    // The order of the calls is the format: the base part, then four bytes for the number. A
    // record of 5 takes 4 + 6 + 4 = 14 bytes, and loading must read in the same order.
    void Serialize(CArchive& ar) override {
        CElement::Serialize(ar);
        if (ar.IsStoring())
            CUtility::ArStoreInt(ar, m_nValue);
        else
            m_nValue = CUtility::ArLoadInt(ar);
    }
    bool LoadFromXML(CXMLNodeAbstract* element) override {
        // CElement loads only when localized, so the plain form goes round it and checks the class
        // here. This check also refuses a null element.
        if (_GetLocalizeEnable()) {
            if (!CElement::LoadFromXML(element)) return false;
        } else if (!element || !element->ContainsAttribute(_T("Class"), _GetClassName())) {
            return false;
        }
        // Nothing of this class is assigned before the checks have passed, so a refused element
        // leaves the number as it was.
        m_nValue = element->GetAttributeInteger(_T("Value"), 0);
        return true;
    }
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract* parent) override {
        CXMLNodeAbstract* element = CElement::SaveToXML(parent);
        // The base returns null when it has no parent to write into; that null is passed on to the
        // caller.
        if (element) element->AddAttributeInteger(_T("Value"), m_nValue);
        return element;
    }
    // Localizing gives the object a name that is stored and switches it to the localized XML form;
    // _SetObjectName alone does neither.
    void Localize(LPCTSTR name) { _Localize(name); }

    int m_nValue = 0;
    static int s_nDestroyed;
};
IMPLEMENT_DYNCREATE(CRecord, CElement)
int CRecord::s_nDestroyed = 0;

class CRecordList : public CContainer {
public:
    CRecordList() { _SetClassName(_T("RecordList")); }
    // The cast is not checked at run time. It relies on AddRecord and CreateCustomObject putting
    // nothing but records into the list.
    CRecord* Record(int i) const { return static_cast<CRecord*>(GetCustomObject(i)); }
    // Add hands the record over to the list, whose DeleteAt destroys it, so callers only borrow
    // the returned pointer.
    CRecord* AddRecord(LPCTSTR name, int value) {
        auto* record = new CRecord();
        record->_SetObjectName(name);
        record->m_nValue = value;
        Add(record);
        return record;
    }
    void Localize(LPCTSTR name) { _Localize(name); }
    using CContainer::Permute;

protected:
    // Loading gets its empty children from here, for the archive as well as for XML. The class
    // made here therefore decides which child elements are accepted.
    CCustomObject* CreateCustomObject() override { return new CRecord(); }
};

// The base object as it is, without anything derived classes add.
class CPlain : public CCustomObject {
public:
    bool LoadFromXML(CXMLNodeAbstract*) override { return false; }
    CXMLNodeAbstract* SaveToXML(CXMLNodeAbstract*) override { return nullptr; }
    // The class name is all that the base object stores, so with this flag off its archive form is
    // empty.
    void ClearStoreClassName() { m_bStoreClassName = false; }
};

namespace {

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}
// Builds the bytes in little-endian order whatever the host uses: 5 becomes 05 00 00 00.
Bytes Int(uint32_t v) { return {BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}; }
// A text is stored as a four-byte length and its characters, without a terminating zero: Record
// takes 4 + 6 bytes.
Bytes Text(const char* s) {
    Bytes b = Int(static_cast<uint32_t>(strlen(s)));
    b.insert(b.end(), s, s + strlen(s));
    return b;
}

// What Serialize stores.
Bytes Stored(CObject& object) {
    return StoredBytes([&](CArchive& ar) { object.Serialize(ar); });
}

// Loads bytes into the object; false when the archive refused them.
bool Load(CCustomObject& object, const Bytes& bytes) {
    try {
        object.LoadFromBinary(bytes.data(), static_cast<UINT>(bytes.size()));
        return true;
    } catch (CException* e) {
        // MFC throws exceptions as pointers, and the one who catches them must call Delete or leak
        // them.
        e->Delete();
        return false;
    }
}

// The machine root holds drive C as its folder c, so /c/list.xml is the host's view of
// c:\list.xml. A missing file gives an empty text.
std::string FileBytes(const char* relative) {
    std::ifstream in(plat::RootPath() + relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

const CString kDeclaration = _T("<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\r\n");

// The two records 5 and 7, as every test below starts.
const Bytes kListForm =
    Concat({Text("RecordList"), Int(2), Text("Record"), Int(5), Text("Record"), Int(7)});

class ObjectModel : public ::testing::Test {
protected:
    void SetUp() override {
        // The kernel is a setting of the whole program, and some tests leave it changed, so each
        // test has to set it again.
        CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_OWN);
        // The names b and a are not localized. They take part in sorting and lookup but do not
        // reach the stored forms.
        list.AddRecord(_T("b"), 5);
        list.AddRecord(_T("a"), 7);
    }
    CRecordList list;
};

TEST_F(ObjectModel, ArchiveFormsAsGoldenBytes) {
    CPlain plain;
    EXPECT_EQ(plain.ToString(), CString(_T("CustomObject.Default")));
    // The name Default, which ToString shows, is absent from the bytes because the object is not
    // localized.
    EXPECT_EQ(Stored(plain), Text("CustomObject"));
    plain.ClearStoreClassName();
    EXPECT_EQ(Stored(plain), Bytes());

    CRecord record;
    record.m_nValue = 5;
    EXPECT_EQ(Stored(record), Concat({Text("Record"), Int(5)}));
    // Once localized, the name stands between the class name and the number.
    record.Localize(_T("A1"));
    EXPECT_EQ(Stored(record), Concat({Text("Record"), Text("A1"), Int(5)}));
    // A wide name reaches the archive in the ANSI code page (1252: the euro is 0x80).
#ifdef UNICODE
    record.Localize(u"\u20AC");
#else
    record.Localize("\x80");
#endif
    EXPECT_EQ(Stored(record), Concat({Text("Record"), Text("\x80"), Int(5)}));

    EXPECT_EQ(Stored(list), kListForm);
    CRecordList empty;
    EXPECT_EQ(Stored(empty), Concat({Text("RecordList"), Int(0)}));
}

TEST_F(ObjectModel, ArchiveLoadsBackAndCountsItsBytes) {
    CRecordList loaded;
    ASSERT_TRUE(Load(loaded, kListForm));
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.Record(1)->m_nValue, 7);
    // The comparison goes by what is stored, so the lost names b and a do not make the lists
    // differ.
    EXPECT_TRUE(loaded.IsEqual(&list));

    // A load normally replaces the children. With adding on, the same two records join the two
    // already there.
    loaded.SetLoadAdding(true);
    ASSERT_TRUE(Load(loaded, kListForm));
    EXPECT_EQ(loaded.GetCount(), 4);

    CEvaluatorFile counter;
    {
        CArchive ar(&counter, CArchive::store);
        list.Serialize(ar);
        // The archive buffers its output and would otherwise flush only at the end of the scope,
        // too late for the size check: 18 bytes of head and twice 14 make 46.
        ar.Flush();
        EXPECT_EQ(counter.GetBufferSize(), kListForm.size());
    }

    Bytes buffer(kListForm.size());
    list.SaveToBinary(buffer.data(), static_cast<UINT>(buffer.size()));
    EXPECT_EQ(buffer, kListForm);
    // One byte too few has to raise an exception; writing on would run past the end of the buffer.
    Bytes small(kListForm.size() - 1);
    EXPECT_THROW(
        {
            try {
                list.SaveToBinary(small.data(), static_cast<UINT>(small.size()));
            } catch (CException* e) {
                e->Delete();
                // EXPECT_THROW would drop the pointer MFC throws, so the exception is deleted
                // first and an int is thrown in its place.
                throw 1;
            }
        },
        int);
}

TEST_F(ObjectModel, TruncatedAndOversizedArchivesAreRefused) {
    // Tries each prefix from 1 to 45 bytes, so a cut falls inside each length, text and number of
    // the form.
    for (size_t cut = 1; cut < kListForm.size(); ++cut) {
        CRecordList loaded;
        const Bytes part(kListForm.begin(), kListForm.begin() + cut);
        EXPECT_FALSE(Load(loaded, part)) << cut;
        // Children made before the bytes ran out may remain in the list after a failed load.
        EXPECT_LE(loaded.GetCount(), 2);
    }
    // After the count 28 bytes remain, so 29 children cannot fit and the load stops before making
    // one. A count of 3 passes that test and fails only after the two real records. 0xFFFFFFFF is
    // -1 as an int and loads as an empty list.
    const struct {
        uint32_t count;
        bool loads;
        int children;  // made before the end of the bytes stopped the load
    } counts[] = {{0x7FFFFFFF, false, 0}, {29, false, 0}, {3, false, 2}, {0xFFFFFFFF, true, 0}};
    for (const auto& c : counts) {
        Bytes form = kListForm;
        const Bytes count = Int(c.count);
        // The count starts at byte 14, behind the four-byte length and the ten letters of
        // RecordList.
        std::copy(count.begin(), count.end(), form.begin() + 14);
        CRecordList loaded;
        EXPECT_EQ(Load(loaded, form), c.loads) << c.count;
        EXPECT_EQ(loaded.GetCount(), c.children) << c.count;
    }
}

TEST_F(ObjectModel, UnlocalizedXMLForm) {
    const CString body =
        _T("<RecordList Class='RecordList' Count='2'>\r\n")
        _T("  <Record Class='Record' Value='5' Id='0'>\r\n  </Record>\r\n")
        _T("  <Record Class='Record' Value='7' Id='1'>\r\n  </Record>\r\n")
        _T("</RecordList>");
    EXPECT_EQ(list.ToXMLString(), kDeclaration + body);

    CRecordList loaded;
    loaded.LoadFromXMLString(body);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.Record(0)->m_nValue, 5);
    // Unlocalized names are in neither form, so the archive forms agree.
    EXPECT_TRUE(loaded.IsEqual(&list));
    // The loaded record keeps the name it was created with, since the plain form uses the class
    // name as its tag.
    EXPECT_EQ(loaded.Record(1)->_GetObjectName(), CString(_T("Default")));

    CRecordList empty;
    EXPECT_EQ(empty.ToXMLString(),
              kDeclaration + _T("<RecordList Class='RecordList' Count='0'>\r\n</RecordList>"));
    CXMLDocument doc;
    // A list accepts its class name in another case, whereas a plain record does not, as the test
    // of skipped children shows.
    doc.LoadFromString(_T("<RecordList Class='recordlist' Count='0'></RecordList>"));
    // The two records loaded above must be gone afterwards, even though the new list brings none.
    EXPECT_TRUE(loaded.LoadFromXML(doc.Root()));
    EXPECT_EQ(loaded.GetCount(), 0);
}

TEST_F(ObjectModel, LocalizedXMLForm) {
    list.Localize(_T("Prices"));
    list.Record(0)->Localize(_T("A"));
    list.Record(1)->Localize(_T("B"));
    // In this form the object names become the tags, and the attributes Count and Id are left out.
    const CString body =
        _T("<Prices Class='RecordList'>\r\n")
        _T("  <A Class='Record' Value='5'>\r\n  </A>\r\n")
        _T("  <B Class='Record' Value='7'>\r\n  </B>\r\n")
        _T("</Prices>");
    EXPECT_EQ(list.ToXMLString(), kDeclaration + body);

    CRecordList loaded;
    // The name Other only switches the list to localized reading; the root tag Prices does not
    // have to match it.
    loaded.Localize(_T("Other"));
    loaded.LoadFromXMLString(body);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.Record(1)->_GetObjectName(), CString(_T("B")));
    EXPECT_EQ(loaded.Record(1)->m_nValue, 7);
}

TEST_F(ObjectModel, LoadingSkipsChildrenThatDoNotMatch) {
    CXMLDocument doc;
    doc.LoadFromString(
        _T("<L Class='RecordList' Count='4'><Record Class='Other' Value='1'/>")
        _T("<Record>2</Record><Record Class='record' Value='3'/>")
        _T("<Record Class='Record' Value='4'/></L>"));
    // Of the four children the first has another class, the second has none and the third differs
    // in case. Only the record with 4 is left, and the skipped ones leave no gap in the list.
    CRecordList loaded;
    EXPECT_TRUE(loaded.LoadFromXML(doc.Root()));
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.Record(0)->m_nValue, 4);

    // Another class: false, and the list is emptied first.
    doc.LoadFromString(_T("<L Class='Other' Count='1'><Record Class='Record' Value='4'/></L>"));
    EXPECT_FALSE(loaded.LoadFromXML(doc.Root()));
    EXPECT_EQ(loaded.GetCount(), 0);
    // A "Count" beyond the children reads the children there are.
    doc.LoadFromString(
        _T("<L Class='RecordList' Count='99999999'><Record Class='Record' Value='4'/></L>"));
    EXPECT_TRUE(loaded.LoadFromXML(doc.Root()));
    EXPECT_EQ(loaded.GetCount(), 1);
}

TEST_F(ObjectModel, LoadAddingDoublesTheChildrenOfAFile) {
    list.SaveToXMLFile(_T("c:\\list.xml"));
    const std::string bytes = FileBytes("/c/list.xml");
    EXPECT_EQ(bytes.substr(0, 5), "<?xml");
    // The file ends with the terminating zero of the text, which a reader of the raw bytes has to
    // expect.
    EXPECT_EQ(bytes.back(), '\0');

    CRecordList loaded;
    EXPECT_TRUE(loaded.LoadFromXMLFile(_T("c:\\list.xml")));
    EXPECT_TRUE(loaded.LoadFromXMLFile(_T("c:\\list.xml")));
    // Adding is off at first, so the second load replaced the records of the first.
    EXPECT_EQ(loaded.GetCount(), 2);
    loaded.SetLoadAdding(true);
    EXPECT_TRUE(loaded.LoadFromXMLFile(_T("c:\\list.xml")));
    EXPECT_EQ(loaded.GetCount(), 4);
    EXPECT_FALSE(loaded.LoadFromXMLFile(_T("c:\\missing.xml")));
    EXPECT_FALSE(loaded.LoadFromXMLFile(nullptr));
    // A load that finds no file leaves the existing children in place.
    EXPECT_EQ(loaded.GetCount(), 4);
}

// Kernel 1 writes no white space of its own, so what it saves it reads back whole,
// as file and as text.
TEST_F(ObjectModel, SavesAndLoadsThroughKernel1) {
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);
    list.SaveToXMLFile(_T("c:\\k1list.xml"));
    CRecordList loaded;
    EXPECT_TRUE(loaded.LoadFromXMLFile(_T("c:\\k1list.xml")));
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(loaded.Record(1)->m_nValue, 7);
    EXPECT_TRUE(loaded.IsEqual(&list));
    EXPECT_FALSE(loaded.LoadFromXMLFile(_T("c:\\missing.xml")));

    CRecordList fromText;
    fromText.LoadFromXMLString(list.ToXMLString());
    EXPECT_EQ(fromText.GetCount(), 2);
}

// The object model's XML forms go through whichever kernel makes the documents:
// each kernel reads back what it wrote and what the others wrote, localized or not.
// Kernel 1 keeps the white space that kernels 0 and 2 indent their plain lists
// with, and so reads only the first record of those.
TEST_F(ObjectModel, SavesAndLoadsThroughEachKernel) {
    using Kernel = CXMLDocumentAbstract::XMLKernel;
    const Kernel kernels[] = {CXMLDocumentAbstract::XML_KERNEL_OWN,
                              CXMLDocumentAbstract::XML_KERNEL_MSXML,
                              CXMLDocumentAbstract::XML_KERNEL_BASE};
    for (bool localized : {false, true}) {
        // Localizing changes the list and its records, so each pass builds its own source and
        // leaves the fixture's list alone.
        CRecordList source;
        source.AddRecord(_T("b"), 5);
        source.AddRecord(_T("a"), 7);
        if (localized) {
            source.Localize(_T("Prices"));
            source.Record(0)->Localize(_T("A"));
            source.Record(1)->Localize(_T("B"));
        }
        for (Kernel writer : kernels) {
            CXMLDocumentAbstract::SetXMLKernel(writer);
            source.SaveToXMLFile(_T("c:\\kernels.xml"));
            // The text has to be made before the inner loop, which changes the kernel that
            // ToXMLString would use.
            const CString text = source.ToXMLString();
            for (Kernel reader : kernels) {
                SCOPED_TRACE(testing::Message() << "written by " << int(writer) << ", read by "
                                                << int(reader) << (localized ? ", localized" : ""));
                CXMLDocumentAbstract::SetXMLKernel(reader);
                for (bool fromFile : {true, false}) {
                    CRecordList loaded;
                    // The reading list must be in the same mode as the writer, or it would look
                    // for the other form.
                    if (localized) loaded.Localize(_T("Other"));
                    if (fromFile)
                        EXPECT_TRUE(loaded.LoadFromXMLFile(_T("c:\\kernels.xml")));
                    else
                        loaded.LoadFromXMLString(text);
                    const bool firstOnly = reader == CXMLDocumentAbstract::XML_KERNEL_MSXML &&
                                           writer != reader && !localized;
                    ASSERT_EQ(loaded.GetCount(), firstOnly ? 1 : 2);
                    EXPECT_EQ(loaded.Record(0)->m_nValue, 5);
                    // The second record does not exist in this case, so the checks below would
                    // read past the end of the list.
                    if (firstOnly) continue;
                    EXPECT_EQ(loaded.Record(1)->m_nValue, 7);
                    EXPECT_EQ(loaded.Record(1)->_GetObjectName(),
                              CString(localized ? _T("B") : _T("Default")));
                }
            }
        }
    }
}

TEST_F(ObjectModel, ArchiveFiles) {
    EXPECT_TRUE(list.SaveToFile(_T("c:\\list.bin")));
    const std::string bytes = FileBytes("/c/list.bin");
    // The file holds exactly what Serialize stores, with no header or trailer of its own.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.end()), kListForm);
    CRecordList loaded;
    EXPECT_TRUE(loaded.LoadFromFile(_T("c:\\list.bin")));
    EXPECT_TRUE(loaded.IsEqual(&list));
    EXPECT_FALSE(loaded.LoadFromFile(_T("c:\\missing.bin")));
    // Saving does not create missing folders; it reports the failure through its result.
    EXPECT_FALSE(list.SaveToFile(_T("c:\\no such folder\\list.bin")));
    EXPECT_EQ(loaded.GetCount(), 2);
}

// An array file of two members, each given whole: its directory (class name,
// count, then per member name, size, offset, version, reserved, target, encrypted
// and packed), then the members' bytes.
Bytes ArrayFile(const std::vector<std::pair<const char*, Bytes>>& members) {
    // The head is the class name of 18 letters with its length, and the member count. Each member
    // adds its name with a length and seven numbers. For list.bin and list.xml that gives 26 + 40
    // + 40 = 106.
    size_t directory = 4 + 18 + 4;
    for (const auto& m : members) directory += 4 + strlen(m.first) + 7 * 4;
    Bytes bytes = Concat({Text("ArrayFileContainer"), Int(uint32_t(members.size()))});
    // Offsets count from the start of the file, so the first member lies right behind the
    // directory: at 106 in that example, and a second one after 46 bytes at 152.
    size_t offset = directory;
    for (const auto& m : members) {
        bytes = Concat({bytes, Text(m.first), Int(uint32_t(m.second.size())), Int(uint32_t(offset)),
                        Int(16777216), Int(0), Int(0), Int(0), Int(0)});
        offset += m.second.size();
    }
    // The members must follow in the order of the directory, without gaps, because the offsets
    // were added up that way.
    for (const auto& m : members) bytes = Concat({bytes, m.second});
    return bytes;
}

TEST_F(ObjectModel, LoadsFromArrayFileMembers) {
    const std::string xml =
        "<RecordList Class='RecordList' Count='1'><Record Class='Record' "
        "Value='9'/></RecordList>";
    const Bytes file =
        ArrayFile({{"list.bin", kListForm}, {"list.xml", Bytes(xml.begin(), xml.end())}});
    // A file stream does not create folders, and this test may be the first to need drive C.
    ASSERT_TRUE(plat::MakeOwnerFolder(plat::RootPath() + "/c"));
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // it is loaded.
    std::ofstream(plat::RootPath() + "/c/lists.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));

    CRecordList loaded;
    // CreateFileName joins the array file and the member into one name, and the argument true
    // makes the load look inside the array file.
    EXPECT_TRUE(loaded.LoadFromFile(
        CDatUtility::CreateFileName(_T("c:\\lists.dat"), _T("list.bin")), true));
    EXPECT_TRUE(loaded.IsEqual(&list));
    EXPECT_TRUE(loaded.LoadFromXMLFile(
        CDatUtility::CreateFileName(_T("c:\\lists.dat"), _T("list.xml")), true));
    ASSERT_EQ(loaded.GetCount(), 1);
    EXPECT_EQ(loaded.Record(0)->m_nValue, 9);
    EXPECT_FALSE(
        loaded.LoadFromFile(CDatUtility::CreateFileName(_T("c:\\lists.dat"), _T("none")), true));
    EXPECT_FALSE(loaded.LoadFromXMLFile(
        CDatUtility::CreateFileName(_T("c:\\none.dat"), _T("list.xml")), true));
    // Neither a missing member nor a missing array file disturbs the record loaded before.
    EXPECT_EQ(loaded.GetCount(), 1);
}

TEST_F(ObjectModel, DamagedArchiveFilesFailTheirLoad) {
    // A cut form and a member cut short: a failed load, not an exception.
    const Bytes cut(kListForm.begin(), kListForm.end() - 3);
    ASSERT_TRUE(plat::MakeOwnerFolder(plat::RootPath() + "/c"));
    std::ofstream(plat::RootPath() + "/c/cut.bin", std::ios::binary)
        .write(reinterpret_cast<const char*>(cut.data()), std::streamsize(cut.size()));
    // Makes sure that the failure below comes from the content and not from a file that is not
    // there.
    ASSERT_TRUE(CUtility::FileExists(_T("c:\\cut.bin")));
    CRecordList loaded;
    // The file functions turn the archive's exception into false, whereas LoadFromBinary lets it
    // through.
    EXPECT_FALSE(loaded.LoadFromFile(_T("c:\\cut.bin")));
    // The directory gives the true size of the shortened member, 43 bytes, so the damage lies only
    // in the form inside it.
    const Bytes file = ArrayFile({{"cut.bin", cut}});
    std::ofstream(plat::RootPath() + "/c/cut.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    EXPECT_FALSE(
        loaded.LoadFromFile(CDatUtility::CreateFileName(_T("c:\\cut.dat"), _T("cut.bin")), true));
    // Opening the stream is enough to create a file of zero bytes.
    std::ofstream(plat::RootPath() + "/c/empty.bin", std::ios::binary);
    EXPECT_FALSE(loaded.LoadFromFile(_T("c:\\empty.bin")));
}

TEST_F(ObjectModel, ElementsLoadOnlyWhenLocalized) {
    CXMLDocument doc;
    doc.LoadFromString(_T("<Name Class='element'/>"));
    CElement element;
    // The same document loads once localizing is enabled, so this refusal is due to the mode and
    // not to the lower-case class name.
    EXPECT_FALSE(element.LoadFromXML(doc.Root()));
    EXPECT_FALSE(element.LoadFromXML(nullptr));
    element.EnableLocalize();
    EXPECT_TRUE(element.LoadFromXML(doc.Root()));
    EXPECT_EQ(element._GetObjectName(), CString(_T("Name")));
    EXPECT_EQ(element.SaveToXML(nullptr), nullptr);
}

TEST_F(ObjectModel, SortDeleteAndLookUp) {
    list.AddRecord(_T("c"), 9);
    // Sorting goes by object name in descending order: b, a, c becomes c, b, a. An empty list
    // gives false.
    EXPECT_TRUE(list.Sort());
    const LPCTSTR order[] = {_T("c"), _T("b"), _T("a")};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.Record(i)->_GetObjectName(), CString(order[i]));
    CRecordList empty;
    EXPECT_FALSE(empty.Sort());
    EXPECT_FALSE(list.Permute(0, 3));

    list.AddRecord(_T("ABC"), 1);
    // The two lookups differ: fetching by name respects case, while the test for existence ignores
    // it.
    EXPECT_EQ(list.GetCustomObject(_T("abc")), nullptr);
    EXPECT_TRUE(list._ObjectExists(_T("abc")));
    // A record added after sorting goes to the end, at index 3, and is not sorted in.
    EXPECT_EQ(list.GetElement(_T("ABC")), list.Record(3));

    list.AddRecord(_T("e"), 2);
    const int destroyed = CRecord::s_nDestroyed;
    // The arguments are a start and a number of children: c, b, a, ABC, e loses b and a, which
    // leaves c, ABC, e.
    list.DeleteAt(1, 2);
    EXPECT_EQ(CRecord::s_nDestroyed - destroyed, 2);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.Record(1)->_GetObjectName(), CString(_T("ABC")));
    // The pointer must be fetched before the removal. RemoveAt only unlinks the record, so the
    // test then owns it and has to delete it.
    CRecord* taken = list.Record(0);
    list.RemoveAt(0, 1);
    EXPECT_EQ(CRecord::s_nDestroyed - destroyed, 2);
    delete taken;
}

TEST_F(ObjectModel, SortsManyChildrenDescending) {
    CRecordList many;
    for (int i = 0; i < 2000; ++i) {
        CString name;
        // 7919 and 2000 share no factor, so the names run through 0 to 1999 once each, in
        // scattered order. Five padded digits make the order of the texts that of the numbers.
        name.Format(_T("%05d"), (i * 7919) % 2000);
        many.AddRecord(name, i);
    }
    EXPECT_TRUE(many.Sort());
    for (int i = 1; i < many.GetCount(); ++i)
        ASSERT_GE(many.Record(i - 1)->Compare(many.Record(i)), 0) << i;
}

TEST_F(ObjectModel, DeepCopyAndEquality) {
    CRecordList copy;
    copy.DeepCopy(&list);
    EXPECT_TRUE(copy.IsEqual(&list));
    // If the lists shared their records, this change would show in both and they would still be
    // equal.
    copy.Record(0)->m_nValue = 6;
    EXPECT_FALSE(copy.IsEqual(&list));

    CRecord record;
    record.Localize(_T("n"));
    record.m_nValue = 3;
    CRecord same(record);
    EXPECT_EQ(same._GetObjectName(), CString(_T("n")));
    EXPECT_TRUE(same.IsEqual(&record));

    CElement element;
    element._SetObjectName(_T("not stored"));
    CElement copied(element);
    EXPECT_EQ(copied._GetClassName(), CString(_T("Element")));
    // A name that was set without localizing does not reach the copy, which ends up with an empty
    // name and not with Default.
    EXPECT_EQ(copied._GetObjectName(), CString(_T("")));

    // Containers cannot be copied by construction; DeepCopy is the way to duplicate their
    // children.
    static_assert(!std::is_copy_constructible_v<CContainer>);
    static_assert(!std::is_copy_constructible_v<CRecordList>);
}

TEST_F(ObjectModel, LanguageNamesAndCodes) {
    EXPECT_EQ(CCustomObject::GetLocalizeCode(_T("english")), 5);
    // An unknown language gives code 24 and not an error, just as codes outside the range give the
    // name Default.
    EXPECT_EQ(CCustomObject::GetLocalizeCode(_T("Klingon")), 24);
    EXPECT_EQ(CCustomObject::GetLocalizeName(static_cast<TLocalizeLanguage>(-1)),
              CString(_T("Default")));
    EXPECT_EQ(CCustomObject::GetLocalizeName(static_cast<TLocalizeLanguage>(25)),
              CString(_T("Default")));
    EXPECT_EQ(CCustomObject::GetLocalizeName(static_cast<TLocalizeLanguage>(8)),
              CString(_T("German")));
}

TEST_F(ObjectModel, CreatesObjectsByClassName) {
    // The caller owns the created object, hence the smart pointer. Names that differ in case or
    // are unknown give null.
    std::unique_ptr<CObject> record(CRuntimeClassEx::CreateObject(_T("CRecord")));
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->IsKindOf(RUNTIME_CLASS(CElement)));
    EXPECT_EQ(CRuntimeClassEx::CreateObject(_T("crecord")), nullptr);
    EXPECT_EQ(CRuntimeClassEx::CreateObject(_T("CCustomObject")), nullptr);
    EXPECT_EQ(CRuntimeClassEx::CreateObject(_T("CNothing")), nullptr);
    EXPECT_EQ(CRuntimeClassEx::FindRuntimeClass(nullptr), nullptr);
}

// The library's own classes are the library's: the program reaches them by name
// only once the library is one of its extension libraries.
TEST_F(ObjectModel, FindsClassesOfTheCurrentStateThenOfItsExtensionLibraries) {
#ifdef UNICODE
    HMODULE library = GetModuleHandleA("BasewerkU.dll");
#else
    HMODULE library = GetModuleHandleA("Basewerk.dll");
#endif
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(CRuntimeClassEx::FindRuntimeClass(_T("CContainer")), nullptr);

    // The constructor enters the object in MFC's list of extension libraries, where the search by
    // name then finds the library's classes.
    auto* extension = new CDynLinkLibrary(library, library);
    EXPECT_EQ(CRuntimeClassEx::FindRuntimeClass(_T("CContainer")), RUNTIME_CLASS(CContainer));
    std::unique_ptr<CObject> element(CRuntimeClassEx::CreateObject(_T("CElement")));
    ASSERT_TRUE(element);
    EXPECT_EQ(static_cast<CElement*>(element.get())->_GetClassName(), CString(_T("Element")));
    // The program's own class still comes first.
    EXPECT_EQ(CRuntimeClassEx::FindRuntimeClass(_T("CRecord")), RUNTIME_CLASS(CRecord));
    // Deleting the object takes the library out of the list again; otherwise its classes would
    // stay visible to later tests.
    delete extension;
    EXPECT_EQ(CRuntimeClassEx::FindRuntimeClass(_T("CElement")), nullptr);
}

}  // namespace
