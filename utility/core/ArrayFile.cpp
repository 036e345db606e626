// Array files: the directory records, the directory, building an array file and
// the file that shows one member.
#include "ArrayFile.h"

#include <tchar.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Dictionary.h"
#include "Log.h"
#include "Utility.h"
#include "XMLNodeAbstract.h"

namespace {

// What a loading archive has left to give: its buffer is handed back to the file
// first, so the file's position is the archive's.
ULONGLONG BytesLeft(CArchive& ar) {
    ar.Flush();
    CFile* file = ar.GetFile();
    const ULONGLONG length = file->GetLength();
    const ULONGLONG position = file->Seek(0, CFile::current);
    return length > position ? length - position : 0;
}

// A member's name as stored; a count below zero or beyond the bytes left is a
// damaged directory.
CString LoadFileName(CArchive& ar) {
    const int count = CUtility::ArLoadInt(ar);
    if (count < 0 || static_cast<ULONGLONG>(count) > BytesLeft(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    std::string bytes(static_cast<size_t>(count), '\0');
    if (count > 0 && ar.Read(bytes.data(), static_cast<UINT>(count)) != static_cast<UINT>(count))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    // The name ends at the first zero byte, as every stored text does.
    return CString(CStringA(bytes.c_str()));
}

}  // namespace

// ---- CArrayFileItem

IMPLEMENT_DYNCREATE(CArrayFileItem, CElement)

CArrayFileItem::CArrayFileItem()
    : m_FileName(_T("!Untitled!")),
      m_Path(_T("!Untitled!")),
      m_Offset(-1),
      m_Size(-1),
      m_Version(16777216),  // 1.0.0
      m_Reserved(0),
      m_Target(FRT_NONE),
      m_bCrypted(false),
      m_bPacked(false) {
    _SetClassName(_T("ArrayFileItem"));
}

CArrayFileItem::CArrayFileItem(const CArrayFileItem& source)
    : CElement(source),
      m_FileName(source.m_FileName),
      m_Path(source.m_Path),
      m_Offset(source.m_Offset),
      m_Size(source.m_Size),
      m_Version(source.m_Version),
      m_Reserved(source.m_Reserved),
      m_Target(source.m_Target),
      m_bCrypted(source.m_bCrypted),
      m_bPacked(source.m_bPacked) {}

CArrayFileItem::~CArrayFileItem() = default;

void CArrayFileItem::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CUtility::ArStoreString(ar, m_FileName);
        CUtility::ArStoreInt(ar, m_Size);
        CUtility::ArStoreInt(ar, m_Offset);
        CUtility::ArStoreInt(ar, m_Version);
        CUtility::ArStoreInt(ar, m_Reserved);
        CUtility::ArStoreInt(ar, m_Target);
        CUtility::ArStoreBool(ar, m_bCrypted);
        CUtility::ArStoreBool(ar, m_bPacked);
    } else {
        m_FileName = LoadFileName(ar);
        m_Size = CUtility::ArLoadInt(ar);
        m_Offset = CUtility::ArLoadInt(ar);
        m_Version = CUtility::ArLoadInt(ar);
        m_Reserved = CUtility::ArLoadInt(ar);
        m_Target = static_cast<TFileRecordTarget>(CUtility::ArLoadInt(ar));
        m_bCrypted = CUtility::ArLoadBool(ar);
        m_bPacked = CUtility::ArLoadBool(ar);
    }
}

bool CArrayFileItem::LoadFromXML(CXMLNodeAbstract* element) {
    if (element == nullptr || !element->ContainsAttribute(_T("Class"), _GetClassName()))
        return false;
    m_FileName = element->ReadString(_T("FileName"), _T("!Untitled!"));
    m_Path = element->ReadString(_T("Path"), _T("!Untitled!"));
    m_Target = static_cast<TFileRecordTarget>(element->ReadInteger(_T("Target"), FRT_NONE));
    m_bCrypted = element->ReadBool(_T("Crypted"), false);
    m_bPacked = element->ReadBool(_T("Packed"), false);
    m_Version = element->ReadInteger(_T("Version"), 16777216);
    return true;
}

CXMLNodeAbstract* CArrayFileItem::SaveToXML(CXMLNodeAbstract* parent) {
    CXMLNodeAbstract* element = CElement::SaveToXML(parent);
    if (element == nullptr) return nullptr;
    element->WriteString(_T("FileName"), m_FileName);
    element->WriteString(_T("Path"), m_Path);
    element->WriteInteger(_T("Target"), m_Target);
    element->WriteBool(_T("Crypted"), m_bCrypted);
    element->WriteBool(_T("Packed"), m_bPacked);
    element->WriteInteger(_T("Version"), m_Version);
    return element;
}

