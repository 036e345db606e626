/*
 * Gives persistent objects one set of save, load, copy and compare operations around hooks that
 * derived classes supply or extend. The archive paths open a CArchive over a memory, disk or array
 * file and pass it to Serialize; the XML paths make a temporary document and pass one of its nodes
 * to LoadFromXML or SaveToXML. The flags m_bStoreClassName and m_bLocalize decide which names the
 * archive form holds, so writer and reader must have them set alike beforehand.
 */
#include "CustomObject.h"

#include <memory>
#include <vector>

#include "ArrayFile.h"
#include "DatUtility.h"
#include "Dictionary.h"

IMPLEMENT_DYNAMIC(CCustomObject, CObject)

namespace {

// The memory file of the archive round trips: grows in steps of 1024 bytes.
constexpr UINT kGrowBytes = 1024;
constexpr int kArchiveBuffer = 4096;

// The object's archive form.
std::vector<BYTE> StoredForm(CObject* object) {
    CMemFile file(kGrowBytes);
    {
        CArchive ar(&file, CArchive::store, kArchiveBuffer);
        object->Serialize(ar);
        // Closing empties the archive's buffer into the file; a length taken earlier could miss
        // bytes.
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// A document of the current kernel, deleted with the scope.
struct Document {
    // Keep node declared before doc: members are initialised in that order, and a null set after
    // CreateDoc would wipe out the pointer it filled in.
    CXMLNodeAbstract* node = nullptr;
    std::unique_ptr<CXMLDocumentAbstract> doc{CXMLDocumentAbstract::CreateDoc(&node)};
};

}  // namespace

CCustomObject::CCustomObject() : m_ObjectName(_T("Default")), m_ClassName(_T("CustomObject")) {}

// The flags come first because both archive passes use them to choose the fields. During
// construction the Serialize call on the new object resolves to the base version, so whatever a
// derived source appended to its form stays unread.
CCustomObject::CCustomObject(const CCustomObject& source)
    : CObject(),
      m_bStoreClassName(source.m_bStoreClassName),
      m_bLocalize(source.m_bLocalize),
      m_bPackedXMLFormat(source.m_bPackedXMLFormat) {
    DeepCopy(const_cast<CCustomObject*>(&source));
}

CCustomObject::~CCustomObject() = default;

// A field whose flag is off keeps its value on loading: with only the class name stored,
// m_ObjectName stays as it was.
void CCustomObject::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        if (m_bStoreClassName) CUtility::ArStoreString(ar, m_ClassName);
        if (m_bLocalize) CUtility::ArStoreString(ar, m_ObjectName);
    } else {
        if (m_bStoreClassName) m_ClassName = CUtility::ArLoadString(ar);
        if (m_bLocalize) m_ObjectName = CUtility::ArLoadString(ar);
    }
}

int CCustomObject::InventoryFiles(CDictionary*, LPCTSTR) { return 0; }

CString CCustomObject::ToString() {
    CString text;
    text.Format(_T("%s.%s"), m_ClassName, m_ObjectName);
    return text;
}

int CCustomObject::Compare(CCustomObject* other) {
    if (!other) return 1;
    return m_ObjectName.Compare(other->m_ObjectName);
}

// Two nulls are equal, one null is not. Otherwise the archive bytes decide, so what Serialize
// leaves out does not count, such as the object name while m_bLocalize is off.
bool CCustomObject::_Compare(CObject* a, CObject* b) {
    if (!a || !b) return a == b;
    return StoredForm(a) == StoredForm(b);
}

// The flags are not copied here, so both objects must already agree on them. If from stores only
// its class name while to expects only an object name, to takes the class name as its object name.
// A null on either side leaves to unchanged.
void CCustomObject::_DeepCopy(CObject* from, CObject* to) {
    if (!from || !to) return;
    CMemFile file(kGrowBytes);
    {
        CArchive ar(&file, CArchive::store, kArchiveBuffer);
        from->Serialize(ar);
        ar.Close();
    }
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, kArchiveBuffer);
    to->Serialize(ar);
    ar.Close();
}

void CCustomObject::DeepCopy(CCustomObject* source) { _DeepCopy(source, this); }

bool CCustomObject::IsEqual(CCustomObject* other) { return _Compare(other, this); }

// The growth of 0 matters: MFC then takes the whole buffer as the file's length, while any other
// growth would start it at length 0 with nothing to read. Exceptions from Serialize reach the
// caller.
void CCustomObject::LoadFromBinary(const BYTE* bytes, UINT size) {
    if (!bytes || size == 0) return;
    // The file only reads the caller's bytes.
    CMemFile file(const_cast<BYTE*>(bytes), size, 0);
    CArchive ar(&file, CArchive::load, kArchiveBuffer);
    Serialize(ar);
    ar.Close();
}

void CCustomObject::SaveToBinary(BYTE* buffer, UINT size) {
    if (!buffer || size == 0) return;
    CMemFile file(buffer, size, 0);
    CArchive ar(&file, CArchive::store, kArchiveBuffer);
    Serialize(ar);
    ar.Close();
}

void CCustomObject::SaveToXMLBinary(BYTE*, UINT) {}

