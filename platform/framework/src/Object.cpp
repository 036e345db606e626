// CObject and CRuntimeClass: run-time class information and dynamic creation.
#include "framework/Object.h"

#include "framework/Exceptions.h"
#include "ClassRegistry.h"
#include "plat/Ansi.h"

// Answers type questions from static class records, each pointing to its base's record, and
// creates objects through the factory a record holds. AFX_CLASSINIT objects enter records in the
// class registry when built and remove them when destroyed, and look-up by name depends on that.
// In a record, schema 0xFFFF means not serializable, a null base ends the chain and a null factory
// means no dynamic creation.
const CRuntimeClass CObject::classCObject = {"CObject", static_cast<int>(sizeof(CObject)), 0xFFFF,
                                             nullptr, nullptr};
static const AFX_CLASSINIT _init_CObject(RUNTIME_CLASS(CObject));

CRuntimeClass* CObject::GetRuntimeClass() const { return RUNTIME_CLASS(CObject); }
CObject::~CObject() = default;

BOOL CObject::IsSerializable() const { return GetRuntimeClass()->m_wSchema != 0xFFFF; }

BOOL CObject::IsKindOf(const CRuntimeClass* pClass) const {
    return GetRuntimeClass()->IsDerivedFrom(pClass);
}

void CObject::Serialize(CArchive&) {}
void CObject::AssertValid() const {}

CObject* CRuntimeClass::CreateObject() const {
    if (!m_pfnCreateObject) return nullptr;
    try {
        return m_pfnCreateObject();
    } catch (CException* e) {
        // Framework exceptions are thrown by pointer, so the catcher releases them. Other
        // exception types than these two pass on to the caller.
        e->Delete();
    } catch (const std::bad_alloc&) {
    }
    return nullptr;
}

BOOL CRuntimeClass::IsDerivedFrom(const CRuntimeClass* pBaseClass) const {
    if (!pBaseClass) return FALSE;
    for (const CRuntimeClass* p = this; p; p = p->m_pBaseClass) {
        // Records are compared by address, not by name, and a class counts as derived from itself.
        if (p == pBaseClass) return TRUE;
    }
    return FALSE;
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCSTR lpszClassName) {
    if (!lpszClassName) return nullptr;
    return afx::FindRegisteredClass(lpszClassName);
}

CRuntimeClass* PASCAL CRuntimeClass::FromName(LPCWSTR lpszClassName) {
    if (!lpszClassName) return nullptr;
    return afx::FindRegisteredClass(plat::WideToAnsi(lpszClassName).c_str());
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCSTR lpszClassName) {
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass ? pClass->CreateObject() : nullptr;
}

CObject* PASCAL CRuntimeClass::CreateObject(LPCWSTR lpszClassName) {
    CRuntimeClass* pClass = FromName(lpszClassName);
    return pClass ? pClass->CreateObject() : nullptr;
}

AFX_CLASSINIT::AFX_CLASSINIT(CRuntimeClass* pNewClass) : m_pClass(pNewClass) {
    afx::RegisterClass(pNewClass, this);
}

AFX_CLASSINIT::~AFX_CLASSINIT() { afx::UnregisterClass(m_pClass); }
