// CVortexItem and CVortex: byte records in memory and their queue.
#include "Vortex.h"

#include <tchar.h>

#include <algorithm>
#include <string>

// The memory file grows in steps of 1024 bytes. Storing and loading share its single position, so
// values come back only in the order and with the types they were stored.
CVortexItem::CVortexItem() : m_pData(std::make_unique<CMemFile>(1024)) {}

CVortexItem::~CVortexItem() = default;

void CVortexItem::StoreChar(char value) { m_pData->Write(&value, 1); }

void CVortexItem::StoreInt(int value) {
    const auto bits = static_cast<unsigned int>(value);
    // The bytes are laid out lowest first by hand, so the record does not depend on the machine's
    // byte order: 0x01020304 is stored as 04 03 02 01.
    const BYTE bytes[4] = {static_cast<BYTE>(bits), static_cast<BYTE>(bits >> 8),
                           static_cast<BYTE>(bits >> 16), static_cast<BYTE>(bits >> 24)};
    m_pData->Write(bytes, 4);
}

void CVortexItem::StoreString(LPCTSTR text) {
    const CStringA bytes(text != nullptr ? text : _T(""));
    // The length counts the converted 8-bit bytes, not characters, and no closing zero is written:
    // "AB" becomes 02 00 00 00 41 42.
    StoreInt(bytes.GetLength());
    if (bytes.GetLength() > 0)
        m_pData->Write(bytes.GetString(), static_cast<UINT>(bytes.GetLength()));
}

char CVortexItem::LoadChar() {
    // Preset so that a read at the end of the item gives 0.
    char value = 0;
    m_pData->Read(&value, 1);
    return value;
}

int CVortexItem::LoadInt() {
    BYTE bytes[4] = {0, 0, 0, 0};
    m_pData->Read(bytes, 4);
    return static_cast<int>(
        static_cast<unsigned int>(bytes[0]) | static_cast<unsigned int>(bytes[1]) << 8 |
        static_cast<unsigned int>(bytes[2]) << 16 | static_cast<unsigned int>(bytes[3]) << 24);
}

// The count is believed only as far as the item holds bytes.
CString CVortexItem::LoadStringW() {
    const int count = LoadInt();
    if (count <= 0) return CString();
    // Taking the smaller of the two keeps the unsigned subtraction from wrapping if the position
    // lies past the end.
    const ULONGLONG left =
        m_pData->GetLength() - std::min(m_pData->GetLength(), m_pData->GetPosition());
    std::string bytes(static_cast<size_t>(std::min<ULONGLONG>(static_cast<ULONGLONG>(count), left)),
                      '\0');
    if (!bytes.empty()) bytes.resize(m_pData->Read(bytes.data(), static_cast<UINT>(bytes.size())));
    // Built from a zero-terminated text, so a zero byte inside the stored bytes ends the result
    // early.
    return CString(CStringA(bytes.c_str()));
}

CVortex::CVortex(DWORD size, LPCTSTR name)
    : m_pFile(std::make_unique<CSharedMemFile>(size, name)), m_pQueue(std::make_unique<CFifo>()) {}

// Items still queued are deleted here, so they must come from new and belong to the queue after
// Add. An item taken with Get is the caller's to delete.
CVortex::~CVortex() { DeleteAll(); }

int CVortex::Add(CVortexItem* item) { return m_pQueue->Add(item); }

CVortexItem* CVortex::Get() { return static_cast<CVortexItem*>(m_pQueue->Get()); }

int CVortex::GetCount() { return m_pQueue->Count(); }

void CVortex::DeleteFirst() { delete Get(); }

void CVortex::DeleteAll() {
    while (GetCount() > 0) DeleteFirst();
}

void CVortex::Flush() {
    // Counted before DeleteAll empties the queue. Only this number goes to the shared file, lowest
    // byte first at its start; the items' bytes are not written.
    const auto count = static_cast<unsigned int>(GetCount());
    const BYTE bytes[4] = {static_cast<BYTE>(count), static_cast<BYTE>(count >> 8),
                           static_cast<BYTE>(count >> 16), static_cast<BYTE>(count >> 24)};
    m_pFile->Seek(0, CFile::begin);
    m_pFile->Write(bytes, 4);
    DeleteAll();
}
