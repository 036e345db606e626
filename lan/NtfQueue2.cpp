/*
 * Lists one device's stored mails from the mail folder and hands them out one at a time as
 * notification text. The constructor takes a snapshot of the files whose names begin with the
 * device's address in hex; RemoveHead and RemoveAll then work through that list and delete or
 * rename the files behind it. Mails stored later are seen only by a new object.
 */
#include "NtfQueue2.h"

#include <windows.h>

#include <cstdio>

#include "T37Connection.h"
#include "Trace.h"

namespace {

// The four numbers of a dotted IPv4 address; false for anything else.
bool ParseIp(LPCSTR lpszIp, unsigned (&parts)[4]) {
    char tail = 0;
    // The %c is there to fail: text after the fourth number makes the result 5, a missing number
    // makes it less than 4. Three digits at most keep the values small, and one such as 999 is
    // caught below.
    if (std::sscanf(lpszIp, "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3],
                    &tail) != 4)
        return false;
    for (unsigned part : parts)
        if (part > 255) return false;
    return true;
}

// Moves a mail that failed out of the queue, or deletes it when it cannot be moved.
void SetAside(const CString& path) {
    CString aside = path;
    if (aside.Right(4).CompareNoCase(".eml") == 0) aside = aside.Left(aside.GetLength() - 4);
    aside += ".bad";
    // Without its ".eml" ending the file no longer matches the queue's pattern. An older ".bad"
    // file of the same name is replaced, so it cannot block the move.
    if (MoveFileExA(path, aside, MOVEFILE_REPLACE_EXISTING)) {
        NettroveTrace("CNtfQueue2::RemoveHead() : \"%s\" set aside as \"%s\"\n",
                      static_cast<LPCSTR>(path), static_cast<LPCSTR>(aside));
        return;
    }
    if (!DeleteFileA(path) && GetLastError() != ERROR_FILE_NOT_FOUND)
        NettroveTrace(
            "CNtfQueue2::RemoveHead() : Unable to set \"%s\" aside. GetLastError() = %d\n",
            static_cast<LPCSTR>(path), static_cast<int>(GetLastError()));
}

}  // namespace

CNtfQueue2::CNtfQueue2(LPCSTR lpszMailFolder, LPCSTR lpszDeviceIp)
    : m_strMailFolder(lpszMailFolder) {
    unsigned ip[4];
    if (!ParseIp(lpszDeviceIp, ip)) return;  // no file is named after anything else
    CString folder = m_strMailFolder;
    if (!folder.IsEmpty() && folder[folder.GetLength() - 1] != '\\') folder += '\\';
    CString pattern;
    // The last number comes first, in the order OnSmtpReceive reads it: 192, 168, 1 and 10 give
    // the prefix 0a01a8c0.
    pattern.Format("%s%02x%02x%02x%02x*.eml", static_cast<LPCSTR>(folder), ip[3], ip[2], ip[1],
                   ip[0]);
    WIN32_FIND_DATAA found{};
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
            m_list.push_back(folder + found.cFileName);
    } while (FindNextFileA(search, &found));
    FindClose(search);
}

DWORD CNtfQueue2::RemoveHead(CXmlData& xmlData) {
    if (m_list.empty()) {
        NettroveTrace("CNtfQueue2::RemoveHead() : m_list is empty\n");
        return ERROR_NO_MORE_FILES;
    }
    // Copied and taken off the list before the conversion, so a mail that fails does not stay at
    // the head.
    const CString path = m_list.front();
    m_list.pop_front();
    Strovel::CStringB xml;
    const DWORD dwError = CT37Connection::ExtractMimeFromEml(path, xml);
    if (dwError != 0) {
        SetAside(path);
        xmlData.m_Data = Strovel::CStringB();
        return dwError;
    }
    // Deleted only now that xml holds the text; if the deletion fails, the notification is still
    // handed over.
    if (!DeleteFileA(path))
        NettroveTrace("CNtfQueue2::RemoveHead() : Unable to delete \"%s\". GetLastError() = %d\n",
                      static_cast<LPCSTR>(path), static_cast<int>(GetLastError()));
    xmlData.m_Data = xml;
    return 0;
}

void CNtfQueue2::RemoveAll() {
    for (const CString& path : m_list)
        if (!DeleteFileA(path))
            NettroveTrace(
                "CNtfQueue2::RemoveAll() : Unable to delete \"%s\". GetLastError() = %d\n",
                static_cast<LPCSTR>(path), static_cast<int>(GetLastError()));
    m_list.clear();
}
