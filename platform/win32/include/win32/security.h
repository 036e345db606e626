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
