// Security descriptors as the suite builds them for its shared objects. The layer
// keeps them for the record only: every process of a machine root may open every
// object (a null DACL grants that on Windows too), and nothing outside the root
// can reach them.
#pragma once

#include "win32/types.h"

#define SECURITY_DESCRIPTOR_REVISION 1
#define SECURITY_DESCRIPTOR_MIN_LENGTH (sizeof(SECURITY_DESCRIPTOR))
#define SE_DACL_PRESENT 0x0004
#define SE_DACL_DEFAULTED 0x0008

// The absolute form; only the DACL is ever set by the suite.
typedef struct _SECURITY_DESCRIPTOR {
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    PVOID Owner;
    PVOID Group;
    PVOID Sacl;
    PVOID Dacl;
} SECURITY_DESCRIPTOR;

// An empty descriptor of revision 1 (any other: ERROR_UNKNOWN_REVISION).
WINBASEAPI BOOL WINAPI InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                    DWORD dwRevision);
// Sets (or clears) the DACL; a present, null DACL grants everybody every access.
WINBASEAPI BOOL WINAPI SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                                 BOOL bDaclPresent, PVOID pDacl,
                                                 BOOL bDaclDefaulted);

// ---- privileges ----------------------------------------------------------------
// A program's token is its process's: every token handle of a process shares one
// set of enabled privileges. The layer holds every privilege it knows, so enabling
// one always succeeds; the state is kept for the record (PreviousState) and
// changes nothing else.
#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_QUERY 0x0008
#define SE_PRIVILEGE_ENABLED_BY_DEFAULT 0x00000001L
#define SE_PRIVILEGE_ENABLED 0x00000002L
#define SE_PRIVILEGE_REMOVED 0x00000004L
#define SE_DEBUG_NAME TEXT("SeDebugPrivilege")
#define SE_SHUTDOWN_NAME TEXT("SeShutdownPrivilege")

typedef struct _LUID {
    DWORD LowPart;
    LONG HighPart;
} LUID, *PLUID;

typedef struct _LUID_AND_ATTRIBUTES {
    LUID Luid;
    DWORD Attributes;
} LUID_AND_ATTRIBUTES, *PLUID_AND_ATTRIBUTES;

typedef struct _TOKEN_PRIVILEGES {
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
} TOKEN_PRIVILEGES, *PTOKEN_PRIVILEGES;

// A token of this process (any other process handle: ERROR_ACCESS_DENIED).
WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess,
                                        PHANDLE TokenHandle);
// The value of a privilege by name, ignoring case (ERROR_NO_SUCH_PRIVILEGE for one
// not known); only the local machine (null or empty system name) is known.
WINBASEAPI BOOL WINAPI LookupPrivilegeValueA(LPCSTR lpSystemName, LPCSTR lpName, PLUID lpLuid);
WINBASEAPI BOOL WINAPI LookupPrivilegeValueW(LPCWSTR lpSystemName, LPCWSTR lpName, PLUID lpLuid);
// Enables or disables the privileges of NewState (all of them with DisableAll);
// the last error is ERROR_SUCCESS, or ERROR_NOT_ALL_ASSIGNED when one is not known.
WINBASEAPI BOOL WINAPI AdjustTokenPrivileges(HANDLE TokenHandle, BOOL DisableAllPrivileges,
                                             PTOKEN_PRIVILEGES NewState, DWORD BufferLength,
                                             PTOKEN_PRIVILEGES PreviousState, PDWORD ReturnLength);

#ifdef UNICODE
#define LookupPrivilegeValue LookupPrivilegeValueW
#else
#define LookupPrivilegeValue LookupPrivilegeValueA
#endif
