// Callbacks and their list.
#include "CallBackEx.h"

#include <memory>

CCallBackEx::CCallBackEx(int id, CObject* target, TCallBackFunction function) {
    Initialize();
    m_id = id;
    m_target = target;
    m_function = function;
}

CCallBackEx::~CCallBackEx() = default;

void CCallBackEx::Initialize() {
    m_id = 0;
    m_target = nullptr;
    m_function = nullptr;
}

// A callback made without a target or function has nothing to call.
bool CCallBackEx::Perform(long a, unsigned int b) {
    if (m_target == nullptr || m_function == nullptr) return false;
    return (m_target->*m_function)(a, b);
}

int CCallBackEx::GetHandle() { return m_id; }

CCallBackArrayEx::CCallBackArrayEx() = default;

CCallBackArrayEx::~CCallBackArrayEx() = default;

int CCallBackArrayEx::Add(int id, CObject* target, TCallBackFunction function) {
    // The new callback goes straight to the other overload, which also frees it if the append
    // throws.
    return Add(new CCallBackEx(id, target, function));
}

int CCallBackArrayEx::Add(CCallBackEx* callback) {
    // Holds the callback while the array may throw for lack of memory. Without release after a
    // successful append, it would be deleted here and the list would keep a dangling pointer.
    std::unique_ptr<CCallBackEx> owned(callback);
    int index = static_cast<int>(CPtrArray::Add(callback));
    owned.release();
    return index;
}

int CCallBackArrayEx::Find(int id) {
    int count = GetCount();
    // Add accepts an identifier twice, so the lowest index wins.
    for (int i = 0; i < count; ++i)
        if (GetCallback(i)->GetHandle() == id) return i;
    return -1;
}

CCallBackEx* CCallBackArrayEx::GetCallback(int index) {
    return static_cast<CCallBackEx*>(GetAt(index));
}

int CCallBackArrayEx::GetCount() { return static_cast<int>(GetSize()); }

void CCallBackArrayEx::DeleteAt(int index) {
    // Fetched before RemoveAt, which moves the later entries down one place.
    CCallBackEx* callback = GetCallback(index);
    RemoveAt(index);
    delete callback;
}

void CCallBackArrayEx::Clear() {
    while (GetCount() > 0) DeleteAt(0);
}

void CCallBackArrayEx::DeleteAll() { Clear(); }

bool CCallBackArrayEx::PerformAll(long a, unsigned int b) {
    // The count is taken once, so a callback appended during the pass waits for the next one. A
    // called function must not remove entries meanwhile.
    int count = GetCount();
    for (int i = 0; i < count; ++i) GetCallback(i)->Perform(a, b);
    return true;
}
