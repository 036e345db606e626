#include "Task.h"

#include <algorithm>
#include <cstdint>
#include <new>

namespace {

constexpr UINT kQuitMessage = WM_USER;
constexpr UINT kLastTaskMessage = WM_USER + 0xFFFF;

}  // namespace

CTask::CTask() { _Initialize(); }

CTask::~CTask() { _Uninitialize(); }

bool CTask::_Initialize() {
    _SetClassName(_T("CTask"));
    _SetObjectName(_T("Task"));
    EnableLocalize();
    m_dwTerminateTimeout = 4000;
    m_dwTerminateSleepTime = 10;
    m_hQueueReady = CreateEvent(nullptr, FALSE, FALSE, nullptr);
    return true;
}

bool CTask::_Uninitialize() {
    if (m_bRunning) Stop();
    // Timers of this task left in the map would send a later timer of the same id
    // to a task that is gone.
    {
        CSingleLock lock(&TimerSection(), TRUE);
        auto& timers = TimerMap();
        POSITION position = timers.GetStartPosition();
        while (position) {
            unsigned int id = 0;
            CTask* task = nullptr;
            timers.GetNextAssoc(position, id, task);
            if (task == this) timers.RemoveKey(id);
        }
        if (timers.GetCount() == 0) timers.RemoveAll();
    }
    if (m_hQueueReady) CloseHandle(m_hQueueReady);
    m_hQueueReady = nullptr;
    return true;
}

// The timer map and its lock are made in the library's own storage and never
// destroyed: a task may end after the library's static objects are gone (a
// program's static task at its exit). Neither holds memory of its own once every
// timer is gone (the map gives its table back when it empties), so the library
// leaves nothing behind when it is unloaded.
CCriticalSection& CTask::TimerSection() {
    alignas(CCriticalSection) static unsigned char storage[sizeof(CCriticalSection)];
    static CCriticalSection* section = new (storage) CCriticalSection;
    return *section;
}

CMap<unsigned int, unsigned int, CTask*, CTask*&>& CTask::TimerMap() {
    using Map = CMap<unsigned int, unsigned int, CTask*, CTask*&>;
    alignas(Map) static unsigned char storage[sizeof(Map)];
    static Map* timers = new (storage) Map(10);
    return *timers;
}

// ---- running and stopping ---------------------------------------------------

void CTask::Run() {
    if (m_bRunning) return;
    m_dwStartTick = GetTickCount();
    InitializeThread();
    m_bRunning = true;
}

void CTask::Stop() {
    if (!m_bRunning) return;
    UninitializeThread();
    DWORD elapsed = GetTickCount() - m_dwStartTick;
    CString line;
    line.Format(_T("Thread duration (%s) : %d:%02d:%02d:%03d\r\n"), GetDescription().GetString(),
                int(elapsed / 3600000), int(elapsed / 60000 % 60), int(elapsed / 1000 % 60),
                int(elapsed % 1000));
    _Debug(line);
    m_bRunning = false;
}

void CTask::Stop(unsigned long milliseconds) {
    DWORD configured = m_dwTerminateTimeout;
    m_dwTerminateTimeout = milliseconds;
    Stop();
    m_dwTerminateTimeout = configured;
}

bool CTask::InitializeThread() {
    OnInitialize();
    ResetEvent(m_hQueueReady);
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, ThreadProc, this, 0, &id);
    if (!thread) {
        TraceLastError();
        OnUninitialize();
        return false;
    }
    m_hThread = thread;
    m_dwThreadID = id;
    // A message posted before the worker has its queue would be lost.
    HANDLE either[2] = {m_hQueueReady, m_hThread};
    WaitForMultipleObjects(2, either, FALSE, INFINITE);
    return true;
}

bool CTask::UninitializeThread() {
    PostThreadMessageW(kQuitMessage, 0, 0);
    if (!_WaitForThreadEnd(m_hThread, m_dwTerminateTimeout)) {
        Terminate();
        // The layer ends the thread at its next wait: let it unwind before the
        // task forgets it, so it never runs on a task that is gone.
        WaitForSingleObject(m_hThread, INFINITE);
    }
    if (m_hThread && m_hThread != INVALID_HANDLE_VALUE) CloseHandle(m_hThread);
    m_hThread = INVALID_HANDLE_VALUE;
    m_dwThreadID = 0xFFFFFFFF;
    OnUninitialize();
    return true;
}

