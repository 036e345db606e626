/*
 * Takes snapshots of the running processes and finds, messages or ends one by number, name or
 * dictionary entry. RefreshContent fills temporary records from the toolhelp list or the
 * performance data, depending on the platform, adds window handles and titles, and copies them
 * into m_Tasks. The FindIndex overloads refresh before they search, and Find, Exists, Kill,
 * SendMessageW and Terminate build on them. An index or CTaskInfo pointer refers to a reused slot,
 * so it may stand for another process after the next full refresh.
 */
#include "TaskManager.h"

#include <win32/toolhelp.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Dictionary.h"
#include "PerfProcessData.h"
#include "Utility.h"

namespace {

// Written as three hexadecimal digits this gives the subkey "009", the English counter names,
// which is why ReadCounterNames can search for English text.
constexpr DWORD kLanguage = 9;
constexpr DWORD kFirstBuffer = 51200;
constexpr DWORD kBufferStep = 25600;
// The performance data is another part's answer: it may not grow without end.
constexpr DWORD kBufferLimit = 64 * 1024 * 1024;

int ListToolhelp(_TASK_LIST* records, int capacity) {
    // The functions are looked up at run time, so the program also starts where KERNEL32 lacks
    // them; the list is then empty.
    typedef HANDLE(WINAPI * SnapshotFn)(DWORD, DWORD);
    typedef BOOL(WINAPI * WalkFn)(HANDLE, LPPROCESSENTRY32);
    HMODULE kernel = ::GetModuleHandle(_T("KERNEL32.DLL"));
    if (kernel == nullptr) return 0;
    auto snapshot = reinterpret_cast<SnapshotFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "CreateToolhelp32Snapshot")));
    auto first = reinterpret_cast<WalkFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "Process32First")));
    auto next = reinterpret_cast<WalkFn>(
        reinterpret_cast<void*>(::GetProcAddress(kernel, "Process32Next")));
    if (!snapshot || !first || !next) return 0;
    HANDLE shot = snapshot(TH32CS_SNAPPROCESS, 0);
    if (shot == INVALID_HANDLE_VALUE) return 0;
    PROCESSENTRY32 entry{};
    // Process32First fails unless the record's size is set beforehand.
    entry.dwSize = sizeof entry;
    int count = 0;
    // The count rises only after a record was filled, so it is both the next free slot and the
    // result; the walk stops at capacity before writing past the array.
    for (BOOL more = first(shot, &entry); more && count < capacity;
         more = next(shot, &entry), ++count) {
        entry.szExeFile[MAX_PATH - 1] = 0;
        CString path(entry.szExeFile);
        ::lstrcpyn(records[count].ProcessName, path.Mid(path.ReverseFind(_T('\\')) + 1), MAX_PATH);
        records[count].dwFlags = 0;
        records[count].dwProcessId = entry.th32ProcessID;
    }
    ::CloseHandle(shot);
    return count;
}

