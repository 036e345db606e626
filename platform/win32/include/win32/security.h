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

// ---- the token's groups and security identifiers --------------------------------
// A process's token holds the groups its machine root gives the user: Everyone,
// Authenticated Users and BUILTIN\Users, enabled, and BUILTIN\Administrators by
// the root's "admingroup" setting: "enabled" (the default), "denyonly" (held for
// deny only, as for a filtered administrator) or "absent".
typedef PVOID PSID;

typedef struct _SID_IDENTIFIER_AUTHORITY {
    BYTE Value[6];
} SID_IDENTIFIER_AUTHORITY, *PSID_IDENTIFIER_AUTHORITY;

// The binary form: revision 1, up to 15 sub-authorities.
typedef struct _SID {
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
} SID;

#define SID_REVISION 1
#define SID_MAX_SUB_AUTHORITIES 15
#define SECURITY_WORLD_SID_AUTHORITY \
    { 0, 0, 0, 0, 0, 1 }
#define SECURITY_NT_AUTHORITY \
    { 0, 0, 0, 0, 0, 5 }
#define SECURITY_WORLD_RID 0x00000000L
#define SECURITY_AUTHENTICATED_USER_RID 0x0000000BL
#define SECURITY_BUILTIN_DOMAIN_RID 0x00000020L
#define DOMAIN_ALIAS_RID_ADMINS 0x00000220L
#define DOMAIN_ALIAS_RID_USERS 0x00000221L

#define SE_GROUP_MANDATORY 0x00000001L
#define SE_GROUP_ENABLED_BY_DEFAULT 0x00000002L
#define SE_GROUP_ENABLED 0x00000004L
#define SE_GROUP_OWNER 0x00000008L
#define SE_GROUP_USE_FOR_DENY_ONLY 0x00000010L

typedef struct _SID_AND_ATTRIBUTES {
    PSID Sid;
    DWORD Attributes;
} SID_AND_ATTRIBUTES, *PSID_AND_ATTRIBUTES;

typedef struct _TOKEN_GROUPS {
    DWORD GroupCount;
    SID_AND_ATTRIBUTES Groups[1];
} TOKEN_GROUPS, *PTOKEN_GROUPS;

typedef enum _TOKEN_INFORMATION_CLASS {
    TokenUser = 1,
    TokenGroups,
    TokenPrivileges,
} TOKEN_INFORMATION_CLASS;

typedef enum _SID_NAME_USE {
    SidTypeUser = 1,
    SidTypeGroup,
    SidTypeDomain,
    SidTypeAlias,
    SidTypeWellKnownGroup,
    SidTypeDeletedAccount,
    SidTypeInvalid,
    SidTypeUnknown,
    SidTypeComputer,
} SID_NAME_USE,
    *PSID_NAME_USE;

// Only TokenGroups is answered (another class: ERROR_INVALID_PARAMETER); the token
// needs TOKEN_QUERY. The groups and their SIDs in one block: a buffer under the
// size fails with ERROR_INSUFFICIENT_BUFFER and *ReturnLength set to the size.
WINBASEAPI BOOL WINAPI GetTokenInformation(HANDLE TokenHandle,
                                           TOKEN_INFORMATION_CLASS TokenInformationClass,
                                           LPVOID TokenInformation, DWORD TokenInformationLength,
                                           PDWORD ReturnLength);
// A SID of 1 to 8 sub-authorities (the first count of the eight given), freed with
// FreeSid.
WINBASEAPI BOOL WINAPI AllocateAndInitializeSid(PSID_IDENTIFIER_AUTHORITY pIdentifierAuthority,
                                                BYTE nSubAuthorityCount, DWORD nSubAuthority0,
                                                DWORD nSubAuthority1, DWORD nSubAuthority2,
                                                DWORD nSubAuthority3, DWORD nSubAuthority4,
                                                DWORD nSubAuthority5, DWORD nSubAuthority6,
                                                DWORD nSubAuthority7, PSID* pSid);
// Null; frees a SID of AllocateAndInitializeSid.
WINBASEAPI PVOID WINAPI FreeSid(PSID pSid);
WINBASEAPI BOOL WINAPI IsValidSid(PSID pSid);
// TRUE when both are valid and the same; FALSE with ERROR_INVALID_SID when one
// is not valid.
WINBASEAPI BOOL WINAPI EqualSid(PSID pSid1, PSID pSid2);
// The account and domain names of the groups a token can hold (ERROR_NONE_MAPPED
// for another SID, and on another system than the local one). The sizes are
// characters: on success without the terminator; when a buffer is too small
// ERROR_INSUFFICIENT_BUFFER with both sizes needed, terminators included.
WINBASEAPI BOOL WINAPI LookupAccountSidA(LPCSTR lpSystemName, PSID Sid, LPSTR Name, LPDWORD cchName,
                                         LPSTR ReferencedDomainName,
                                         LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse);
WINBASEAPI BOOL WINAPI LookupAccountSidW(LPCWSTR lpSystemName, PSID Sid, LPWSTR Name,
                                         LPDWORD cchName, LPWSTR ReferencedDomainName,
                                         LPDWORD cchReferencedDomainName, PSID_NAME_USE peUse);

#ifdef UNICODE
#define LookupPrivilegeValue LookupPrivilegeValueW
#define LookupAccountSid LookupAccountSidW
#else
#define LookupPrivilegeValue LookupPrivilegeValueA
#define LookupAccountSid LookupAccountSidA
#endif
