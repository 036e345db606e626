/*
 * Wraps event handles so that creating and waiting report through stored errors and result codes.
 * The constructors pass what CreateEvent returned to TakeHandle, which keeps either the handle or
 * the error, and the base destructor closes the handle. The global variant tells its base to
 * create nothing, prepares the security data and then creates the event itself. The set keeps
 * borrowed handles and sends its waits through one method, which turns the system's result into a
 * code and, if asked, a handle.
 */
#include "EventObject.h"

#include <cstring>

namespace {

// Both values mean that there is no handle: CreateEvent fails with null, while an object that
// holds nothing keeps the invalid-handle value.
bool Usable(HANDLE handle) { return handle && handle != INVALID_HANDLE_VALUE; }

}  // namespace

// ---- CHandleObject ----------------------------------------------------------

CHandleObject::~CHandleObject() {
    if (Usable(m_hHandle)) CloseHandle(m_hHandle);
}

// Expects that the object holds no handle yet, since an earlier one would be overwritten without
// being closed. It must directly follow the Create call, as another system call could replace the
// last error.
void CHandleObject::TakeHandle(HANDLE handle) {
    if (Usable(handle)) {
        m_hHandle = handle;
    } else {
        m_hHandle = INVALID_HANDLE_VALUE;
        m_dwError = GetLastError();
    }
}

// ---- CEventObject -----------------------------------------------------------

CEventObject::CEventObject(bool noEvent) {
    if (!noEvent) TakeHandle(CreateEvent(nullptr, FALSE, FALSE, nullptr));
}

CEventObject::CEventObject(LPCTSTR name) { TakeHandle(CreateEvent(nullptr, FALSE, FALSE, name)); }

CEventObject::CEventObject(SECURITY_ATTRIBUTES* attributes, int manualReset, int initialState,
                           LPCTSTR name) {
    TakeHandle(CreateEvent(attributes, manualReset, initialState, name));
}

CEventObject::~CEventObject() = default;

// The leading :: is needed here and in the next two methods: the plain name would find the member,
// which takes no handle.
void CEventObject::SetEvent() { ::SetEvent(m_hHandle); }

void CEventObject::ResetEvent() { ::ResetEvent(m_hHandle); }

void CEventObject::PulseEvent() { ::PulseEvent(m_hHandle); }

TEventWaitResult CEventObject::WaitFor(unsigned long milliseconds) {
    // The invalid-handle value is also the current process's pseudo handle: a
    // wait on it would never end.
    if (!Usable(m_hHandle)) {
        m_dwError = ERROR_INVALID_HANDLE;
        return ewrFailed;
    }
    switch (WaitForSingleObject(m_hHandle, milliseconds)) {
        case WAIT_OBJECT_0:
            return ewrSignaled;
        case WAIT_TIMEOUT:
            return ewrTimeout;
        case WAIT_ABANDONED:
            return ewrAbandoned;
        default:
            m_dwError = GetLastError();
            return ewrFailed;
    }
}

// ---- CGlobalEventObject -----------------------------------------------------

CGlobalEventObject::CGlobalEventObject(int manualReset, int initialState, LPCTSTR name)
    : CEventObject(true) {
    Make(manualReset, initialState, name);
}

CGlobalEventObject::CGlobalEventObject(LPCTSTR name) : CEventObject(true) {
    Make(FALSE, FALSE, name);
}

CGlobalEventObject::~CGlobalEventObject() { Uninitialize(); }

void CGlobalEventObject::Make(int manualReset, int initialState, LPCTSTR name) {
    if (Initialize()) {
        CString global = CreateGlobalName(name);
        TakeHandle(CreateEvent(&m_SecurityAttributes, manualReset, initialState, global));
    } else {
        TakeHandle(CreateEvent(nullptr, manualReset, initialState, name));
    }
}

