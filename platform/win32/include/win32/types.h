// Scalar and record types of the Win32 core, with the sizes the suite relies on:
// DWORD, LONG, INT, UINT and ULONG are 32 bits; handles and the message parameters
// are pointer-sized; WCHAR is a UTF-16 unit.
#pragma once

#include <cstddef>
#include <cstdint>

// Puts the Win32 names on top of the host's fixed-width integers, so that records and handle
// values keep their Windows sizes whatever the host compiler makes of int and long. The pointer,
// string and handle names build on those scalars, and the word-splitting macros cast through them.
// Several records carry a static_assert on their size, so a changed member stops the build instead
// of shifting data. TCHAR and TEXT both follow UNICODE, which has to be settled before the header
// is first included.
#define PLATFORM_API __attribute__((visibility("default")))
// Win32 functions keep C linkage, so they can also be found with GetProcAddress.
#ifdef __cplusplus
#define WINBASEAPI extern "C" PLATFORM_API
#else
#define WINBASEAPI extern PLATFORM_API
#endif

#define WINAPI
#define APIENTRY
#define CALLBACK
#define WINAPIV
#define STDAPI
#define CONST const
#define VOID void
#define IN
#define OUT
#define OPTIONAL

// An integer, not bool: other non-zero values also count as true, so test against FALSE rather
// than comparing with TRUE.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint8_t BOOLEAN;
typedef uint16_t WORD;
typedef uint32_t DWORD;
// Not the host's long, which is 64 bits on 64-bit Linux and would widen each record that holds a
// LONG.
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef int16_t SHORT;
typedef uint16_t USHORT;
typedef uint8_t UCHAR;
typedef char CHAR;
// char16_t because wchar_t is 32 bits on Linux; literals therefore need u"..." instead of L"...".
// It is a type of its own, so overloads can tell it from WORD.
typedef char16_t WCHAR;
typedef float FLOAT;
typedef int64_t LONGLONG;
typedef uint64_t ULONGLONG;
typedef int64_t LONG64;
typedef uint64_t ULONG64;
typedef uint64_t DWORD64;
typedef uint64_t DWORDLONG;
typedef int32_t INT32;
typedef uint32_t UINT32;
typedef int64_t INT64;
typedef uint64_t UINT64;
typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef uintptr_t DWORD_PTR;
typedef uintptr_t SIZE_T;
typedef intptr_t SSIZE_T;
// Unsigned, while LPARAM is signed: a LONG of -1 stays -1 in an LPARAM but becomes the largest
// value in a WPARAM.
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef LONG HRESULT;
typedef WORD LANGID;
typedef DWORD LCID;
typedef DWORD ACCESS_MASK;

typedef BOOL* PBOOL;
typedef BOOL* LPBOOL;
typedef BYTE* PBYTE;
typedef BYTE* LPBYTE;
typedef const BYTE* LPCBYTE;
typedef WORD* PWORD;
typedef WORD* LPWORD;
typedef DWORD* PDWORD;
typedef DWORD* LPDWORD;
typedef LONG* PLONG;
typedef LONG* LPLONG;
typedef INT* PINT;
typedef INT* LPINT;
typedef UINT* PUINT;
typedef ULONG* PULONG;
typedef void* PVOID;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef SIZE_T* PSIZE_T;
typedef ULONG_PTR* PULONG_PTR;
typedef DWORD_PTR* PDWORD_PTR;

typedef CHAR* PSTR;
typedef CHAR* LPSTR;
typedef const CHAR* PCSTR;
typedef const CHAR* LPCSTR;
typedef WCHAR* PWSTR;
typedef WCHAR* LPWSTR;
typedef const WCHAR* PCWSTR;
typedef const WCHAR* LPCWSTR;

#ifdef UNICODE
typedef WCHAR TCHAR;
#else
typedef char TCHAR;
#endif
typedef TCHAR* PTSTR;
typedef TCHAR* LPTSTR;
typedef const TCHAR* PCTSTR;
typedef const TCHAR* LPCTSTR;
typedef TCHAR* PTCHAR;

// Pasting with ## stops the argument from being expanded, so TEXT goes through __TEXT first. With
// NAME defined as "abc", TEXT(NAME) then gives u"abc" and not the token uNAME.
#define __TEXTW(s) u##s
#ifdef UNICODE
#define __TEXT(s) __TEXTW(s)
#else
#define __TEXT(s) s
#endif
#define TEXT(s) __TEXT(s)

typedef void* HANDLE;
typedef HANDLE* PHANDLE;
typedef HANDLE* LPHANDLE;
// Each name gets its own struct pointer type, so passing an HWND where an HDC is expected fails to
// compile, while both still convert to HANDLE without a cast.
#define DECLARE_HANDLE(name) \
    struct name##__ {        \
        int unused;          \
    };                       \
    typedef struct name##__* name
DECLARE_HANDLE(HINSTANCE);
typedef HINSTANCE HMODULE;
DECLARE_HANDLE(HKEY);
typedef HKEY* PHKEY;
DECLARE_HANDLE(HWND);
DECLARE_HANDLE(HMENU);
DECLARE_HANDLE(HICON);
DECLARE_HANDLE(HBITMAP);
DECLARE_HANDLE(HBRUSH);
DECLARE_HANDLE(HPEN);
DECLARE_HANDLE(HFONT);
DECLARE_HANDLE(HDC);
DECLARE_HANDLE(HRSRC);
// The same type as HICON, so overloads cannot tell the two apart.
typedef HICON HCURSOR;
typedef void* HGLOBAL;
typedef void* HLOCAL;
// In C++ this takes no arguments, so cast it to the routine's real signature before calling.
typedef int (*FARPROC)();

