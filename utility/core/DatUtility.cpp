// Array-file member names and the operations on them.
#include "DatUtility.h"

#include <tchar.h>

#include <optional>

#include "ArrayFile.h"
#include "Dictionary.h"
#include "Utility.h"

namespace {

// Runs use on the array file opened for reading (others may read and write);
// nothing when it is missing, cannot be opened or is not an array file.
template <typename Use>
auto WithArrayFile(LPCTSTR path, Use use)
    -> std::optional<decltype(use(std::declval<CDatFile&>()))> {
    if (path == nullptr || !CUtility::FileExists(path)) return std::nullopt;
    try {
        CDatFile file(path, CFile::modeRead | CFile::shareDenyNone);
        return use(file);
    } catch (CException* e) {
        e->Delete();
    }
    return std::nullopt;
}

}  // namespace

CString CDatUtility::CreateFileName(LPCTSTR arrayFile, LPCTSTR member) {
    if (arrayFile == nullptr || member == nullptr) return CString();
    CString name;
    name.Format(_T("Archive[%s|%s]"), arrayFile, member);
    return name;
}

bool CDatUtility::IsArchiveFileName(LPCTSTR name) {
    if (name == nullptr) return false;
    CString text(name);
    return text.GetLength() > 7 && text.Left(8) == _T("Archive[");
}

bool CDatUtility::Split(LPCTSTR name, CString& arrayFile, CString& member) {
    if (!IsArchiveFileName(name)) return false;
    CString text(name);
    // "Archive[" and the last character ("]") go.
    CString inner = text.Mid(8, text.GetLength() - 9);
    int bar = inner.Find(_T('|'));
    if (bar < 0) return false;
    arrayFile = inner.Left(bar);
    member = inner.Mid(bar + 1);
    return true;
}

bool CDatUtility::FileExists(LPCTSTR name) {
    CString arrayFile, member;
    if (!Split(name, arrayFile, member)) return false;
    return FileExists(arrayFile, member);
}

bool CDatUtility::FileExists(LPCTSTR arrayFile, LPCTSTR member) {
    if (member == nullptr) return false;
    return WithArrayFile(
               arrayFile,
               [member](CDatFile& file) { return file.GetDirectory().FileExists(member); })
        .value_or(false);
}

bool CDatUtility::FileSearch(LPCTSTR arrayFile, LPCTSTR pattern, CDictionary* found) {
    if (pattern == nullptr || found == nullptr) return false;
    return WithArrayFile(arrayFile,
                         [pattern, found](CDatFile& file) {
                             return file.GetDirectory().FileSearch(pattern, found);
                         })
        .value_or(false);
}

CString CDatUtility::LoadStringFromFile(LPCTSTR name) {
    CString arrayFile, member;
    if (!Split(name, arrayFile, member)) return CString();
    return LoadStringFromFile(arrayFile, member);
}

// The member's text: the text of a file is read for the file's own length, which
// for a selected member is the member's size.
CString CDatUtility::LoadStringFromFile(LPCTSTR arrayFile, LPCTSTR member) {
    if (member == nullptr) return CString();
    return WithArrayFile(arrayFile,
                         [member](CDatFile& file) {
                             if (!file.Select(member)) return CString();
                             return CUtility::LoadStringFromFile(&file);
                         })
        .value_or(CString());
}