CString CArrayFileItem::GetTargetStr(TFileRecordTarget target) {
    static const LPCTSTR kTexts[] = {_T(""),         _T("Resources"), _T("Sounds"),   _T("Data"),
                                     _T("Textures"), _T("Bitmaps"),   _T("Packages"), _T("Colors"),
                                     _T("Palettes"), _T("Anims"),     _T("Templates")};
    int index = static_cast<int>(target);
    if (index < 0 || index >= static_cast<int>(std::size(kTexts))) return _T("");
    return kTexts[index];
}

// ---- CArrayFileContainer

IMPLEMENT_DYNCREATE(CArrayFileContainer, CContainer)

CArrayFileContainer::CArrayFileContainer() { _SetClassName(_T("ArrayFileContainer")); }

CArrayFileContainer::~CArrayFileContainer() = default;

CCustomObject* CArrayFileContainer::CreateCustomObject() { return new CArrayFileItem(); }

CArrayFileItem* CArrayFileContainer::GetItem(int index) const {
    return static_cast<CArrayFileItem*>(GetCustomObject(index));
}

int CArrayFileContainer::_FileExists(LPCTSTR name) {
    if (name == nullptr) return -1;
    int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetItem(i)->GetFileName().CompareNoCase(name) == 0) return i;
    return -1;
}

bool CArrayFileContainer::FileExists(LPCTSTR name) { return _FileExists(name) != -1; }

namespace {

// The extension after the last dot (empty without one), and the name before it.
CString Extension(const CString& name) {
    int dot = name.ReverseFind(_T('.'));
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

CString Stem(const CString& name) {
    int dot = name.ReverseFind(_T('.'));
    return dot < 0 ? name : name.Left(dot);
}

}  // namespace

bool CArrayFileContainer::FileSearch(LPCTSTR pattern, CDictionary* found) {
    if (pattern == nullptr || found == nullptr) return false;
    CString text(pattern);
    int length = text.GetLength();
    if (length <= 2) return false;
    bool starFirst = text[0] == _T('*');
    bool starLast = text[length - 1] == _T('*');
    int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CArrayFileItem* item = GetItem(i);
        CString name = item->GetFileName();
        bool match = false;
        if (starFirst && !starLast)
            match = Extension(name).CompareNoCase(Extension(text)) == 0;
        else if (!starFirst && starLast)
            match = Stem(name).CompareNoCase(Stem(text)) == 0;
        else if (starFirst && starLast)
            match = name.CompareNoCase(text.Mid(1, length - 2)) == 0;
        if (match) found->Add(name, CUtility::IntToStr(item->GetSize()));
    }
    return found->GetCount() > 0;
}

// ---- CArrayFile

CArrayFile::CArrayFile() = default;

CArrayFile::CArrayFile(HANDLE hFile) : CFile(hFile) {}

CArrayFile::CArrayFile(LPCTSTR path, UINT openFlags) : CFile(path, openFlags) { ReadDirectory(); }

CArrayFile::~CArrayFile() = default;

BOOL CArrayFile::Open(LPCTSTR path, UINT openFlags, CFileException* error) {
    m_Directory.DeleteAll();
    m_Index = 0;
    if (!CFile::Open(path, openFlags, error)) return FALSE;
    try {
        ReadDirectory();
    } catch (CException* e) {
        e->Delete();
        m_Directory.DeleteAll();
        CFile::Abort();
        return FALSE;
    }
    return TRUE;
}

// The directory is read through a plain file on the same handle, which sees the
// whole file while no member is known yet. The loading archive reads ahead;
// closing it gives the unread bytes back, so the file is left at the end of the
// directory, the first member's first byte.
void CArrayFile::ReadDirectory() {
    m_Index = 0;
    CFile whole(m_hFile);
    CArchive ar(&whole, CArchive::load, 4096);
    m_Directory.Serialize(ar);
    ar.Close();
    CheckDirectory(whole.GetLength());
}

