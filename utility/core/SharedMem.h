// A block of memory of fixed size shared by every process that opens the same
// name, with a named mutex for whole-block reads and writes and a named event by
// which a write wakes the other processes: each process's notify thread then runs
// the callbacks registered there.
#pragma once

#include <afx.h>

#include <atomic>
#include <memory>

#include "BasewerkApi.h"
#include "CallBackEx.h"

class BASEWERK_API CSharedMem {
public:
    // Without a name (or with an empty one) the block is named by a new GUID
    // text, so only a process that learns GetName shares it.
    explicit CSharedMem(DWORD size = 4096, LPCTSTR name = nullptr);
    CSharedMem(const CSharedMem&) = delete;
    CSharedMem& operator=(const CSharedMem&) = delete;
    virtual ~CSharedMem();

    bool IsInitialized() const { return m_bInitialized; }
    // Whether this object made the block (it did not exist before).
    bool GetOwner() const { return m_bOwner; }
    bool GetAbort() const { return m_bAbort; }
    DWORD GetSize() const { return m_Size; }
    CString GetName() const { return m_Name; }

    // Callbacks called with (0, 0) in the notify thread when another process
    // writes; the object owns them.
    CCallBackArrayEx* GetCallBacks() { return &m_CallBacks; }
    CEvent* GetEventNotify() { return m_pEventNotify.get(); }
    CEvent* GetEventQuit() { return m_pEventQuit.get(); }

    // The block's mutex, waiting without limit; nothing without one.
    void Lock();
    void Unlock();

    // min(count, size - offset) bytes at the offset, their number in done; false
    // (done 0) for an offset not below the size. No lock: a write sets the
    // protected flag and wakes the other processes' notify threads.
    bool Read(void* buffer, DWORD count, DWORD* done, DWORD offset);
    bool Write(const void* data, DWORD count, DWORD* done, DWORD offset);
    // The same under the block's mutex.
    bool SafeRead(void* buffer, DWORD count, DWORD* done, DWORD offset);
    bool SafeWrite(const void* data, DWORD count, DWORD* done, DWORD offset);
    // Every byte of the block to zero (no lock, no notification).
    void Free();

    // Set by this process's own writes, so that its notify thread does not call
    // its callbacks for them.
    void Protect() { m_bProtected = true; }
    void UnProtect() { m_bProtected = false; }
    bool Protected() const { return m_bProtected; }

protected:
    bool Initialize(DWORD size, LPCTSTR name);
    void Uninitialize();

private:
    static UINT AFX_CDECL ThreadProc(LPVOID sharedMem);
    void StopNotifyThread();

    CCallBackArrayEx m_CallBacks;
    std::unique_ptr<CEvent> m_pEventQuit;
    std::unique_ptr<CEvent> m_pEventNotify;
    std::unique_ptr<CMutex> m_pMutex;
    // The framework's thread object deletes itself as the thread ends; the end is
    // awaited on a handle of this object's own.
    CWinThread* m_pThread = nullptr;
    HANDLE m_hThread = nullptr;
    BYTE* m_pView = nullptr;
    std::atomic<bool> m_bAbort{false};
    bool m_bInitialized = false;
    bool m_bOwner = false;
    std::atomic<bool> m_bProtected{false};
    HANDLE m_hMapping = nullptr;
    DWORD m_Size = 0;
    CString m_Name;
};
