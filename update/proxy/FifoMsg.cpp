// The message queue between the proxy and an emulated device.
#include "FifoMsg.h"

#include <Tracelor.h>

#include <atomic>
#include <cstdint>

#include "TraceModule.h"
#include "Utility.h"

namespace {

std::atomic<int> g_queueCount{0};

// Keeps the low 32 bits of a pointer, for the %X traces only.
unsigned int Address(const void* p) {
    return static_cast<unsigned int>(reinterpret_cast<std::uintptr_t>(p));
}

// Holds the queue's lock (a semaphore of count 1) for a scope.
class CLockHold {
public:
    // Unlike a mutex, a semaphore has no owner: a thread that takes it twice blocks itself, so
    // holds must not be nested.
    explicit CLockHold(HANDLE lock) : m_lock(lock) { ::WaitForSingleObject(m_lock, INFINITE); }
    ~CLockHold() { ::ReleaseSemaphore(m_lock, 1, nullptr); }
    CLockHold(const CLockHold&) = delete;
    CLockHold& operator=(const CLockHold&) = delete;

private:
    HANDLE m_lock;
};

}  // namespace

CFifoMsg::CFifoMsg() : m_lock(::CreateSemaphore(nullptr, 1, 1, nullptr)) {
    CString name;
    name.Format(_T("FIFO_mutex_%i_%lu"), ++g_queueCount, ::GetCurrentProcessId());
    // The event resets itself, so one signal ends one wait, and several messages added before a
    // wait leave just one signal.
    m_event.Reset(::CreateEvent(nullptr, FALSE, FALSE, CUtility::AddPrefixToStr(name)));
}

CFifoMsg::~CFifoMsg() {
    while (Count() > 0) delete static_cast<CDeviceMessage*>(Get());
}

bool CFifoMsg::AddMsg(CDeviceMessage* message) {
    if (message == nullptr) return false;
    CLockHold hold(m_lock.Get());
    TracePrintfA(kDeviceUpdateModule, "CFifoMsg::AddMsg Adding 0x%0X . this=0x%0X",
                 Address(message), Address(this));
    Add(message);
    // Signalled after the message is in the queue, so a woken reader finds it there.
    if (m_event.IsValid()) ::SetEvent(m_event.Get());
    return true;
}

CDeviceMessage* CFifoMsg::TakeFirst() {
    CLockHold hold(m_lock.Get());
    return static_cast<CDeviceMessage*>(Get());
}

CDeviceMessage* CFifoMsg::GetMsg(DWORD timeout) {
    int count = 0;
    {
        CLockHold hold(m_lock.Get());
        count = Count();
        if (count > 0) {
            // The signal of this message is spent with it.
            if (m_event.IsValid()) ::WaitForSingleObject(m_event.Get(), 0);
            return static_cast<CDeviceMessage*>(Get());
        }
    }
    if (!m_event.IsValid()) return nullptr;
    // The lock is free during the wait, or AddMsg could never add. A message added just before the
    // wait isn't missed, since the event stays set until a wait takes it.
    if (::WaitForSingleObject(m_event.Get(), timeout) != WAIT_OBJECT_0) return nullptr;
    CDeviceMessage* message = TakeFirst();
    TracePrintfA(kDeviceUpdateModule, "CFifoMsg::GetMsg Got 0x%0X . this=0x%0X", Address(message),
                 Address(this));
    return message;
}

void CFifoMsg::Wake() {
    // Signals without adding a message, so a waiting GetMsg goes on before its timeout. With no
    // waiter, the signal stays for a later wait.
    if (m_event.IsValid()) ::SetEvent(m_event.Get());
}