// The directory comes from the file: a member that would reach before the file's
// start or past its end is a damaged file, refused as one that holds no
// directory, so no reader of a member asks for bytes that are not there.
void CArrayFile::CheckDirectory(ULONGLONG fileLength) const {
    if (m_Directory._GetClassName() != _T("ArrayFileContainer"))
        AfxThrowArchiveException(CArchiveException::badClass, m_strFileName);
    const int count = m_Directory.GetCount();
    for (int i = 0; i < count; ++i) {
        const CArrayFileItem* item = m_Directory.GetItem(i);
        const LONGLONG offset = item->GetOffset();
        const LONGLONG size = item->GetSize();
        if (offset < 0 || size < 0 || static_cast<ULONGLONG>(offset + size) > fileLength)
            AfxThrowArchiveException(CArchiveException::badIndex, m_strFileName);
    }
}

CArrayFileItem* CArrayFile::GetCurrent() const {
    if (m_Index < 0 || m_Index >= m_Directory.GetCount()) return nullptr;
    return m_Directory.GetItem(m_Index);
}

LONGLONG CArrayFile::CurrentOffset() const {
    CArrayFileItem* item = GetCurrent();
    return item != nullptr ? std::max(item->GetOffset(), 0) : 0;
}

// The file may have been cut by another user since its directory was read; the
// member then ends where the file does.
ULONGLONG CArrayFile::GetSize() const {
    CArrayFileItem* item = GetCurrent();
    if (item == nullptr || item->GetSize() <= 0) return 0;
    ULONGLONG fileLength = CFile::GetLength();
    ULONGLONG offset = static_cast<ULONGLONG>(CurrentOffset());
    if (offset >= fileLength) return 0;
    return std::min<ULONGLONG>(static_cast<ULONGLONG>(item->GetSize()), fileLength - offset);
}

ULONGLONG CArrayFile::LeftInMember() const {
    const ULONGLONG start = static_cast<ULONGLONG>(CurrentOffset());
    const ULONGLONG end = start + GetSize();
    const ULONGLONG position = CFile::GetPosition();
    return position >= start && position < end ? end - position : 0;
}

void CArrayFile::Add(LPCTSTR path) {
    if (path == nullptr || !CUtility::FileExists(path)) return;
    CFileStatus status;
    if (!CFile::GetStatus(path, status)) return;
    CString text(path);
    int separator = std::max(text.ReverseFind(_T('\\')), text.ReverseFind(_T('/')));
    auto item = std::make_unique<CArrayFileItem>();
    item->SetFileName(text.Mid(separator + 1));
    item->SetPath(text.Left(separator + 1));
    item->SetSize(static_cast<int>(status.m_size));
    m_Directory.Add(item.get());
    item.release();
}

bool CArrayFile::LoadTemplate(LPCTSTR path) { return m_Directory.LoadFromXMLFile(path, false); }

void CArrayFile::SaveTemplate(LPCTSTR path) { m_Directory.SaveToXMLFile(path); }

void CArrayFile::SetCallBack(CObject* target, TCallBackFunction function) {
    m_CallBack = std::make_unique<CCallBackEx>(0, target, function);
}

namespace {

// Appends size bytes of the source to the array file. A source that has become
// shorter since its size was taken is made up with zero bytes, so every later
// member still starts at the offset its record gives.
void AppendMember(CFile& out, LPCTSTR source, ULONGLONG size) {
    CFile in(source, CFile::modeRead | CFile::shareDenyNone);
    std::vector<BYTE> buffer(static_cast<size_t>(std::min<ULONGLONG>(size, 64 * 1024)));
    ULONGLONG left = size;
    while (left > 0) {
        UINT chunk = static_cast<UINT>(std::min<ULONGLONG>(left, buffer.size()));
        UINT got = in.Read(buffer.data(), chunk);
        std::fill(buffer.begin() + got, buffer.begin() + chunk, BYTE(0));
        out.Write(buffer.data(), chunk);
        left -= chunk;
    }
}

}  // namespace

