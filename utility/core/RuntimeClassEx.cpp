#include "RuntimeClassEx.h"

CRuntimeClass* CRuntimeClassEx::FindRuntimeClass(LPCTSTR name) {
    if (!name) return nullptr;
    return CRuntimeClass::FromName(name);
}

CObject* CRuntimeClassEx::CreateObject(LPCTSTR name) {
    CRuntimeClass* runtimeClass = FindRuntimeClass(name);
    if (!runtimeClass || !runtimeClass->m_pfnCreateObject) return nullptr;
    return runtimeClass->CreateObject();
}