bool CCustomObject::LoadFromFile(LPCTSTR path, bool fromArchive) {
    if (!path) return false;
    // A damaged or truncated file is a failed load, not an exception for the
    // caller; only running out of memory goes on.
    try {
        if (!fromArchive) {
            if (!CUtility::FileExists(path)) return false;
            CFile file;
            if (!file.Open(path, CFile::modeRead | CFile::shareDenyNone)) return false;
            CArchive ar(&file, CArchive::load, kArchiveBuffer);
            Serialize(ar);
            ar.Close();
            file.Close();
            return true;
        }
        CString arrayFile;
        CString member;
        if (!CDatUtility::Split(path, arrayFile, member) || !CUtility::FileExists(arrayFile))
            return false;
        CDatFile file;
        if (!file.Open(arrayFile, CFile::modeRead | CFile::shareDenyNone)) return false;
        if (!file.Select(member)) return false;
        CArchive ar(&file, CArchive::load, kArchiveBuffer);
        Serialize(ar);
        ar.Close();
        file.Close();
        return true;
    } catch (CMemoryException*) {
        // This handler must stand before the one for CException, the base of CMemoryException, or
        // memory exhaustion would come back as false.
        throw;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

// An existing file is emptied on opening. False means a null path or a failed open; a write error
// reaches the caller as an exception.
bool CCustomObject::SaveToFile(LPCTSTR path) {
    if (!path) return false;
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive))
        return false;
    CArchive ar(&file, CArchive::store, kArchiveBuffer);
    Serialize(ar);
    ar.Flush();
    ar.Close();
    file.Close();
    return true;
}

bool CCustomObject::LoadFromXMLFile(LPCTSTR path, bool fromArchive) {
    if (!path) return false;
    const bool exists = fromArchive ? CDatUtility::FileExists(path) : CUtility::FileExists(path);
    if (!exists) return false;
    Document d;
    if (!d.doc) return false;
    d.doc->LoadFromFile(path, fromArchive);
    CXMLNodeAbstract* root = d.doc->Root();
    if (!root) return false;
    const bool loaded = LoadFromXML(root);
    root->Release();
    return loaded;
}

void CCustomObject::LoadFromXMLString(LPCTSTR text) {
    Document d;
    if (!d.doc) return;
    d.doc->LoadFromString(text);
    CXMLNodeAbstract* root = d.doc->Root();
    if (!root) return;
    LoadFromXML(root);
    root->Release();
}

void CCustomObject::LoadFromXMLBinary(const BYTE* bytes, UINT size) {
    if (!bytes || size == 0) return;
    Document d;
    if (!d.doc) return;
    d.doc->LoadFromBinary(bytes, size);
    CXMLNodeAbstract* root = d.doc->Root();
    if (!root) return;
    LoadFromXML(root);
    root->Release();
}

void CCustomObject::SaveToXMLFile(LPCTSTR path, LPCTSTR) {
    if (!path) return;
    Document d;
    if (!d.doc) return;
    // An object may write straight into the node it is given and answer that node:
    // there is then nothing to append (a node appended to itself would never end).
    CXMLNodeAbstract* element = SaveToXML(d.node);
    if (element == d.node) element = nullptr;
    if (element) d.node->AddNode(element);
    d.doc->SaveToFile(path);
    // The reference from SaveToXML is given back only after the file is written. If the object
    // answered d.node, element is null by now and the document's node is left alone.
    if (element) element->Release();
}

CString CCustomObject::ToXMLString(bool) {
    Document d;
    if (!d.doc) return CString();
    CXMLNodeAbstract* element = SaveToXML(d.node);
    if (element && element != d.node) {
        d.node->AddNode(element);
        // Released before the text is read, so this order relies on the document keeping the
        // appended node alive itself.
        element->Release();
    }
    return d.node->XMLString();
}

CXMLDocumentAbstract* CCustomObject::CreateDoc(CXMLNodeAbstract** documentNode) {
    return CXMLDocumentAbstract::CreateDoc(documentNode);
}

void CCustomObject::_SetXMLKernel(CXMLDocumentAbstract::XMLKernel kernel) {
    CXMLDocumentAbstract::SetXMLKernel(kernel);
}

// Turning the flag on also adds the object name to the archive form.
void CCustomObject::_Localize(LPCTSTR name) {
    _SetObjectName(name);
    m_bLocalize = true;
}

CString CCustomObject::GetLocalizeName(TLocalizeLanguage language) {
    return CUtility::GetLocalizeName(language);
}

TLocalizeLanguage CCustomObject::GetLocalizeCode(LPCTSTR name) {
    return CUtility::GetLocalizeCode(name);
}

// The marker is looked up on each call, so tracing can be switched while the program runs. Without
// an argument the format is plain text, and percent signs in it stay as they are.
void CCustomObject::DebugTrace(LPCTSTR format, LPCTSTR argument) {
    if (!CUtility::FileExists(_T("C:\\DEBUG"))) return;
    CString line;
    if (argument)
        line.Format(format ? format : _T(""), argument);
    else
        line = format ? format : _T("");
    const CString decorated = CUtility::Trace(line, true, true);
    CStdioFile file;
    if (!file.Open(_T("c:\\utility.txt"), CFile::modeCreate | CFile::modeNoTruncate |
                                              CFile::modeWrite | CFile::shareDenyWrite))
        return;
    file.SeekToEnd();
    const CStringA bytes(decorated);
    file.Write(bytes.GetString(), static_cast<UINT>(bytes.GetLength()));
}