void CArrayFile::Compile(LPCTSTR arrayFile, LPCTSTR logPath) {
    if (arrayFile == nullptr) return;
    std::unique_ptr<CLog> log;
    if (logPath != nullptr) {
        log = std::make_unique<CLog>(logPath, false, false);
        log->ResetLog();
    }
    auto write = [&log](LPCTSTR format, LPCTSTR text) {
        if (!log) return;
        CString line;
        line.Format(format, text);
        log->Log(line);
    };
    int errors = 0;
    // The log's last line tells the errors, also when nothing could be built.
    auto finish = [&] {
        if (!log) return;
        log->UnderLine();
        CString line;
        line.Format(_T("%s - %d error(s), %d warning(s)"),
                    CUtility::FileFullName(arrayFile).GetString(), errors, 0);
        log->Log(line);
    };

    const int count = m_Directory.GetCount();
    if (count == 0) {
        write(_T("%s"), _T("No Files..."));
        ++errors;
        finish();
        return;
    }

    // Sizes and places from the sources as they are now.
    LONGLONG total = 0;
    for (int i = 0; i < count; ++i) {
        CArrayFileItem* item = m_Directory.GetItem(i);
        CString source = item->GetPath() + item->GetFileName();
        CFileStatus status;
        const bool found = CUtility::FileExists(source) && CFile::GetStatus(source, status) &&
                           status.m_size <= 0x7FFFFFFFu;
        item->SetSize(found ? static_cast<int>(status.m_size) : 0);
        item->SetOffset(static_cast<int>(total));
        item->SetFileName(CUtility::FileFullName(source));
        if (found) {
            write(_T("Adding: %s"), source);
        } else {
            ++errors;
            write(_T("Not Found: %s"), source);
        }
        total += item->GetSize();
    }

    // The offsets count from the file's start, so the directory's own length
    // goes before them all.
    CMemFile measure(1024);
    {
        CArchive ar(&measure, CArchive::store);
        m_Directory.Serialize(ar);
        ar.Close();
    }
    const LONGLONG directoryLength = static_cast<LONGLONG>(measure.GetLength());
    if (directoryLength + total > 0x7FFFFFFF)
        AfxThrowFileException(CFileException::diskFull, -1, arrayFile);
    for (int i = 0; i < count; ++i) {
        CArrayFileItem* item = m_Directory.GetItem(i);
        item->SetOffset(static_cast<int>(item->GetOffset() + directoryLength));
    }

    CFile out(arrayFile, CFile::modeCreate | CFile::modeWrite);
    {
        CArchive ar(&out, CArchive::store, 4096);
        m_Directory.Serialize(ar);
        ar.Flush();
        ar.Close();
    }
    for (int i = 0; i < count; ++i) {
        CArrayFileItem* item = m_Directory.GetItem(i);
        if (item->GetSize() != 0)
            AppendMember(out, item->GetPath() + item->GetFileName(),
                         static_cast<ULONGLONG>(item->GetSize()));
        if (m_CallBack) m_CallBack->Perform(i + 1, static_cast<unsigned int>(count));
    }
    out.Close();
    finish();
}

bool CArrayFile::Select(int index) {
    if (m_Directory.GetCount() == 0 || index < 0 || index >= m_Directory.GetCount()) return false;
    if (m_Directory.GetItem(index)->GetOffset() < 0) return false;
    m_Index = index;
    CFile::Seek(CurrentOffset(), CFile::begin);
    return true;
}

bool CArrayFile::Select(LPCTSTR name) { return Select(m_Directory._FileExists(name)); }

ULONGLONG CArrayFile::GetLength() const { return GetSize(); }

ULONGLONG CArrayFile::Seek(LONGLONG offset, UINT from) {
    LONGLONG memberOffset = CurrentOffset();
    ULONGLONG position;
    switch (from) {
        case CFile::begin:
            position = CFile::Seek(memberOffset + offset, CFile::begin);
            break;
        case CFile::current:
            position = CFile::Seek(offset, CFile::current);
            break;
        case CFile::end:
            position =
                CFile::Seek(memberOffset + static_cast<LONGLONG>(GetSize()) + offset, CFile::begin);
            break;
        default:
            return static_cast<ULONGLONG>(-memberOffset);
    }
    return position - static_cast<ULONGLONG>(memberOffset);
}

// Without a member (a directory still being built, or a file on a handle) the
// file is a plain file.
UINT CArrayFile::Read(void* buffer, UINT count) {
    if (GetCurrent() == nullptr) return CFile::Read(buffer, count);
    const UINT part = static_cast<UINT>(std::min<ULONGLONG>(count, LeftInMember()));
    return part > 0 ? CFile::Read(buffer, part) : 0;
}

void CArrayFile::Write(const void* buffer, UINT count) {
    if (GetCurrent() == nullptr) {
        CFile::Write(buffer, count);
        return;
    }
    const UINT part = static_cast<UINT>(std::min<ULONGLONG>(count, LeftInMember()));
    if (part > 0) CFile::Write(buffer, part);
    if (part < count) AfxThrowFileException(CFileException::endOfFile, -1, m_strFileName);
}

void CArrayFile::SetLength(ULONGLONG /*length*/) {}

void CArrayFile::Abort() { CFile::Abort(); }

void CArrayFile::Flush() { CFile::Flush(); }

void CArrayFile::Close() { CFile::Close(); }

CFile* CArrayFile::Duplicate() const { return nullptr; }
