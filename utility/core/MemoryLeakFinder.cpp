/*
 * Keeps a list of allocation records that callers report by address and turns those still present
 * into a text for the debugger. The finder object is created and destroyed under g_finderLock,
 * which guards that pointer alone; the record list is guarded by the finder's named system mutex
 * through Lock and Unlock. A caller adds a record after an allocation, removes it at the free and
 * asks for the report at the end.
 */
#include "MemoryLeakFinder.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

std::mutex g_finderLock;
CMemoryLeakFinder* g_finder = nullptr;

constexpr int kFileChars = 259;

}  // namespace

CMemoryLeakFinder* CMemoryLeakFinder::GetMemoryLeakFinder() {
    std::lock_guard<std::mutex> guard(g_finderLock);
    if (!g_finder) g_finder = new CMemoryLeakFinder();
    return g_finder;
}

void CMemoryLeakFinder::DestroyMemoryLeakFinder() {
    std::lock_guard<std::mutex> guard(g_finderLock);
    delete g_finder;
    g_finder = nullptr;
}

CMemoryLeakFinder::CMemoryLeakFinder() {
    m_hMutex = ::CreateMutex(nullptr, FALSE, _T("_CMemoryLeakFinder_ThreadSafe_Mutex_"));
}

CMemoryLeakFinder::~CMemoryLeakFinder() {
    if (m_hMutex) ::CloseHandle(m_hMutex);
}

void CMemoryLeakFinder::Lock() {
    if (m_hMutex) ::WaitForSingleObject(m_hMutex, INFINITE);
}

void CMemoryLeakFinder::Unlock() {
    if (m_hMutex) ::ReleaseMutex(m_hMutex);
}

// The record is filled completely before Lock, so the system-wide mutex is held just for the list
// insertion.
void CMemoryLeakFinder::AddMemAlloc(ULONG_PTR address, DWORD size, const char* file, DWORD line) {
    auto record = std::make_unique<Record>();
    record->address = address;
    record->size = size;
    record->line = line;
    std::unique_ptr<WCHAR, decltype(&std::free)> name(StrToUnicode(file), &std::free);
    int units = 0;
    // Stops at 259 units, which leaves the last of the 260 elements of file for the terminator.
    while (name && units < kFileChars && name.get()[units]) {
        record->file[units] = name.get()[units];
        ++units;
    }
    record->file[units] = 0;
    Lock();
    m_records.push_front(std::move(record));
    Unlock();
}

void CMemoryLeakFinder::RemoveMemAlloc(ULONG_PTR address) {
    Lock();
    // New records go to the front, so this search meets the newest one first when an address was
    // recorded twice.
    for (auto it = m_records.begin(); it != m_records.end(); ++it) {
        if ((*it)->address == address) {
            m_records.erase(it);
            break;
        }
    }
    Unlock();
}

CString CMemoryLeakFinder::GetUnfreedMemAsString() {
    CString text;
    DWORD total = 0;
    Lock();
    if (!m_records.empty()) {
        text += _T("\n-----------------------------------------------------------\n");
        for (const auto& record : m_records) {
            const CString file(record->file);
            text.AppendFormat(_T("/!\\ FILE:%-50s\t\tLINE %d\t\tSIZE:%d NOT FREED /!\\\n"),
                              file.GetString(), static_cast<int>(record->line),
                              static_cast<int>(record->size));
            total += record->size;
        }
        text += _T("-----------------------------------------------------------\n");
    }
    Unlock();
    // Written for an empty list too, with a total of 0; records of 16 and 24 bytes give 40.
    text.AppendFormat(_T("*** Total Unfreed: %d bytes ***\n"), static_cast<int>(total));
    return text;
}

void CMemoryLeakFinder::DumpUnfreedMem() { ::OutputDebugString(GetUnfreedMemAsString()); }

WCHAR* CMemoryLeakFinder::StrToUnicode(const char* text) {
    if (!text) text = "";
    const int length = static_cast<int>(std::strlen(text));
    // MultiByteToWideChar treats a length of 0 as an error, so an empty text skips both calls and
    // yields just the terminator.
    const int units = length ? ::MultiByteToWideChar(CP_ACP, 0, text, length, nullptr, 0) : 0;
    auto* copy = static_cast<WCHAR*>(std::malloc((static_cast<size_t>(units) + 1) * sizeof(WCHAR)));
    if (!copy) return nullptr;
    if (units) ::MultiByteToWideChar(CP_ACP, 0, text, length, copy, units);
    copy[units] = 0;
    return copy;
}
