// One device's queue of stored mails, as the mail folder holds them now: the
// files named after the device's address, in the order the folder lists them.
#pragma once

#include <afx.h>

#include <deque>

#include "Nettrove.h"

class CNtfQueue2 {
public:
    CNtfQueue2(LPCSTR lpszMailFolder, LPCSTR lpszDeviceIp);

    BOOL IsEmpty() const { return m_list.empty(); }
    // Takes the head's notification into xmlData and deletes its file; a Win32
    // code. A mail that cannot be read or converted is set aside (its name ends
    // in ".bad" instead of ".eml"), so that the next call meets the next mail,
    // and its failure is answered with an empty text.
    DWORD RemoveHead(CXmlData& xmlData);
    void RemoveAll();

private:
    CString m_strMailFolder;
    std::deque<CString> m_list;
};
