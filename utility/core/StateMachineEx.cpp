/*
 * Runs state objects looked up by name, each Execute choosing its successor. States are added
 * before Start, which calls main directly or lets the thread base run it. The map only points at
 * the states, so the machine's destructor is what deletes them, and they must come from new.
 */
#include "StateMachineEx.h"

// ---- CStateEx ---------------------------------------------------------------

int CStateEx::m_nInstanceCount = 0;

CStateEx::CStateEx(CString name, CStateMachineEx* machine) : m_pStateMachine(machine) {
    if (name.IsEmpty()) {
        m_StateName.Format(_T("STATE_%d"), m_nInstanceCount);
    } else {
        m_StateName = name;
    }
    // Named states count too: an unnamed state made after one named state is "STATE_1".
    ++m_nInstanceCount;
}

CStateEx::~CStateEx() = default;

bool CStateEx::SetStateName(CString name) {
    if (name.IsEmpty()) return false;
    // A map that already holds this state keeps it under the old name.
    m_StateName = name;
    return true;
}

// ---- CStateMapEx ------------------------------------------------------------

CStateMapEx::CStateMapEx() : CMapStringToPtr(10) {}

CStateMapEx::~CStateMapEx() { RemoveAll(); }

bool CStateMapEx::AddState(CStateEx* state) {
    if (!state) return false;
    void* present = nullptr;
    CString name = state->GetStateName();
    if (Lookup(name, present)) return false;
    SetAt(name, state);
    return true;
}

CStateEx* CStateMapEx::operator[](CString name) {
    void* state = nullptr;
    return Lookup(name, state) ? static_cast<CStateEx*>(state) : nullptr;
}

int CStateMapEx::GetSize() const { return int(GetCount()); }

bool CStateMapEx::UnallocateMemory() {
    POSITION position = GetStartPosition();
    while (position) {
        CString name;
        void* state = nullptr;
        // The position moves on before the state is deleted.
        GetNextAssoc(position, name, state);
        delete static_cast<CStateEx*>(state);
    }
    RemoveAll();
    return true;
}

// ---- CStateMachineEx --------------------------------------------------------

CStateMachineEx::CStateMachineEx() = default;

CStateMachineEx::~CStateMachineEx() {
    // The thread may be inside a state's Execute, so it is stopped before the states go.
    if (m_bUseOwnThread) stop(0);
    m_States.UnallocateMemory();
}

bool CStateMachineEx::AddState(CStateEx* state) { return m_States.AddState(state); }

bool CStateMachineEx::UseSeparateThread(bool separate) {
    m_bUseOwnThread = separate;
    return true;
}

bool CStateMachineEx::Start() { return m_bUseOwnThread ? start() : main(); }

bool CStateMachineEx::main() {
    if (m_States.GetSize() == 0) return false;
    CString name = _T("STATE_INIT");
    for (;;) {
        CStateEx* state = m_States[name];
        if (!state) return false;
        name = state->Execute();
        // The quit name is tested before any lookup, so it needs no state. A state may answer its
        // own name to run again.
        if (name == _T("QUIT_STATEMACHINE")) return true;
    }
}
