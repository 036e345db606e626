// A process-wide registry of live allocations with their source file and line,
// which lists the blocks that were never freed. Every process that uses it
// serialises on one named system mutex.
#pragma once

#include <afx.h>

#include <list>
#include <memory>

#include "BasewerkApi.h"

class BASEWERK_API CMemoryLeakFinder {
public:
    // The finder of this process, made at the first call; the library's unload
    // destroys it.
    static CMemoryLeakFinder* GetMemoryLeakFinder();
    // For the library's unload.
    static void DestroyMemoryLeakFinder();

    CMemoryLeakFinder(const CMemoryLeakFinder&) = delete;
    CMemoryLeakFinder& operator=(const CMemoryLeakFinder&) = delete;
    virtual ~CMemoryLeakFinder();

    void Lock();
    void Unlock();
    // Addresses are pointer-sized; the file name is cut to 259 characters.
    void AddMemAlloc(ULONG_PTR address, DWORD size, const char* file, DWORD line);
    // Forgets the newest record of the address; nothing when there is none.
    void RemoveMemAlloc(ULONG_PTR address);
    // One line per record, newest first, between two rules, then the total.
    CString GetUnfreedMemAsString();
    // The same text to the debugger output.
    void DumpUnfreedMem();
    // A new UTF-16 copy from the ANSI code page, to be freed with free().
    static WCHAR* StrToUnicode(const char* text);

private:
    struct Record {
        ULONG_PTR address;
        DWORD size;
        WCHAR file[260];
        DWORD line;
    };

    CMemoryLeakFinder();

    std::list<std::unique_ptr<Record>> m_records;
    HANDLE m_hMutex = nullptr;
};
