// The service control manager of the machine root: the services every process of
// one root sees, their states and the controls they take.
//
// Behaviour the suite relies on, beyond the usual Win32 documentation:
// - Only the local machine (a null or empty machine name) and its active database
//   (null or SERVICES_ACTIVE_DATABASE); others: ERROR_INVALID_NAME,
//   ERROR_DATABASE_DOES_NOT_EXIST. Names are matched without regard to case.
// - The services are built in: "Spooler", the print spooler, running when the root
//   is made. Stopping it stops the job runner of every process of the root: no job
//   starts printing until it runs again; the job in hand of this process finishes
//   before a stop returns, and the language monitors are unloaded.
// - A stop goes at once to SERVICE_STOPPED unless the root scripts a slow stop
//   (machine/Services.h): SERVICE_STOP_PENDING for the scripted time of the layer
//   clock, with the scripted wait hint and a check point that grows as scripted.
//   A start goes at once to SERVICE_RUNNING unless the root scripts a slow start:
//   SERVICE_START_PENDING for the scripted number of status queries; scripted
//   start failures answer their error. "wzcsvc", the wireless configuration
//   service, is built in as well, running when the root is made.
// - ChangeServiceConfig keeps only the start type; a disabled service
//   (SERVICE_DISABLED) refuses to start with ERROR_SERVICE_DISABLED.
// - A service handle's rights are checked: querying needs SERVICE_QUERY_STATUS
//   (SERVICE_INTERROGATE for the interrogate control), stopping SERVICE_STOP,
//   starting SERVICE_START; else ERROR_ACCESS_DENIED.
#pragma once

#include "win32/types.h"

typedef struct SC_HANDLE__* SC_HANDLE;
typedef SC_HANDLE* LPSC_HANDLE;

#define SERVICES_ACTIVE_DATABASEA "ServicesActive"
#define SERVICES_ACTIVE_DATABASEW u"ServicesActive"

// ---- access rights --------------------------------------------------------------
#define SC_MANAGER_CONNECT 0x0001
#define SC_MANAGER_CREATE_SERVICE 0x0002
#define SC_MANAGER_ENUMERATE_SERVICE 0x0004
#define SC_MANAGER_LOCK 0x0008
#define SC_MANAGER_QUERY_LOCK_STATUS 0x0010
#define SC_MANAGER_MODIFY_BOOT_CONFIG 0x0020
#define SC_MANAGER_ALL_ACCESS 0x000F003F

#define SERVICE_QUERY_CONFIG 0x0001
#define SERVICE_CHANGE_CONFIG 0x0002
#define SERVICE_QUERY_STATUS 0x0004
#define SERVICE_ENUMERATE_DEPENDENTS 0x0008
#define SERVICE_START 0x0010
#define SERVICE_STOP 0x0020
#define SERVICE_PAUSE_CONTINUE 0x0040
#define SERVICE_INTERROGATE 0x0080
#define SERVICE_USER_DEFINED_CONTROL 0x0100
#define SERVICE_ALL_ACCESS 0x000F01FF

// ---- types, states and controls -------------------------------------------------
#define SERVICE_KERNEL_DRIVER 0x00000001
#define SERVICE_FILE_SYSTEM_DRIVER 0x00000002
#define SERVICE_WIN32_OWN_PROCESS 0x00000010
#define SERVICE_WIN32_SHARE_PROCESS 0x00000020
#define SERVICE_INTERACTIVE_PROCESS 0x00000100

#define SERVICE_BOOT_START 0x00000000
#define SERVICE_SYSTEM_START 0x00000001
#define SERVICE_AUTO_START 0x00000002
#define SERVICE_DEMAND_START 0x00000003
#define SERVICE_DISABLED 0x00000004
#define SERVICE_NO_CHANGE 0xFFFFFFFF

#define SERVICE_STOPPED 0x00000001
#define SERVICE_START_PENDING 0x00000002
#define SERVICE_STOP_PENDING 0x00000003
#define SERVICE_RUNNING 0x00000004
#define SERVICE_CONTINUE_PENDING 0x00000005
#define SERVICE_PAUSE_PENDING 0x00000006
#define SERVICE_PAUSED 0x00000007

#define SERVICE_CONTROL_STOP 0x00000001
#define SERVICE_CONTROL_PAUSE 0x00000002
#define SERVICE_CONTROL_CONTINUE 0x00000003
#define SERVICE_CONTROL_INTERROGATE 0x00000004
#define SERVICE_CONTROL_SHUTDOWN 0x00000005

#define SERVICE_ACCEPT_STOP 0x00000001
#define SERVICE_ACCEPT_PAUSE_CONTINUE 0x00000002
#define SERVICE_ACCEPT_SHUTDOWN 0x00000004