#ifndef FALSE
#define FALSE 0
#endif
#ifndef TRUE
#define TRUE 1
#endif
#ifndef NULL
#define NULL nullptr
#endif

// Standard and generic access rights, shared by every kind of object.
#define DELETE (0x00010000L)
#define READ_CONTROL (0x00020000L)
#define WRITE_DAC (0x00040000L)
#define WRITE_OWNER (0x00080000L)
#define SYNCHRONIZE (0x00100000L)
// DELETE, READ_CONTROL, WRITE_DAC and WRITE_OWNER combined; STANDARD_RIGHTS_ALL adds SYNCHRONIZE.
#define STANDARD_RIGHTS_REQUIRED (0x000F0000L)
#define STANDARD_RIGHTS_READ (READ_CONTROL)
#define STANDARD_RIGHTS_WRITE (READ_CONTROL)
#define STANDARD_RIGHTS_EXECUTE (READ_CONTROL)
#define STANDARD_RIGHTS_ALL (0x001F0000L)
#define MAXIMUM_ALLOWED (0x02000000L)
#define GENERIC_READ (0x80000000L)
#define GENERIC_WRITE (0x40000000L)
#define GENERIC_EXECUTE (0x20000000L)
#define GENERIC_ALL (0x10000000L)

// All bits set, hence not null: a null test does not catch it.
#define INVALID_HANDLE_VALUE ((HANDLE)(LONG_PTR)-1)
// Counts the terminator, which leaves 259 characters for the path.
#define MAX_PATH 260
#define INFINITE 0xFFFFFFFFu

#define MAKEWORD(a, b) \
    ((WORD)(((BYTE)((DWORD_PTR)(a)&0xff)) | ((WORD)((BYTE)((DWORD_PTR)(b)&0xff))) << 8))
// MAKELONG(0x5678, 0x9ABC) has the bits 0x9ABC5678, which is negative as a LONG.
#define MAKELONG(a, b) \
    ((LONG)(((WORD)((DWORD_PTR)(a)&0xffff)) | ((DWORD)((WORD)((DWORD_PTR)(b)&0xffff))) << 16))
// The result is unsigned: a packed coordinate of -5 reads as 65531 until it is cast to SHORT.
#define LOWORD(l) ((WORD)((DWORD_PTR)(l)&0xffff))
#define HIWORD(l) ((WORD)((DWORD_PTR)(l) >> 16))
#define LOBYTE(w) ((BYTE)((DWORD_PTR)(w)&0xff))
#define HIBYTE(w) ((BYTE)((DWORD_PTR)(w) >> 8))
// The sublanguage sits above the low ten bits: MAKELANGID(0x09, 0x01) is 0x0409.
#define MAKELANGID(p, s) ((((WORD)(s)) << 10) | (WORD)(p))
#define PRIMARYLANGID(lgid) ((WORD)(lgid)&0x3ff)
#define SUBLANGID(lgid) ((WORD)(lgid) >> 10)

#pragma pack(push, 4)
// Packing lowers the alignment to 4, so after a single DWORD this sits at offset 4 without a gap.
// LowPart comes first to match a little-endian QuadPart.
typedef union _LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    struct {
        DWORD LowPart;
        LONG HighPart;
    };
    LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

typedef union _ULARGE_INTEGER {
    struct {
        DWORD LowPart;
        DWORD HighPart;
    } u;
    struct {
        DWORD LowPart;
        DWORD HighPart;
    };
    ULONGLONG QuadPart;
} ULARGE_INTEGER, *PULARGE_INTEGER;
#pragma pack(pop)

// Aligned to 4 only, so join the halves by shifting rather than by reading through a ULONGLONG
// pointer.
typedef struct _FILETIME {
    DWORD dwLowDateTime;
    DWORD dwHighDateTime;
} FILETIME, *PFILETIME, *LPFILETIME;
static_assert(sizeof(FILETIME) == 8);

typedef struct _SYSTEMTIME {
    WORD wYear;
    WORD wMonth;
    WORD wDayOfWeek;
    WORD wDay;
    WORD wHour;
    WORD wMinute;
    WORD wSecond;
    WORD wMilliseconds;
} SYSTEMTIME, *PSYSTEMTIME, *LPSYSTEMTIME;
static_assert(sizeof(SYSTEMTIME) == 16);

typedef struct _GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
} GUID, *LPGUID;
typedef const GUID* LPCGUID;
static_assert(sizeof(GUID) == 16);

// Security descriptors are accepted and kept opaque; a null DACL means every
// process of this machine root (see sync.h).
typedef PVOID PSECURITY_DESCRIPTOR;
typedef struct _SECURITY_ATTRIBUTES {
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OVERLAPPED {
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    // The offset halves share storage with Pointer. An offset of 5 GiB is Offset 0x40000000 with
    // OffsetHigh 1.
    union {
        struct {
            DWORD Offset;
            DWORD OffsetHigh;
        };
        PVOID Pointer;
    };
    HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;
