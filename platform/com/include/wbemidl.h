// Management instrumentation (WMI): the locator, a namespace's services, class
// objects and their instances, as far as the suite uses them. The only namespace
// is "ROOT\CIMV2"; its one class is Win32_NetworkAdapterConfiguration, whose
// instances are the machine root's emulated adapters (see machine/Adapters.h):
//   Description (VT_BSTR), Index (VT_I4, as IP Helper reports it), SettingID
//   (VT_BSTR, the adapter's GUID text), IPEnabled and DHCPEnabled (VT_BOOL);
// and whose method EnableDHCP turns the adapter's DHCP flag on and answers
// "ReturnValue" (VT_I4) 0.
//
// Queries are WQL of the form SELECT * FROM <class> [WHERE <property>=<value>],
// the value TRUE, FALSE, a number or a quoted text; every adapter is IP-enabled.
#pragma once

#include <windows.h>

#include "oleauto.h"

#define WBEM_S_NO_ERROR 0
#define WBEM_S_FALSE 1
#define WBEM_E_FAILED ((HRESULT)0x80041001L)
#define WBEM_E_NOT_FOUND ((HRESULT)0x80041002L)
#define WBEM_E_INVALID_PARAMETER ((HRESULT)0x80041008L)
#define WBEM_E_INVALID_CLASS ((HRESULT)0x80041010L)
#define WBEM_E_INVALID_NAMESPACE ((HRESULT)0x8004100EL)
#define WBEM_E_INVALID_QUERY ((HRESULT)0x80041017L)
#define WBEM_E_INVALID_QUERY_TYPE ((HRESULT)0x80041018L)
#define WBEM_E_INVALID_METHOD ((HRESULT)0x8004102EL)
#define WBEM_E_INVALID_OBJECT_PATH ((HRESULT)0x8004103AL)

#define WBEM_FLAG_RETURN_IMMEDIATELY 0x10
#define WBEM_FLAG_FORWARD_ONLY 0x20
#define WBEM_INFINITE 0xFFFFFFFF

typedef LONG CIMTYPE;

struct IWbemContext;
struct IWbemCallResult;

// One object: a class, or an instance of one. Property names are matched
// without regard to case.
struct IWbemClassObject : public IUnknown {
    // WBEM_E_NOT_FOUND for a property the object lacks; pType and plFlavor may
    // be null.
    virtual HRESULT Get(LPCWSTR wszName, LONG lFlags, VARIANT* pVal, CIMTYPE* pType,
                        LONG* plFlavor) = 0;
    virtual HRESULT Put(LPCWSTR wszName, LONG lFlags, VARIANT* pVal, CIMTYPE Type) = 0;
    // On a class: a new, empty instance of it.
    virtual HRESULT SpawnInstance(LONG lFlags, IWbemClassObject** ppNewInstance) = 0;
    // On a class: the method's input and output parameter definitions (either
    // pointer may be null); WBEM_E_NOT_FOUND for a method it lacks.
    virtual HRESULT GetMethod(LPCWSTR wszName, LONG lFlags, IWbemClassObject** ppInSignature,
                              IWbemClassObject** ppOutSignature) = 0;

protected:
    ~IWbemClassObject() = default;
};

struct IEnumWbemClassObject : public IUnknown {
    // Up to uCount objects: WBEM_S_NO_ERROR when that many came, WBEM_S_FALSE
    // when fewer (none at the end).
    virtual HRESULT Next(LONG lTimeout, ULONG uCount, IWbemClassObject** apObjects,
                         ULONG* puReturned) = 0;

protected:
    ~IEnumWbemClassObject() = default;
};

struct IWbemServices : public IUnknown {
    // A class by its name, or an instance by "<class>.Index=<n>".
    virtual HRESULT GetObject(const BSTR strObjectPath, LONG lFlags, IWbemContext* pCtx,
                              IWbemClassObject** ppObject, IWbemCallResult** ppCallResult) = 0;
    // WBEM_E_INVALID_QUERY_TYPE for a language other than "WQL".
    virtual HRESULT ExecQuery(const BSTR strQueryLanguage, const BSTR strQuery, LONG lFlags,
                              IWbemContext* pCtx, IEnumWbemClassObject** ppEnum) = 0;
    virtual HRESULT ExecMethod(const BSTR strObjectPath, const BSTR strMethodName, LONG lFlags,
                               IWbemContext* pCtx, IWbemClassObject* pInParams,
                               IWbemClassObject** ppOutParams, IWbemCallResult** ppCallResult) = 0;

protected:
    ~IWbemServices() = default;
};

struct IWbemLocator : public IUnknown {
    // The local machine's namespace (strNetworkResource "ROOT\CIMV2", in any
    // case, optionally after "\\.\"); WBEM_E_INVALID_NAMESPACE for another.
    virtual HRESULT ConnectServer(const BSTR strNetworkResource, const BSTR strUser,
                                  const BSTR strPassword, const BSTR strLocale, LONG lSecurityFlags,
                                  const BSTR strAuthority, IWbemContext* pCtx,
                                  IWbemServices** ppNamespace) = 0;

protected:
    ~IWbemLocator() = default;
};

extern "C" PLATFORM_API const CLSID CLSID_WbemLocator;
extern "C" PLATFORM_API const IID IID_IWbemLocator;
extern "C" PLATFORM_API const IID IID_IWbemServices;
extern "C" PLATFORM_API const IID IID_IWbemClassObject;
extern "C" PLATFORM_API const IID IID_IEnumWbemClassObject;
