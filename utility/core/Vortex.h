// Items built as byte records in memory, queued in a vortex whose flush writes
// the item count into a shared block for the other processes that hold it.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"
#include "Fifo.h"
#include "SharedMemFile.h"

// One item: a char is 1 byte, an int 4 bytes little-endian, a text an int count
// followed by that many 8-bit characters (ANSI code page).
class BASEWERK_API CVortexItem : public CObject {
public:
    CVortexItem();
    CVortexItem(const CVortexItem&) = delete;
    CVortexItem& operator=(const CVortexItem&) = delete;
    ~CVortexItem() override;

    // The item's bytes; a caller seeks it back to the start before loading.
    CMemFile* GetData() { return m_pData.get(); }

    void StoreChar(char value);
    void StoreInt(int value);
    // A null text is stored as the count 0.
    void StoreString(LPCTSTR text);
    // At the file's position; what is missing at the end reads as 0.
    char LoadChar();
    int LoadInt();
    // The count, then as many of the bytes as the item holds.
    CString LoadStringW();

private:
    std::unique_ptr<CMemFile> m_pData;
};

// A queue of owned items over a shared block, whose first 4 bytes (little-endian)
// hold the count of the last flush.
class BASEWERK_API CVortex : public CObject {
public:
    explicit CVortex(DWORD size = 4096, LPCTSTR name = nullptr);
    CVortex(const CVortex&) = delete;
    CVortex& operator=(const CVortex&) = delete;
    ~CVortex() override;

    // Queues the item at the tail; the vortex owns it. Its place in the queue.
    int Add(CVortexItem* item);
    // The head item, which the caller then owns; null when empty.
    CVortexItem* Get();
    int GetCount();
    void DeleteFirst();
    void DeleteAll();
    // Writes the item count at offset 0 of the block (waking the other processes)
    // and deletes every queued item.
    void Flush();

private:
    std::unique_ptr<CSharedMemFile> m_pFile;
    std::unique_ptr<CFifo> m_pQueue;
};