typedef struct _SERVICE_STATUS {
    DWORD dwServiceType;
    DWORD dwCurrentState;
    DWORD dwControlsAccepted;
    DWORD dwWin32ExitCode;
    DWORD dwServiceSpecificExitCode;
    DWORD dwCheckPoint;
    DWORD dwWaitHint;
} SERVICE_STATUS, *LPSERVICE_STATUS;

// ---- the manager and its services -------------------------------------------------
WINBASEAPI SC_HANDLE WINAPI OpenSCManagerA(LPCSTR lpMachineName, LPCSTR lpDatabaseName,
                                           DWORD dwDesiredAccess);
WINBASEAPI SC_HANDLE WINAPI OpenSCManagerW(LPCWSTR lpMachineName, LPCWSTR lpDatabaseName,
                                           DWORD dwDesiredAccess);
// Unknown service: ERROR_SERVICE_DOES_NOT_EXIST; not a manager's handle:
// ERROR_INVALID_HANDLE.
WINBASEAPI SC_HANDLE WINAPI OpenServiceA(SC_HANDLE hSCManager, LPCSTR lpServiceName,
                                         DWORD dwDesiredAccess);
WINBASEAPI SC_HANDLE WINAPI OpenServiceW(SC_HANDLE hSCManager, LPCWSTR lpServiceName,
                                         DWORD dwDesiredAccess);
WINBASEAPI BOOL WINAPI QueryServiceStatus(SC_HANDLE hService, LPSERVICE_STATUS lpServiceStatus);
// SERVICE_CONTROL_STOP of a running service: TRUE with the status after the
// request (stopped, or stop pending); of a stopped one ERROR_SERVICE_NOT_ACTIVE, of
// one stopping ERROR_SERVICE_CANNOT_ACCEPT_CTRL. SERVICE_CONTROL_INTERROGATE: the
// status (a stopped service: ERROR_SERVICE_NOT_ACTIVE). Other controls:
// ERROR_INVALID_SERVICE_CONTROL. The status is filled whenever the service is known.
WINBASEAPI BOOL WINAPI ControlService(SC_HANDLE hService, DWORD dwControl,
                                      LPSERVICE_STATUS lpServiceStatus);
// A service that is not stopped (running, or still stopping):
// ERROR_SERVICE_ALREADY_RUNNING. The arguments are not kept.
WINBASEAPI BOOL WINAPI StartServiceA(SC_HANDLE hService, DWORD dwNumServiceArgs,
                                     LPCSTR* lpServiceArgVectors);
WINBASEAPI BOOL WINAPI StartServiceW(SC_HANDLE hService, DWORD dwNumServiceArgs,
                                     LPCWSTR* lpServiceArgVectors);
// Needs SERVICE_CHANGE_CONFIG. Only dwStartType is kept (SERVICE_NO_CHANGE keeps
// it as it is; a value above SERVICE_DISABLED: ERROR_INVALID_PARAMETER); the other
// arguments are accepted and not kept.
WINBASEAPI BOOL WINAPI ChangeServiceConfigA(SC_HANDLE hService, DWORD dwServiceType,
                                            DWORD dwStartType, DWORD dwErrorControl,
                                            LPCSTR lpBinaryPathName, LPCSTR lpLoadOrderGroup,
                                            LPDWORD lpdwTagId, LPCSTR lpDependencies,
                                            LPCSTR lpServiceStartName, LPCSTR lpPassword,
                                            LPCSTR lpDisplayName);
WINBASEAPI BOOL WINAPI ChangeServiceConfigW(SC_HANDLE hService, DWORD dwServiceType,
                                            DWORD dwStartType, DWORD dwErrorControl,
                                            LPCWSTR lpBinaryPathName, LPCWSTR lpLoadOrderGroup,
                                            LPDWORD lpdwTagId, LPCWSTR lpDependencies,
                                            LPCWSTR lpServiceStartName, LPCWSTR lpPassword,
                                            LPCWSTR lpDisplayName);
// Closes a manager's or a service's handle; anything else: ERROR_INVALID_HANDLE.
WINBASEAPI BOOL WINAPI CloseServiceHandle(SC_HANDLE hSCObject);

#ifdef UNICODE
#define SERVICES_ACTIVE_DATABASE SERVICES_ACTIVE_DATABASEW
#define OpenSCManager OpenSCManagerW
#define OpenService OpenServiceW
#define StartService StartServiceW
#define ChangeServiceConfig ChangeServiceConfigW
#else
#define SERVICES_ACTIVE_DATABASE SERVICES_ACTIVE_DATABASEA
#define OpenSCManager OpenSCManagerA
#define OpenService OpenServiceA
#define StartService StartServiceA
#define ChangeServiceConfig ChangeServiceConfigA
#endif