// The value name of the "Process" object and the index of its "ID Process"
// counter, from the counter names of the system's language.
bool ReadCounterNames(CString& objectName, DWORD& idCounter) {
    CString path;
    path.Format(_T("%s\\%03x"), _T("software\\microsoft\\windows nt\\currentversion\\perflib"),
                kLanguage);
    HKEY key = nullptr;
    if (::RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    std::vector<TCHAR> text;
    // The first query asks only for the size in bytes; the second reads the text.
    bool read =
        ::RegQueryValueEx(key, _T("Counters"), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    if (read) {
        // Two spare characters leave room for the terminators written below, even when the value
        // fills the whole size reported.
        text.assign(size / sizeof(TCHAR) + 2, 0);
        read = ::RegQueryValueEx(key, _T("Counters"), nullptr, &type,
                                 reinterpret_cast<BYTE*>(text.data()), &size) == ERROR_SUCCESS;
    }
    ::RegCloseKey(key);
    if (!read) return false;
    // Walked within what was read, whether or not the list is terminated.
    const size_t end = std::min<size_t>(size / sizeof(TCHAR), text.size() - 2);
    text[end] = 0;
    text[end + 1] = 0;
    // The list alternates between index and name, so the item before a name is its index. From
    // "230", "Process" the object name becomes "230", the value name that ListPerfData queries.
    CString previous;
    bool found = false;
    for (size_t at = 0; at < end;) {
        CString item(text.data() + at);
        if (item.CompareNoCase(_T("process")) == 0) {
            objectName = previous;
            found = true;
        } else if (item.CompareNoCase(_T("id process")) == 0) {
            idCounter = static_cast<DWORD>(CUtility::StrToInteger(previous));
        }
        previous = item;
        // The extra 1 steps over the terminator and also moves the walk on past an empty item, so
        // the loop cannot stand still.
        at += item.GetLength() + 1;
    }
    // Only the object name decides the result; without an "ID Process" entry idCounter keeps the
    // caller's value.
    return found;
}

int ListPerfData(_TASK_LIST* records, int capacity) {
    CString objectName;
    DWORD idCounter = 0;
    if (!ReadCounterNames(objectName, idCounter)) return 0;
    std::vector<BYTE> buffer;
    DWORD size = kFirstBuffer;
    LONG result = ERROR_MORE_DATA;
    // The size needed is not known beforehand, so the buffer grows until the data fits: 51200
    // bytes, then 76800, then 102400 and so on. Another error ends the loop at once.
    while (result == ERROR_MORE_DATA) {
        buffer.assign(size, 0);
        // Set anew for each try, because the performance key does not return a usable size along
        // with ERROR_MORE_DATA.
        DWORD got = size;
        DWORD type = 0;
        result = ::RegQueryValueEx(HKEY_PERFORMANCE_DATA, objectName, nullptr, &type, buffer.data(),
                                   &got);
        if (result == ERROR_SUCCESS) {
            // Cut to what was delivered, so that the reader's bound is the end of the data and not
            // of the buffer.
            buffer.resize(std::min(got, size));
        } else if (result == ERROR_MORE_DATA) {
            // The limit is tested before growing, so the last try is the first size at or above
            // it: 67123200 bytes against a limit of 67108864.
            if (size >= kBufferLimit) break;
            size += kBufferStep;
        }
    }
    ::RegCloseKey(HKEY_PERFORMANCE_DATA);
    if (result != ERROR_SUCCESS) return 0;
    return ReadPerfProcesses(buffer.data(), buffer.size(), idCounter, records, capacity);
}

// Asks for the debug privilege, which opens other users' processes; the list is
// taken whether or not it is granted.
void EnableDebugPrivilege() {
    // The privilege stays enabled in the process token after this returns, so a later OpenProcess
    // in CTaskInfo::Kill profits from it too.
    HANDLE token = nullptr;
    if (!::OpenProcessToken(::GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) {
        std::printf("OpenProcessToken failed with %d\n", static_cast<int>(::GetLastError()));
        return;
    }
    TOKEN_PRIVILEGES privileges{};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (!::LookupPrivilegeValue(nullptr, SE_DEBUG_NAME, &privileges.Privileges[0].Luid)) {
        std::printf("LookupPrivilegeValue failed with %d\n", static_cast<int>(::GetLastError()));
    } else {
        ::AdjustTokenPrivileges(token, FALSE, &privileges, sizeof privileges, nullptr, nullptr);
        // AdjustTokenPrivileges reports success even when the privilege was not granted; only the
        // last error tells, and it must be read before another call changes it.
        const DWORD error = ::GetLastError();
        if (error != ERROR_SUCCESS)
            std::printf("AdjustTokenPrivileges failed with %d\n", static_cast<int>(error));
    }
    ::CloseHandle(token);
}

}  // namespace

// ---- CTaskInfo -------------------------------------------------------------

CTaskInfo::CTaskInfo() { _Initialize(); }

CTaskInfo::~CTaskInfo() { _Uninitialize(); }

void CTaskInfo::_Initialize() {
    m_dwProcessId = 0;
    m_dwInheritedFromProcessId = 0;
    m_dwFlags = 0;
    // Marks a slot that no snapshot has filled. RefreshContent clears the handle in its records
    // first, so null there means a process without a window.
    m_hwnd = reinterpret_cast<HWND>(-1);
    m_strProcessName = _T("Unknown Process");
    m_strWindowTitle = _T("Unknown Window Title");
}

_TASK_LIST CTaskInfo::GetInfos() const {
    // Starting from zeros keeps the unused ends of the text fields defined; longer texts are cut
    // to MAX_PATH - 1 characters and terminated.
    _TASK_LIST infos{};
    infos.dwProcessId = m_dwProcessId;
    infos.dwInheritedFromProcessId = m_dwInheritedFromProcessId;
    infos.dwFlags = m_dwFlags;
    infos.hwnd = m_hwnd;
    ::lstrcpyn(infos.ProcessName, m_strProcessName, MAX_PATH);
    ::lstrcpyn(infos.WindowTitle, m_strWindowTitle, MAX_PATH);
    return infos;
}

void CTaskInfo::SetInfos(const _TASK_LIST& infos) {
    _Initialize();
    m_dwProcessId = infos.dwProcessId;
    m_dwInheritedFromProcessId = infos.dwInheritedFromProcessId;
    m_dwFlags = infos.dwFlags;
    m_hwnd = infos.hwnd;
    // Fields are read within their size, terminated or not.
    m_strProcessName =
        CString(infos.ProcessName,
                static_cast<int>(std::find(infos.ProcessName, infos.ProcessName + MAX_PATH, 0) -
                                 infos.ProcessName));
    // An empty field gives an empty title, not the placeholder that _Initialize sets.
    m_strWindowTitle =
        CString(infos.WindowTitle,
                static_cast<int>(std::find(infos.WindowTitle, infos.WindowTitle + MAX_PATH, 0) -
                                 infos.WindowTitle));
}

// Asks or forces the process to end. True from the two WM_CLOSE paths means only that closing was
// requested: the process may still be running, or may refuse. Without force, a process that has no
// window is terminated directly, since there is nothing to send the request to.
bool CTaskInfo::Kill(bool force) {
    if (!force && m_hwnd != nullptr) {
        ::PostMessage(m_hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    HANDLE process = ::OpenProcess(PROCESS_ALL_ACCESS, FALSE, m_dwProcessId);
    if (process == nullptr) {
        ::PostMessage(m_hwnd, WM_CLOSE, 0, 0);
        return true;
    }
    // The process gets exit code 1. The call starts the end and does not wait for it, so the
    // process can still appear in a snapshot taken at once.
    const bool ended = ::TerminateProcess(process, 1) != FALSE;
    ::CloseHandle(process);
    return ended;
}

// Posts despite its name: it returns without waiting for the receiver, and there is no result to
// read.
void CTaskInfo::SendMessageW(UINT message, WPARAM wParam, LPARAM lParam) {
    ::PostMessage(m_hwnd, message, wParam, lParam);
}

// ---- CTaskManager ----------------------------------------------------------

CTaskManager::CTaskManager() { Initialize(); }

CTaskManager::~CTaskManager() { Uninitialize(); }

void CTaskManager::RefreshContent(bool countOnly) {
    OSVERSIONINFO version{};
    version.dwOSVersionInfoSize = sizeof version;
    // On failure the previous snapshot and its count stay in place.
    if (!::GetVersionEx(&version)) return;
    // The records come zero-filled, so fields that a lister leaves alone read as 0 or empty text.
    // They are kept on the heap because each holds two MAX_PATH texts.
    auto records = std::make_unique<_TASK_LIST[]>(MaxTasks);
    int count = 0;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) {
        count = ListToolhelp(records.get(), MaxTasks);
    } else if (version.dwPlatformId == VER_PLATFORM_WIN32_NT) {
        EnableDebugPrivilege();
        count = ListPerfData(records.get(), MaxTasks);
    } else {
        return;
    }
    m_nTaskCount = count;
    // Here the count is new, but m_Tasks still holds the entries of the last full refresh.
    if (countOnly) return;

    struct Walk {
        _TASK_LIST* records;
        int count;
    } walk{records.get(), count};
    // The null handle stays for a process without a top-level window, and CTaskInfo::Kill relies
    // on it to choose between WM_CLOSE and termination.
    for (int i = 0; i < count; ++i) walk.records[i].hwnd = nullptr;
    ::EnumWindows(
        [](HWND window, LPARAM param) -> BOOL {
            // A callback for EnumWindows cannot capture, so the records and their count travel
            // through the parameter.
            auto* w = reinterpret_cast<Walk*>(param);
            DWORD owner = 0;
            ::GetWindowThreadProcessId(window, &owner);
            for (int i = 0; i < w->count; ++i) {
                if (w->records[i].dwProcessId != owner) continue;
                // A later window of the same process replaces the handle, but the title only when
                // it has one. With a window titled "Editor" followed by an untitled one, the
                // record keeps the second handle and the title "Editor".
                w->records[i].hwnd = window;
                TCHAR title[MAX_PATH] = {};
                if (::GetWindowText(window, title, MAX_PATH) > 0)
                    std::memcpy(w->records[i].WindowTitle, title, sizeof title);
                break;
            }
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&walk));
    // Slots from count onwards keep their old contents, which is why the searches stop at
    // m_nTaskCount.
    for (int i = 0; i < count; ++i) m_Tasks[i].SetInfos(records[i]);
}

void CTaskManager::List() { RefreshContent(false); }

CTaskInfo* CTaskManager::GetTaskInfo(int index) {
    // Turns the -1 of a failed FindIndex into null, on which the Find overloads depend. Slots
    // beyond the current count are still handed out.
    if (index < 0 || index >= MaxTasks) return nullptr;
    return &m_Tasks[index];
}

int CTaskManager::FindIndex(DWORD processId) {
    RefreshContent(false);
    for (int i = 0; i < m_nTaskCount; ++i)
        if (m_Tasks[i].GetProcessId() == processId) return i;
    return -1;
}

// Compares without regard to case and returns the first match, so of several processes with one
// name the earliest in the snapshot is taken.
int CTaskManager::FindIndex(LPCTSTR name, bool countOnly) {
    if (name == nullptr) return -1;
    RefreshContent(countOnly);
    for (int i = 0; i < m_nTaskCount; ++i)
        if (m_Tasks[i].GetProcessName().CompareNoCase(name) == 0) return i;
    return -1;
}

// The kind is matched without regard to case: "pid" searches by number, "Process" by name. Another
// kind gives -1 without a refresh.
int CTaskManager::FindIndex(LPCTSTR kind, LPCTSTR value) {
    if (kind == nullptr || value == nullptr) return -1;
    if (_tcsicmp(kind, _T("PID")) == 0)
        return FindIndex(static_cast<DWORD>(CUtility::StrToInteger(value)));
    if (_tcsicmp(kind, _T("PROCESS")) == 0) return FindIndex(value, false);
    return -1;
}

// The item's key is the kind and its value the number or name. Both are held in locals so that the
// pointers stay valid during the search.
int CTaskManager::FindIndex(CDictionaryItem* item) {
    if (item == nullptr) return -1;
    const CString key = item->GetKey();
    const CString value = item->GetValue();
    return FindIndex(static_cast<LPCTSTR>(key), static_cast<LPCTSTR>(value));
}

CTaskInfo* CTaskManager::Find(DWORD processId) { return GetTaskInfo(FindIndex(processId)); }
CTaskInfo* CTaskManager::Find(LPCTSTR name, bool countOnly) {
    return GetTaskInfo(FindIndex(name, countOnly));
}
CTaskInfo* CTaskManager::Find(LPCTSTR kind, LPCTSTR value) {
    return GetTaskInfo(FindIndex(kind, value));
}
CTaskInfo* CTaskManager::Find(CDictionaryItem* item) { return GetTaskInfo(FindIndex(item)); }

bool CTaskManager::Exists(DWORD processId) { return FindIndex(processId) != -1; }
bool CTaskManager::Exists(LPCTSTR name) { return FindIndex(name, false) != -1; }

bool CTaskManager::Kill(DWORD processId, bool force) {
    CTaskInfo* task = Find(processId);
    return task != nullptr && task->Kill(force);
}

bool CTaskManager::Kill(LPCTSTR name, bool force) {
    CTaskInfo* task = Find(name, false);
    return task != nullptr && task->Kill(force);
}

// Unlike Kill by name, this searches the entries of the last full refresh, so List or another full
// search has to come first.
bool CTaskManager::KillTask(LPCTSTR name, bool force) {
    CTaskInfo* task = Find(name, true);
    return task != nullptr && task->Kill(force);
}

// The entries are alternatives in order of preference: the first that is found is killed and its
// result returned, even when false, and later entries are left alone.
bool CTaskManager::Kill(CDictionary* dictionary, bool force) {
    if (dictionary == nullptr) return false;
    for (int i = 0; i < dictionary->GetCount(); ++i)
        if (CTaskInfo* task = Find(dictionary->GetItem(i))) return task->Kill(force);
    return false;
}

bool CTaskManager::SendMessageW(int processId, UINT message, WPARAM wParam, LPARAM lParam) {
    CTaskInfo* task = Find(static_cast<DWORD>(processId));
    if (task == nullptr) return false;
    task->SendMessageW(message, wParam, lParam);
    return true;
}

bool CTaskManager::SendMessageW(LPCTSTR name, UINT message, WPARAM wParam, LPARAM lParam) {
    CTaskInfo* task = Find(name, false);
    if (task == nullptr) return false;
    task->SendMessageW(message, wParam, lParam);
    return true;
}

// Here each entry that is found gets the message, not just the first; every lookup takes a new
// snapshot.
void CTaskManager::SendMessageW(CDictionary* dictionary, UINT message, WPARAM wParam,
                                LPARAM lParam) {
    if (dictionary == nullptr) return;
    for (int i = 0; i < dictionary->GetCount(); ++i)
        if (CTaskInfo* task = Find(dictionary->GetItem(i)))
            task->SendMessageW(message, wParam, lParam);
}

// Asks the process to end, waits for it to vanish and then falls back on Kill. The index must come
// from the latest snapshot; findAgain must repeat the same search, since each refresh can move the
// process to another slot.
template <class Again>
bool CTaskManager::TerminateFound(int index, int timeout, bool force, Again findAgain) {
    // A process that is not there counts as ended.
    if (index == -1) return true;
    m_Tasks[index].SendMessageW(TerminateRequest, static_cast<WPARAM>(timeout), force ? 1 : 0);
    const DWORD asked = ::GetTickCount();
    while (findAgain() != -1) {
        ::Sleep(100);
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // gives 32 milliseconds. The test follows the sleep, so even a timeout of 0 allows about
        // 100 milliseconds.
        if (::GetTickCount() - asked >= static_cast<DWORD>(timeout)) break;
    }
    // Searched once more because the process may have ended during the last sleep, and because its
    // slot may have changed.
    const int again = findAgain();
    if (again == -1) return true;
    return m_Tasks[again].Kill(force);
}

bool CTaskManager::Terminate(int processId, int timeout, bool force) {
    const DWORD id = static_cast<DWORD>(processId);
    return TerminateFound(FindIndex(id), timeout, force, [&] { return FindIndex(id); });
}

// By name the wait ends early only when no process of that name is left. With two of them, the
// request goes to the first, and the one found after the timeout is killed.
bool CTaskManager::Terminate(LPCTSTR name, int timeout, bool force) {
    return TerminateFound(FindIndex(name, false), timeout, force,
                          [&] { return FindIndex(name, false); });
}

void CTaskManager::Terminate(CDictionary* dictionary, int timeout, bool force) {
    if (dictionary == nullptr) return;
    // The process number is copied out before Terminate refreshes the array that task points into.
    // Entries are handled one after another, so the waits add up: three that do not react within
    // 5000 milliseconds take at least 15 seconds.
    for (int i = 0; i < dictionary->GetCount(); ++i)
        if (CTaskInfo* task = Find(dictionary->GetItem(i)))
            Terminate(static_cast<int>(task->GetProcessId()), timeout, force);
}