bool CTask::_WaitForThreadEnd(HANDLE thread, unsigned long milliseconds) {
    // Elapsed ticks, not a deadline: "now + timeout" wraps near the tick count's
    // end and would pass at once.
    DWORD start = GetTickCount();
    DWORD code = 0;
    for (;;) {
        if (!GetExitCodeThread(thread, &code)) {
            TraceLastError();
            return true;
        }
        if (code != STILL_ACTIVE) return true;
        DWORD elapsed = GetTickCount() - start;
        if (elapsed > milliseconds) return false;
        CString line;
        line.Format(_T("Waiting for %s Thread Ending... (SleepTime: %d)"),
                    _GetObjectName().GetString(), int(m_dwTerminateSleepTime));
        _Debug(line);
        // A sleep time read from a file never holds the wait past its timeout.
        Sleep(DWORD(
            std::min<uint64_t>(m_dwTerminateSleepTime, uint64_t(milliseconds) - elapsed + 1)));
    }
}

bool CTask::WaitingForThreadEnd(unsigned long milliseconds) {
    return _WaitForThreadEnd(m_hThread, milliseconds);
}

bool CTask::WaitingForThreadEnd2(unsigned long milliseconds) {
    // Without a worker there is nothing to wait for: the invalid-handle value is
    // also the process's own pseudo handle, which a wait would never see end.
    if (m_hThread == INVALID_HANDLE_VALUE) return true;
    if (WaitForSingleObject(m_hThread, milliseconds) == WAIT_OBJECT_0) return true;
    Terminate();
    return false;
}

void CTask::_WaitForActivity() {
    if (m_hThread != INVALID_HANDLE_VALUE) WaitForSingleObject(m_hThread, 1000);
}

void CTask::Terminate() {
    if (m_hThread != INVALID_HANDLE_VALUE) TerminateThread(m_hThread, 0);
}

// ---- the worker -------------------------------------------------------------

DWORD WINAPI CTask::ThreadProc(LPVOID self) {
    auto* task = static_cast<CTask*>(self);
    // The first message call makes the thread's queue.
    MSG msg;
    PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    SetEvent(task->m_hQueueReady);
    if (!task->InitInstance()) {
        task->_Debug(_T("InitInstance failed : ending thread..."));
        return DWORD(task->ExitInstance());
    }
    CString line;
    line.Format(_T("My %s Thread is working (%s)"), task->_GetObjectName().GetString(),
                task->GetDescription().GetString());
    task->_Debug(line);
    task->OnRun();
    return DWORD(task->ExitInstance());
}

bool CTask::OnRun() {
    bool quit = false;
    MSG msg;
    while (!quit) {
        // Wait until the queue holds a message.
        while (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) WaitMessage();
        while (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            _Debug(_T("new message(s) in queue"));
            // The system's own quit message (0) and errors are taken and ignored.
            if (GetMessage(&msg, nullptr, 0, 0) <= 0) continue;
            CString line;
            line.Format(_T("one new message for %s (%s) (%d)..."), _GetObjectName().GetString(),
                        GetDescription().GetString(), int(msg.message) - int(kQuitMessage));
            _Debug(line);
            if (msg.message < kQuitMessage || msg.message > kLastTaskMessage) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            } else if (msg.message == kQuitMessage) {
                OnQuit(unsigned(msg.wParam), LONG(msg.lParam));
                line.Format(_T("TIM_QUIT Message Received (%s) : Exiting %s..."),
                            GetDescription().GetString(), _GetObjectName().GetString());
                _Debug(line);
                quit = true;
            } else if (!OnMessageMap(msg.message, unsigned(msg.wParam), LONG(msg.lParam))) {
                line.Format(_T("Message %d not Handled : (%s)"),
                            int(msg.message) - int(kQuitMessage), GetDescription().GetString());
                _Debug(line);
            }
        }
    }
    return true;
}

// ---- messages and priority --------------------------------------------------

