// A state machine of named states: each state does its work and answers the name
// of the next one, from "STATE_INIT" until "QUIT_STATEMACHINE". It runs in the
// caller's thread or in a thread of its own.
#pragma once

#include <afxwin.h>

#include "BasewerkApi.h"
#include "ThreadEx.h"

class CStateMachineEx;

class BASEWERK_API CStateEx {
public:
    // An empty name becomes "STATE_<n>" with n the number of states made so far.
    explicit CStateEx(CString name = CString(), CStateMachineEx* machine = nullptr);
    CStateEx(const CStateEx&) = delete;
    CStateEx& operator=(const CStateEx&) = delete;
    virtual ~CStateEx();
    // Performs the state; the name of the next state.
    virtual CString Execute() = 0;

    // False (and unchanged) for an empty name.
    bool SetStateName(CString name);
    CString GetStateName() const { return m_StateName; }

protected:
    CString m_StateName;
    CStateMachineEx* m_pStateMachine;  // not owned

private:
    static int m_nInstanceCount;
};

// States by name. The map does not own its states: UnallocateMemory deletes them.
class BASEWERK_API CStateMapEx : public CMapStringToPtr {
public:
    CStateMapEx();
    ~CStateMapEx() override;

    // False for null or a name already present (exact comparison).
    bool AddState(CStateEx* state);
    // The state of that name, or null.
    CStateEx* operator[](CString name);
    int GetSize() const;
    bool UnallocateMemory();
};

class BASEWERK_API CStateMachineEx : public CThreadEx {
public:
    CStateMachineEx();
    // Stops a machine running in its own thread at once, then deletes the states.
    ~CStateMachineEx() override;

    // The machine owns the state from here on; a refused state stays the caller's.
    bool AddState(CStateEx* state);
    bool UseSeparateThread(bool separate);
    // In its own thread: whether the thread started. Otherwise the run's result.
    virtual bool Start();

protected:
    // Runs the states from "STATE_INIT": true at "QUIT_STATEMACHINE", false for an
    // empty machine or a name no state has.
    bool main() override;

private:
    CStateMapEx m_States;
    bool m_bUseOwnThread = false;
};
