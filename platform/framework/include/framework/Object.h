// CObject and its run-time class information: class names, dynamic creation by
// name across modules, and the serialisation schema.
//
// Each class's CRuntimeClass is registered in the class list of the module (the
// program or shared library) that defines it, when that module is loaded, and
// leaves the list when the module is unloaded. This is done by a static
// registration object that IMPLEMENT_DYNAMIC and its siblings define: the one place
// where the framework relies on static construction, as the real framework does
// for the same job.
#pragma once

#include "framework/AfxDef.h"

class CObject;
class CArchive;  // serialisation archives come with CArchive.h

struct AFX_API CRuntimeClass {
    LPCSTR m_lpszClassName;
    int m_nObjectSize;
    UINT m_wSchema;  // 0xFFFF: not serialisable
    CObject*(PASCAL* m_pfnCreateObject)();
    CRuntimeClass* m_pBaseClass;
    // The next class in its module's list (see CRuntimeClassList in
    // framework/ModuleState.h), kept by the framework: read it under
    // AfxLockGlobals(CRIT_RUNTIMECLASSLIST).
    mutable CRuntimeClass* m_pNextClass = nullptr;

    // A new object of this class, or null when the class has no dynamic creation
    // (or memory ran out).
    CObject* CreateObject() const;
    // True when this class is pBaseClass or derives from it.
    BOOL IsDerivedFrom(const CRuntimeClass* pBaseClass) const;

    // The class registered under this exact (case-sensitive) name in any loaded
    // module, or null. Should two modules register one name, the program's own
    // class wins, then the module loaded first. Each framework build (narrow,
    // wide) keeps its own lists. (The classes of one module state and of its
    // extension libraries: framework/ModuleState.h.)
    static CRuntimeClass* PASCAL FromName(LPCSTR lpszClassName);
    static CRuntimeClass* PASCAL FromName(LPCWSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCSTR lpszClassName);
    static CObject* PASCAL CreateObject(LPCWSTR lpszClassName);

    // The class in an archive: its schema, name length and ASCII name (see
    // framework/Archive.h). Load gives null for a class not registered here.
    void Store(CArchive& ar) const;
    static CRuntimeClass* PASCAL Load(CArchive& ar, UINT* pwSchemaNum);
};

// Registers a class in its module's class list for as long as the module is loaded.
struct AFX_API AFX_CLASSINIT {
    explicit AFX_CLASSINIT(CRuntimeClass* pNewClass);
    ~AFX_CLASSINIT();
    AFX_CLASSINIT(const AFX_CLASSINIT&) = delete;
    AFX_CLASSINIT& operator=(const AFX_CLASSINIT&) = delete;
    CRuntimeClass* m_pClass;
};

#define VERSIONABLE_SCHEMA (0x80000000)
#define RUNTIME_CLASS(class_name) \
    (const_cast<CRuntimeClass*>(static_cast<const CRuntimeClass*>(&class_name::class##class_name)))

class AFX_API CObject {
public:
    virtual CRuntimeClass* GetRuntimeClass() const;
    virtual ~CObject();

    BOOL IsSerializable() const;
    BOOL IsKindOf(const CRuntimeClass* pClass) const;
    virtual void Serialize(CArchive& ar);
    virtual void AssertValid() const;

    static const CRuntimeClass classCObject;

protected:
    CObject() = default;

private:
    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;
};

#define DECLARE_DYNAMIC(class_name)               \
public:                                           \
    static const CRuntimeClass class##class_name; \
    CRuntimeClass* GetRuntimeClass() const override;

#define DECLARE_DYNCREATE(class_name) \
    DECLARE_DYNAMIC(class_name)       \
    static CObject* PASCAL CreateObject();

// The extraction operator is declared for CArchive and defined by IMPLEMENT_SERIAL.
#define DECLARE_SERIAL(class_name) \
    DECLARE_DYNCREATE(class_name)  \
    AFX_API friend CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb);

#define IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, pfnNew)                   \
    const CRuntimeClass class_name::class##class_name = {                                      \
        #class_name, static_cast<int>(sizeof(class_name)), static_cast<UINT>(wSchema), pfnNew, \
        RUNTIME_CLASS(base_class_name)};                                                       \
    static const AFX_CLASSINIT _init_##class_name(RUNTIME_CLASS(class_name));                  \
    CRuntimeClass* class_name::GetRuntimeClass() const { return RUNTIME_CLASS(class_name); }

#define IMPLEMENT_DYNAMIC(class_name, base_class_name) \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, nullptr)

#define IMPLEMENT_DYNCREATE(class_name, base_class_name)                  \
    CObject* PASCAL class_name::CreateObject() { return new class_name; } \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, 0xFFFF, class_name::CreateObject)

// Reads an object that must be of pClass or derive from it (CArchive::ReadObject),
// for the extraction operator of IMPLEMENT_SERIAL.
AFX_API CObject* AFXAPI AfxReadObjectOfClass(CArchive& ar, const CRuntimeClass* pClass);

#define IMPLEMENT_SERIAL(class_name, base_class_name, wSchema)                               \
    CObject* PASCAL class_name::CreateObject() { return new class_name; }                    \
    IMPLEMENT_RUNTIMECLASS(class_name, base_class_name, wSchema, class_name::CreateObject)   \
    [[maybe_unused]] CArchive& AFXAPI operator>>(CArchive& ar, class_name*& pOb) {           \
        pOb = static_cast<class_name*>(AfxReadObjectOfClass(ar, RUNTIME_CLASS(class_name))); \
        return ar;                                                                           \
    }
