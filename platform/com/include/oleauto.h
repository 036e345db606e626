// Automation types: length-prefixed strings (BSTR), VARIANT and IDispatch.
#pragma once

#include "objbase.h"

// A BSTR points at UTF-16 text preceded by its byte length (a 32-bit count) and
// followed by a terminator; a null BSTR is the empty string.
typedef LONG SCODE;
typedef OLECHAR* BSTR;
typedef BSTR* LPBSTR;
typedef short VARIANT_BOOL;
#define VARIANT_TRUE ((VARIANT_BOOL)-1)
#define VARIANT_FALSE ((VARIANT_BOOL)0)

typedef unsigned short VARTYPE;
enum VARENUM {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I2 = 2,
    VT_I4 = 3,
    VT_R4 = 4,
    VT_R8 = 5,
    VT_BSTR = 8,
    VT_DISPATCH = 9,
    VT_ERROR = 10,
    VT_BOOL = 11,
    VT_VARIANT = 12,
    VT_UNKNOWN = 13,
    VT_I1 = 16,
    VT_UI1 = 17,
    VT_UI2 = 18,
    VT_UI4 = 19,
    VT_I8 = 20,
    VT_UI8 = 21,
    VT_INT = 22,
    VT_UINT = 23,
};

#define DISP_E_TYPEMISMATCH ((HRESULT)0x80020005L)
#define DISP_E_BADVARTYPE ((HRESULT)0x80020008L)
#define DISP_E_OVERFLOW ((HRESULT)0x8002000AL)

// Late-bound calls are not offered; the interface names the objects that would
// offer them.
struct IDispatch : IUnknown {
protected:
    ~IDispatch() = default;
};
typedef IDispatch* LPDISPATCH;
extern "C" PLATFORM_API const IID IID_IDispatch;  // {00020400-0000-0000-C000-000000000046}

struct tagVARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONGLONG llVal;
        LONG lVal;
        BYTE bVal;
        SHORT iVal;
        FLOAT fltVal;
        double dblVal;
        VARIANT_BOOL boolVal;
        SCODE scode;
        BSTR bstrVal;
        IUnknown* punkVal;
        IDispatch* pdispVal;
        CHAR cVal;
        USHORT uiVal;
        ULONG ulVal;
        ULONGLONG ullVal;
        INT intVal;
        UINT uintVal;
    };
};
typedef tagVARIANT VARIANT;
typedef VARIANT* LPVARIANT;
typedef VARIANT VARIANTARG;

// A new BSTR holding the text (null for null text); null when out of memory.
WINBASEAPI BSTR WINAPI SysAllocString(const OLECHAR* psz);
// A new BSTR of len characters copied from pch (left zeroed for null pch).
WINBASEAPI BSTR WINAPI SysAllocStringLen(const OLECHAR* pch, UINT len);
// A new BSTR of len bytes copied from psz (zeroed for null psz).
WINBASEAPI BSTR WINAPI SysAllocStringByteLen(LPCSTR psz, UINT len);
WINBASEAPI void WINAPI SysFreeString(BSTR bstrString);
// Characters of the string (0 for null), from its length prefix.
WINBASEAPI UINT WINAPI SysStringLen(BSTR pbstr);
WINBASEAPI UINT WINAPI SysStringByteLen(BSTR bstr);

// VT_EMPTY.
WINBASEAPI void WINAPI VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (its BSTR, its interface reference) and makes it VT_EMPTY.
WINBASEAPI HRESULT WINAPI VariantClear(VARIANTARG* pvarg);
// Clears the destination, then copies the source (a BSTR copied, an interface AddRef'ed).
WINBASEAPI HRESULT WINAPI VariantCopy(VARIANTARG* pvargDest, const VARIANTARG* pvargSrc);
// The source as type vt into the destination (which may be the source). Supported:
// to VT_BSTR from strings, numbers (decimal) and booleans ("-1", "0"), VT_EMPTY ("");
// to VT_I4 and VT_BOOL from numbers, booleans and decimal strings ("true"/"false" too).
// DISP_E_TYPEMISMATCH for anything else (VT_NULL to a string included).
WINBASEAPI HRESULT WINAPI VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc,
                                            USHORT wFlags, VARTYPE vt);
