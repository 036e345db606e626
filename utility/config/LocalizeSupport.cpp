#include "LocalizeSupport.h"

#include "Dictionary.h"
#include "Utility.h"

namespace {

// What a loading archive has left to give: the archive hands its buffer back to
// the file first, so that the file's position is the archive's.
ULONGLONG BytesLeft(CArchive& ar) {
    ar.Flush();
    CFile* file = ar.GetFile();
    const ULONGLONG length = file->GetLength();
    // Seek rather than GetPosition: over one member of an array file the position
    // is within that member.
    const ULONGLONG position = file->Seek(0, CFile::current);
    return length > position ? length - position : 0;
}

}  // namespace

CString CLocalizeSupport::LoadString(CArchive& ar) {
    const int count = CUtility::ArLoadInt(ar);
    if (count <= 0) return CString();
    if (static_cast<ULONGLONG>(count) > BytesLeft(ar))
        AfxThrowArchiveException(CArchiveException::endOfFile);
    CStringA bytes;
    char* buffer = bytes.GetBuffer(count);
    const UINT got = ar.Read(buffer, static_cast<UINT>(count));
    bytes.ReleaseBuffer(static_cast<int>(got));
    if (got != static_cast<UINT>(count)) AfxThrowArchiveException(CArchiveException::endOfFile);
    // The text ends at its first zero byte, as the library's own string reader has it.
    return CString(CStringA(bytes.GetString()));
}

void CLocalizeSupport::StoreString(CArchive& ar, LPCTSTR text) {
    CUtility::ArStoreString(ar, text);
}

int CLocalizeSupport::LoadInt(CArchive& ar) { return CUtility::ArLoadInt(ar); }

void CLocalizeSupport::StoreInt(CArchive& ar, int value) { CUtility::ArStoreInt(ar, value); }

void CLocalizeSupport::AddFile(CDictionary* list, LPCTSTR file, LPCTSTR tag,
                               const CCustomObject& owner) {
    if (!list) return;
    list->Add(file ? file : _T(""), tag ? CString(tag) : owner._GetClassName());
}

void CLocalizeSupport::CopyState(CCustomObject& to, const CCustomObject& from) {
    to._SetClassName(from._GetClassName());
    to._SetObjectName(from._GetObjectName());
    to._SetLocalize(from._GetLocalizeEnable());
    to._SetPackedXMLFormat(from._GetPackedXMLFormat());
}
