// CSharedMem: the shared block, its mutex, its notify event and the notify thread.
#include "SharedMem.h"

#include <tchar.h>

#include <algorithm>
#include <cstring>

#include "Utility.h"

CSharedMem::CSharedMem(DWORD size, LPCTSTR name) { m_bInitialized = Initialize(size, name); }

CSharedMem::~CSharedMem() {
    Uninitialize();
    m_CallBacks.DeleteAll();
    m_Name.Empty();
}

bool CSharedMem::Initialize(DWORD size, LPCTSTR name) {
    m_CallBacks.DeleteAll();
    m_Name = name != nullptr && name[0] != 0 ? CString(name)
                                             : CUtility::GUIDToStr(CUtility::CreateGUID());
    HANDLE mapping =
        ::CreateFileMapping(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, m_Name);
    if (mapping == nullptr) return false;
    m_bOwner = ::GetLastError() != ERROR_ALREADY_EXISTS;
    // Only this object's size is mapped: a block made smaller by another process
    // fails here instead of being used past its end.
    void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, size);
    if (view == nullptr) {
        ::CloseHandle(mapping);
        m_bOwner = false;
        return false;
    }
    m_hMapping = mapping;
    m_pView = static_cast<BYTE*>(view);
    m_Size = size;

    try {
        m_pMutex = std::make_unique<CMutex>(TRUE, m_Name + _T("_Mutex_"));
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    // A process that opened an existing mutex does not own it; its release
    // changes nothing.
    if (m_bOwner) Free();
    m_pMutex->Unlock();

    try {
        m_pEventQuit = std::make_unique<CEvent>(FALSE, FALSE);
        m_pEventNotify = std::make_unique<CEvent>(FALSE, TRUE, m_Name + _T("_Event"));
    } catch (CException* e) {
        e->Delete();
        return false;
    }

    // Started suspended so that the handle to wait on is taken before the thread
    // could end and delete its object.
    m_pThread = ::AfxBeginThread(&CSharedMem::ThreadProc, this, THREAD_PRIORITY_NORMAL, 0,
                                 CREATE_SUSPENDED);
    if (m_pThread == nullptr) return false;
    HANDLE process = ::GetCurrentProcess();
    if (!::DuplicateHandle(process, m_pThread->m_hThread, process, &m_hThread, 0, FALSE,
                           DUPLICATE_SAME_ACCESS))
        m_hThread = nullptr;
    m_pThread->ResumeThread();
    return true;
}

// The thread ends before the callbacks it runs are deleted, and before the
// events it waits on are closed.
void CSharedMem::StopNotifyThread() {
    if (m_pThread == nullptr) return;
    m_bAbort = true;
    m_pEventQuit->SetEvent();
    if (m_hThread != nullptr) {
        ::WaitForSingleObject(m_hThread, INFINITE);
        ::CloseHandle(m_hThread);
        m_hThread = nullptr;
    }
    m_pThread = nullptr;
}

// Whatever a set-up that failed half-way made is released as well.
void CSharedMem::Uninitialize() {
    StopNotifyThread();
    m_CallBacks.DeleteAll();
    m_pEventQuit.reset();
    m_pEventNotify.reset();
    m_pMutex.reset();
    if (m_pView != nullptr) ::UnmapViewOfFile(m_pView);
    m_pView = nullptr;
    if (m_hMapping != nullptr) ::CloseHandle(m_hMapping);
    m_hMapping = nullptr;
    m_Size = 0;
    m_Name.Empty();
    m_bOwner = false;
    m_bInitialized = false;
}

void CSharedMem::Lock() {
    if (m_pMutex) m_pMutex->Lock(INFINITE);
}

void CSharedMem::Unlock() {
    if (m_pMutex) m_pMutex->Unlock();
}

bool CSharedMem::Read(void* buffer, DWORD count, DWORD* done, DWORD offset) {
    if (done != nullptr) *done = 0;
    if (m_pView == nullptr || offset >= m_Size || (buffer == nullptr && count > 0)) return false;
    const DWORD n = std::min(count, m_Size - offset);
    if (n > 0) std::memcpy(buffer, m_pView + offset, n);
    if (done != nullptr) *done = n;
    return true;
}

bool CSharedMem::Write(const void* data, DWORD count, DWORD* done, DWORD offset) {
    if (done != nullptr) *done = 0;
    if (m_pView == nullptr || offset >= m_Size || (data == nullptr && count > 0)) return false;
    const DWORD n = std::min(count, m_Size - offset);
    if (n > 0) std::memcpy(m_pView + offset, data, n);
    if (done != nullptr) *done = n;
    Protect();
    if (m_pEventNotify) m_pEventNotify->PulseEvent();
    return true;
}

bool CSharedMem::SafeRead(void* buffer, DWORD count, DWORD* done, DWORD offset) {
    Lock();
    bool result = Read(buffer, count, done, offset);
    Unlock();
    return result;
}

bool CSharedMem::SafeWrite(const void* data, DWORD count, DWORD* done, DWORD offset) {
    Lock();
    bool result = Write(data, count, done, offset);
    Unlock();
    return result;
}

void CSharedMem::Free() {
    if (m_pView != nullptr) std::memset(m_pView, 0, m_Size);
}

UINT AFX_CDECL CSharedMem::ThreadProc(LPVOID sharedMem) {
    auto* self = static_cast<CSharedMem*>(sharedMem);
    const HANDLE events[2] = {self->m_pEventQuit->m_hObject, self->m_pEventNotify->m_hObject};
    for (;;) {
        const DWORD woken = ::WaitForMultipleObjects(2, events, FALSE, INFINITE);
        if (woken != WAIT_OBJECT_0 + 1) return 0;  // the quit event, or a failed wait
        if (!self->m_bProtected) self->m_CallBacks.PerformAll(0, 0);
        self->m_bProtected = false;
    }
}
