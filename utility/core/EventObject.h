// Thin classes over the system's events: a kernel handle that keeps its last
// error, an event, an event in the machine-wide namespace that every user may
// open, and a set of handles waited on together. Waits report a TEventWaitResult
// and never throw.
#pragma once

#include <afx.h>

#include <vector>

#include "BasewerkApi.h"

enum TEventWaitResult {
    ewrSignaled = 0,
    ewrTimeout = 1,
    ewrAbandoned = 2,
    ewrFailed = 3,  // the system error is kept as the object's last error
};

class BASEWERK_API CHandleObject {
public:
    CHandleObject() = default;
    CHandleObject(const CHandleObject&) = delete;
    CHandleObject& operator=(const CHandleObject&) = delete;
    virtual ~CHandleObject();

    HANDLE GetHandle() const { return m_hHandle; }
    DWORD GetError() const { return m_dwError; }

protected:
    // Keeps what a Create call gave: a failed call leaves the invalid-handle value
    // and the system error.
    void TakeHandle(HANDLE handle);

    DWORD m_dwError = 0;
    HANDLE m_hHandle = INVALID_HANDLE_VALUE;
};

class BASEWERK_API CEventObject : public CHandleObject {
public:
    // An unnamed auto-reset event, not signalled; noEvent leaves the making to a
    // derived class.
    explicit CEventObject(bool noEvent = false);
    // An auto-reset event of that name, not signalled; an existing one is opened.
    explicit CEventObject(LPCTSTR name);
    CEventObject(SECURITY_ATTRIBUTES* attributes, int manualReset, int initialState, LPCTSTR name);
    ~CEventObject() override;

    void SetEvent();
    void ResetEvent();
    void PulseEvent();
    // An event that could not be made fails every wait (ERROR_INVALID_HANDLE).
    TEventWaitResult WaitFor(unsigned long milliseconds);
};

// An event named "Global\<name>" with a null access list, so every session and
// user of the machine may open it; a system without security gets the plain name.
class BASEWERK_API CGlobalEventObject : public CEventObject {
public:
    CGlobalEventObject(int manualReset, int initialState, LPCTSTR name);
    explicit CGlobalEventObject(LPCTSTR name);
    ~CGlobalEventObject() override;

private:
    void Make(int manualReset, int initialState, LPCTSTR name);
    CString CreateGlobalName(LPCTSTR name);
    bool Initialize();
    void Uninitialize();

    SECURITY_ATTRIBUTES m_SecurityAttributes;
    SECURITY_DESCRIPTOR m_SecurityDescriptor;
};

// Handles waited on together. The handles stay their owners': the set never
// closes them. The system waits on at most MAXIMUM_WAIT_OBJECTS at once; a larger
// (or empty) set fails every wait.
class BASEWERK_API CEvents {
public:
    CEvents() = default;
    CEvents(const CEvents&) = delete;
    CEvents& operator=(const CEvents&) = delete;
    virtual ~CEvents();

    // The index of the new handle.
    DWORD AddEvent(HANDLE handle);
    DWORD AddEvent(CEventObject* event);
    DWORD GetCount() const { return m_dwCount; }
    HANDLE* GetHandles() { return m_Handles.data(); }
    DWORD GetError() const { return m_dwError; }
    void RemoveAll();

    void SetEvents();
    void ResetEvents();
    void PulseEvents();
    TEventWaitResult WaitForAll(unsigned long milliseconds);
    TEventWaitResult WaitForOne(unsigned long milliseconds);
    // which: the handle signalled or abandoned; the invalid-handle value on a
    // time-out or failure.
    TEventWaitResult WaitForOne(unsigned long milliseconds, HANDLE& which);

protected:
    HANDLE GetHandle(unsigned long index) { return m_Handles[index]; }
    void SetHandle(int index, HANDLE handle) { m_Handles[index] = handle; }

private:
    TEventWaitResult Wait(BOOL all, unsigned long milliseconds, HANDLE* which);

    std::vector<HANDLE> m_Handles;
    DWORD m_dwCount = 0;
    DWORD m_dwError = 0;
};