int CTask::PostThreadMessageW(unsigned int message, unsigned int wParam, LONG lParam) {
    if (!m_bRunning) return 0;
    CString line;
    line.Format(_T("CTask::PostThreadMessage(0x%x,0x%x,0x%x) this=0x%llx"), message, wParam,
                unsigned(lParam),
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
    _Debug(line);
    return ::PostThreadMessageW(m_dwThreadID, message, wParam, lParam);
}

int CTask::GetThreadPriority() { return m_bRunning ? ::GetThreadPriority(m_hThread) : 0xFFFF; }

int CTask::SetThreadPriority(int priority) {
    return m_bRunning ? ::SetThreadPriority(m_hThread, priority) : 0;
}

bool CTask::SetTerminateTimeOut(unsigned long milliseconds) {
    m_dwTerminateTimeout = milliseconds;
    return true;
}

// ---- timers -----------------------------------------------------------------

unsigned int CTask::CreateTimer(unsigned int milliseconds) {
    // A lock per call: one lock object shared by the owner's and the worker's
    // threads would let the second pass while the first holds it.
    CSingleLock lock(&TimerSection(), TRUE);
    auto id = unsigned(SetTimer(nullptr, 0, milliseconds, TimerProc));
    if (id) {
        CTask* task = this;
        TimerMap().SetAt(id, task);
    }
    return id;
}

int CTask::DestroyTimer(unsigned int id) {
    CSingleLock lock(&TimerSection(), TRUE);
    int result = KillTimer(nullptr, id);
    auto& timers = TimerMap();
    if (!timers.RemoveKey(id)) {
        CString line;
        line.Format(_T("Timer entry not found (%d)..."), int(id));
        _Debug(line);
    }
    if (timers.GetCount() == 0) timers.RemoveAll();
    return result;
}

void CALLBACK CTask::TimerProc(HWND, UINT, UINT_PTR id, DWORD) {
    CTask* task = nullptr;
    bool found;
    {
        CSingleLock lock(&TimerSection(), TRUE);
        found = TimerMap().Lookup(unsigned(id), task) != FALSE;
    }
    if (found) {
        task->OnTimer(unsigned(id));
    } else {
        CString line;
        line.Format(_T("Did not find the task for timer ID=%d\r\n"), int(id));
        OutputDebugString(line);
    }
}

// ---- hooks ------------------------------------------------------------------

int CTask::ExitInstance() { return 0; }

bool CTask::InitInstance() { return true; }

bool CTask::OnInitialize() { return true; }

bool CTask::OnMessageMap(unsigned int, unsigned int, LONG) { return false; }

bool CTask::OnQuit(unsigned int, LONG) { return true; }

bool CTask::OnTimer(unsigned int) { return false; }

bool CTask::OnUninitialize() {
    _Debug(_T("OnUninitialize()"));
    return true;
}

CString CTask::GetDescription() { return _T("noname"); }

// ---- traces -----------------------------------------------------------------

void CTask::_Debug(LPCTSTR text) {
    if (!text) return;
    CString line;
    line.Format(_T("[%s, %s] %s\r\n"), _GetObjectName().GetString(),
                CUtility::TickToStr(GetTickCount()).GetString(), text);
    OutputDebugString(line);
}

void CTask::TraceLastError() { _Debug(CUtility::GetLastErrorString()); }

// ---- persistence ------------------------------------------------------------

void CTask::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CUtility::ArStoreInt(ar, int(m_dwTerminateTimeout));
        CUtility::ArStoreInt(ar, int(m_dwTerminateSleepTime));
    } else {
        m_dwTerminateTimeout = DWORD(CUtility::ArLoadInt(ar));
        m_dwTerminateSleepTime = DWORD(CUtility::ArLoadInt(ar));
    }
    CCustomObject::Serialize(ar);
}

bool CTask::LoadFromXML(CXMLNodeAbstract* element) {
    if (!element) return false;
    m_dwTerminateTimeout = DWORD(element->ReadInteger(_T("TerminateTimeout"), 4000));
    m_dwTerminateSleepTime = DWORD(element->ReadInteger(_T("TerminateSleepTime"), 10));
    return true;
}

CXMLNodeAbstract* CTask::SaveToXML(CXMLNodeAbstract* parent) {
    if (!parent) return nullptr;
    CXMLNodeAbstract* element = parent->CreateNode(_GetObjectName(), XML_NODE_ELEMENT);
    if (!element) return nullptr;
    element->WriteInteger(_T("TerminateTimeout"), int(m_dwTerminateTimeout));
    element->WriteInteger(_T("TerminateSleepTime"), int(m_dwTerminateSleepTime));
    return element;
}
