#include "Debug.h"

#include <atomic>
#include <mutex>

#include "FreshMutex.h"

namespace {

std::atomic<int> g_trigger{CDebug::DEBUG_VERBOSE};
std::atomic<unsigned int> g_instances{0};
std::atomic<CDebug*> g_debugItf{nullptr};

// Blanks in place of line ends, so that every output keeps one message to a line.
void Flatten(CString& text) {
    text.Replace(_T('\n'), _T(' '));
    text.Replace(_T('\r'), _T(' '));
}

// Callers print through an output they may not have (the debug interface before
// one is set), and such a call does nothing. The compiler takes a member
// function's object to exist: it may drop a plain test of it and read through it
// before the test. So the address goes through an empty assembler statement that
// it cannot see through, and the object is reached only through what comes out.
CDebug* Reachable(CDebug* output) {
    asm("" : "+r"(output));
    return output;
}

}  // namespace

// ---- CDebug

// The mutex is made at the first Print: the library's own outputs are made while
// the program loads, before it has chosen its machine, and a kernel object made
// then would bind the process to another machine's objects.
CDebug::CDebug() { ++g_instances; }

CDebug::~CDebug() = default;

bool CDebug::InitializeMutex() {
    m_pMutex =
        CreateFreshMutex(_T("_%d_Mutex_CDebug_Nb_%d__"), static_cast<int>(g_instances.load()));
    return m_pMutex != nullptr;
}

bool CDebug::PrintV(DEBUG_LEVEL level, LPCTSTR format, va_list args) {
    {
        std::lock_guard<std::mutex> guard(m_makeMutex);
        if (!m_pMutex) InitializeMutex();
    }
    // Without a mutex (no free name was found) the message goes out unserialised.
    std::unique_ptr<CSingleLock> lock;
    if (m_pMutex) lock = std::make_unique<CSingleLock>(m_pMutex.get(), TRUE);
    if (static_cast<int>(level) > g_trigger.load()) return true;
    TCHAR buffer[1024] = {};
    if (format) ::wvsprintf(buffer, format, args);
    CString text(buffer);
    Flatten(text);
    return PrintFormatted(level, text);
}

// The sanitizer's check of the object at the call is off here: a null object is
// allowed.
__attribute__((no_sanitize("null"))) bool CDebug::Print(DEBUG_LEVEL level, LPCTSTR format, ...) {
    CDebug* self = Reachable(this);
    if (!self) return true;
    va_list args;
    va_start(args, format);
    bool result = self->PrintV(level, format, args);
    va_end(args);
    return result;
}

__attribute__((no_sanitize("null"))) bool CDebug::Print(LPCTSTR format, ...) {
    CDebug* self = Reachable(this);
    if (!self) return true;
    va_list args;
    va_start(args, format);
    bool result = self->PrintV(DEBUG_INFO, format, args);
    va_end(args);
    return result;
}

bool CDebug::Forward(CDebug* output, DEBUG_LEVEL level, const CString& text) {
    return output->Print(level, _T("%s"), text.GetString());
}

bool CDebug::SetDebugTrigger(DEBUG_LEVEL level) {
    switch (level) {
        case DEBUG_ERROR:
        case DEBUG_WARNING:
        case DEBUG_INFO:
        case DEBUG_VERBOSE:
            g_trigger = level;
            return true;
        default:
            return false;
    }
}

int CDebug::GetDebugTrigger() { return g_trigger.load(); }

int CDebug::SetDebugItf(CDebug* output) {
    if (!output) return 0;
    g_debugItf = output;
    return 1;
}

CDebug* CDebug::GetDebugItf() { return g_debugItf.load(); }

unsigned int CDebug::GetInstanceCount() { return g_instances.load(); }

void CDebug::ResetStatics(CDebug* output) {
    g_trigger = DEBUG_VERBOSE;
    g_debugItf = output;
}

// ---- CDebugStub

bool CDebugStub::PrintFormatted(DEBUG_LEVEL, CString) { return true; }

// ---- CDebugArray

CDebugArray::~CDebugArray() { RemoveAll(); }

bool CDebugArray::PrintFormatted(DEBUG_LEVEL level, CString text) {
    bool all = true;
    for (INT_PTR i = 0; i < GetSize(); ++i) {
        CDebug* output = GetAt(i);
        if (output && !Forward(output, level, text)) all = false;
    }
    return all;
}

// ---- CDebugModule

bool CDebugModule::SetModuleName(CString name) {
    if (name.IsEmpty()) return false;
    m_strModuleName = name;
    return true;
}

bool CDebugModule::SetDebugParent(CDebug* parent) {
    if (!parent) return false;
    m_pParent = parent;
    return true;
}

bool CDebugModule::PrintFormatted(DEBUG_LEVEL level, CString text) {
    if (m_pParent)
        m_pParent->Print(level, _T("[%s] %s"), m_strModuleName.GetString(), text.GetString());
    return true;
}

// ---- CDebugVisual

int CDebugVisual::SetPrefix(CString prefix) {
    m_strPrefix = prefix;
    return 1;
}

bool CDebugVisual::PrintFormatted(DEBUG_LEVEL, CString) {
    ++m_nCount;
    return true;
}
