// Callbacks made of an identifier, a target object and a member function of it,
// and a list of them that calls them all.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

// The member function a callback calls: (long, unsigned) -> bool.
typedef bool (CObject::*TCallBackFunction)(long, unsigned int);

class BASEWERK_API CCallBackEx : public CObject {
public:
    CCallBackEx(int id, CObject* target, TCallBackFunction function);
    ~CCallBackEx() override;

    // The function's answer; false when there is no target or function.
    bool Perform(long a, unsigned int b);
    int GetHandle();

private:
    void Initialize();

    int m_id;
    CObject* m_target;
    TCallBackFunction m_function;
};

// Owns its callbacks through Clear, DeleteAll and DeleteAt; the destructor
// releases only the list's storage, so owners call Clear first.
class BASEWERK_API CCallBackArrayEx : public CPtrArray {
public:
    CCallBackArrayEx();
    ~CCallBackArrayEx() override;

    // A new callback appended; its index.
    int Add(int id, CObject* target, TCallBackFunction function);
    int Add(CCallBackEx* callback);
    // The index of the first callback with the identifier, or -1.
    int Find(int id);
    CCallBackEx* GetCallback(int index);
    int GetCount();
    void DeleteAt(int index);
    void Clear();
    void DeleteAll();
    // Calls every callback in order, whatever they answer; true.
    bool PerformAll(long a, unsigned int b);
};
