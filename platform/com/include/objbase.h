// COM start-up and GUIDs.
#pragma once

#include "win32/errors.h"
#include "win32/types.h"

typedef WCHAR OLECHAR;
typedef OLECHAR* LPOLESTR;
typedef const OLECHAR* LPCOLESTR;
#ifdef __cplusplus
typedef const GUID& REFGUID;
#else
typedef const GUID* REFGUID;
#endif

// Starts COM on the calling thread: S_OK the first time, S_FALSE when the thread
// has it already (each call still wants its CoUninitialize).
WINBASEAPI HRESULT WINAPI CoInitialize(LPVOID pvReserved);
// Ends one CoInitialize of the calling thread; the last one ends COM there.
WINBASEAPI void WINAPI CoUninitialize(void);

#define COINIT_MULTITHREADED 0x0
#define COINIT_APARTMENTTHREADED 0x2
#define RPC_E_CHANGED_MODE ((HRESULT)0x80010106L)
#define RPC_E_TOO_LATE ((HRESULT)0x80010119L)
#define CO_E_NOTINITIALIZED ((HRESULT)0x800401F0L)
// As CoInitialize, in the apartment kind asked for; a thread that has COM in the
// other kind answers RPC_E_CHANGED_MODE (and wants no CoUninitialize for it).
WINBASEAPI HRESULT WINAPI CoInitializeEx(LPVOID pvReserved, DWORD dwCoInit);

#define RPC_C_AUTHN_NONE 0
#define RPC_C_AUTHN_WINNT 10
#define RPC_C_AUTHN_DEFAULT 0xFFFFFFFF
#define RPC_C_AUTHZ_NONE 0
#define RPC_C_AUTHN_LEVEL_DEFAULT 0
#define RPC_C_AUTHN_LEVEL_NONE 1
#define RPC_C_AUTHN_LEVEL_CONNECT 2
#define RPC_C_AUTHN_LEVEL_CALL 3
#define RPC_C_IMP_LEVEL_DEFAULT 0
#define RPC_C_IMP_LEVEL_IDENTIFY 2
#define RPC_C_IMP_LEVEL_IMPERSONATE 3
#define EOAC_NONE 0
// The process's security levels, once per process: later calls answer
// RPC_E_TOO_LATE. CO_E_NOTINITIALIZED on a thread without COM. The levels are
// kept, not enforced: every object here is in-process.
WINBASEAPI HRESULT WINAPI CoInitializeSecurity(PSECURITY_DESCRIPTOR pSecDesc, LONG cAuthSvc,
                                               void* asAuthSvc, void* pReserved1,
                                               DWORD dwAuthnLevel, DWORD dwImpLevel,
                                               void* pAuthList, DWORD dwCapabilities,
                                               void* pReserved3);
// A new random GUID (version 4, variant 10xx); E_INVALIDARG for a null pointer.
WINBASEAPI HRESULT WINAPI CoCreateGuid(GUID* pguid);
// The GUID as "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with upper-case digits and
// its terminator; the result is the count of characters written with the
// terminator (39), or 0 when cchMax is smaller (nothing is written then).
WINBASEAPI int WINAPI StringFromGUID2(REFGUID rguid, LPOLESTR lpsz, int cchMax);

// ---- Objects and classes ---------------------------------------------------

typedef GUID IID;
typedef GUID CLSID;
typedef IID* LPIID;
typedef CLSID* LPCLSID;
#ifdef __cplusplus
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;
#endif

#define CLSCTX_INPROC_SERVER 0x1
#define CLSCTX_INPROC_HANDLER 0x2
#define CLSCTX_LOCAL_SERVER 0x4
#define CLSCTX_REMOTE_SERVER 0x10
#define CLSCTX_SERVER (CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER | CLSCTX_REMOTE_SERVER)
#define CLSCTX_ALL (CLSCTX_INPROC_HANDLER | CLSCTX_SERVER)

#define REGDB_E_CLASSNOTREG ((HRESULT)0x80040154L)
#define CLASS_E_NOAGGREGATION ((HRESULT)0x80040110L)
#define CO_E_CLASSSTRING ((HRESULT)0x800401F3L)

#ifdef __cplusplus
inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           __builtin_memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}
#define IsEqualIID(a, b) IsEqualGUID(a, b)
#define IsEqualCLSID(a, b) IsEqualGUID(a, b)
inline bool operator==(REFGUID a, REFGUID b) { return IsEqualGUID(a, b); }
inline bool operator!=(REFGUID a, REFGUID b) { return !IsEqualGUID(a, b); }

// The root of every object interface: reference counted, asked for its other
// interfaces by IID. Objects delete themselves when the count reaches zero.
struct IUnknown {
    virtual HRESULT QueryInterface(REFIID riid, void** ppvObject) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};
typedef IUnknown* LPUNKNOWN;

extern "C" PLATFORM_API const IID IID_IUnknown;  // {00000000-0000-0000-C000-000000000046}

// The class of a ProgID known to this machine; CO_E_CLASSSTRING for an unknown one
// (the *pclsid is then zeroed). Classes the machine root marks as not installed
// (see com/Msxml.h) are unknown too.
WINBASEAPI HRESULT WINAPI CLSIDFromProgID(LPCOLESTR lpszProgID, LPCLSID pclsid);
// A new object of the class asked for the interface riid (the XML classes of
// msxml4.h and the shell link of shobjidl.h): REGDB_E_CLASSNOTREG for a
// class this machine does not have (or a context without in-process server),
// CLASS_E_NOAGGREGATION with an outer object, E_NOINTERFACE (and *ppv null) when
// the object has no such interface, E_POINTER for a null ppv.
WINBASEAPI HRESULT WINAPI CoCreateInstance(REFCLSID rclsid, LPUNKNOWN pUnkOuter, DWORD dwClsContext,
                                           REFIID riid, LPVOID* ppv);
// The security of calls through the proxy: in-process objects have no proxy,
// so the levels are accepted (S_OK) for any object; E_INVALIDARG for null.
WINBASEAPI HRESULT WINAPI CoSetProxyBlanket(IUnknown* pProxy, DWORD dwAuthnSvc, DWORD dwAuthzSvc,
                                            OLECHAR* pServerPrincName, DWORD dwAuthnLevel,
                                            DWORD dwImpLevel, void* pAuthInfo,
                                            DWORD dwCapabilities);
// Puts an object into its running state: in-process objects run from the start,
// so S_OK for any object, E_INVALIDARG for null.
WINBASEAPI HRESULT WINAPI OleRun(LPUNKNOWN pUnknown);
#endif

#include "objidl.h"