CString CGlobalEventObject::CreateGlobalName(LPCTSTR name) {
    CString global;
    global.Format(_T("Global\\%s"), name ? name : _T(""));
    return global;
}

bool CGlobalEventObject::Initialize() {
    std::memset(&m_SecurityAttributes, 0, sizeof m_SecurityAttributes);
    std::memset(&m_SecurityDescriptor, 0, sizeof m_SecurityDescriptor);
    if (!InitializeSecurityDescriptor(&m_SecurityDescriptor, SECURITY_DESCRIPTOR_REVISION))
        return false;
    // TRUE says that a list is present, and a present but null list admits everyone; an empty list
    // would admit nobody.
    if (!SetSecurityDescriptorDacl(&m_SecurityDescriptor, TRUE, nullptr, FALSE)) return false;
    m_SecurityAttributes.nLength = sizeof m_SecurityAttributes;
    // The attributes only point to the descriptor, so both are members and outlive the CreateEvent
    // call that reads them.
    m_SecurityAttributes.lpSecurityDescriptor = &m_SecurityDescriptor;
    m_SecurityAttributes.bInheritHandle = FALSE;
    return true;
}

void CGlobalEventObject::Uninitialize() {}

// ---- CEvents ----------------------------------------------------------------

CEvents::~CEvents() = default;

DWORD CEvents::AddEvent(HANDLE handle) {
    m_Handles.reserve(m_Handles.size() + 1);
    m_Handles.push_back(handle);
    // The count rises only after the push, so a failed allocation leaves it equal to the vector's
    // size. The old count is the index: the third handle gets 2.
    return m_dwCount++;
}

DWORD CEvents::AddEvent(CEventObject* event) {
    return AddEvent(event ? event->GetHandle() : INVALID_HANDLE_VALUE);
}

void CEvents::RemoveAll() {
    // Swapping with an empty vector also gives up the memory, which clear() need not do; a pointer
    // obtained from GetHandles is invalid afterwards.
    std::vector<HANDLE>().swap(m_Handles);
    m_dwCount = 0;
}

void CEvents::SetEvents() {
    for (HANDLE handle : m_Handles) ::SetEvent(handle);
}

void CEvents::ResetEvents() {
    for (HANDLE handle : m_Handles) ::ResetEvent(handle);
}

void CEvents::PulseEvents() {
    for (HANDLE handle : m_Handles) ::PulseEvent(handle);
}

TEventWaitResult CEvents::WaitForAll(unsigned long milliseconds) {
    return Wait(TRUE, milliseconds, nullptr);
}

TEventWaitResult CEvents::WaitForOne(unsigned long milliseconds) {
    return Wait(FALSE, milliseconds, nullptr);
}

TEventWaitResult CEvents::WaitForOne(unsigned long milliseconds, HANDLE& which) {
    return Wait(FALSE, milliseconds, &which);
}

TEventWaitResult CEvents::Wait(BOOL all, unsigned long milliseconds, HANDLE* which) {
    if (which) *which = INVALID_HANDLE_VALUE;
    DWORD result = WaitForMultipleObjects(m_dwCount, m_Handles.data(), all, milliseconds);
    // When waiting for one handle, the offset from WAIT_OBJECT_0 is its index: an offset of 2
    // selects m_Handles[2]. If several are signalled, the lowest index is reported.
    if (result >= WAIT_OBJECT_0 && result < WAIT_OBJECT_0 + m_dwCount) {
        if (which) *which = m_Handles[result - WAIT_OBJECT_0];
        return ewrSignaled;
    }
    if (result >= WAIT_ABANDONED_0 && result < WAIT_ABANDONED_0 + m_dwCount) {
        if (which) *which = m_Handles[result - WAIT_ABANDONED_0];
        return ewrAbandoned;
    }
    if (result == WAIT_TIMEOUT) return ewrTimeout;
    if (result == WAIT_FAILED) m_dwError = GetLastError();
    return ewrFailed;
}
