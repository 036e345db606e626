// Device installation from INF files, driver-key access and class-installer
// calls: the entry points an installer binds from "setupapi.dll" by name.
// Carried out on the machine root's device tree: the class installer's removal
// (DIF_REMOVE), the driver key of a device (DIREG_DRV, opened and made) and the
// copy of an INF file into the system's INF folder. The layer has no INF engine:
// the others fail with ERROR_CALL_NOT_IMPLEMENTED (handles as
// INVALID_HANDLE_VALUE, the queue callback as 0), so a caller that binds them
// finds them and sees a clean failure when it calls one.
#pragma once

#include "setupapi.h"
#include "win32/registry.h"
#include "win32/types.h"

typedef PVOID HINF;
typedef PVOID HSPFILEQ;
typedef UINT DI_FUNCTION;
typedef UINT(WINAPI* PSP_FILE_CALLBACK_A)(PVOID Context, UINT Notification, UINT_PTR Param1,
                                          UINT_PTR Param2);
typedef DWORD(WINAPI* PSP_DETSIG_CMPPROC)(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA NewDeviceData,
                                          PSP_DEVINFO_DATA ExistingDeviceData,
                                          PVOID CompareContext);

#define DIF_REMOVE 0x00000005
#define DICS_FLAG_GLOBAL 0x00000001
#define DIREG_DEV 0x00000001
#define DIREG_DRV 0x00000002

// The driver key asked for does not exist (SetupDiOpenDevRegKey).
#define ERROR_KEY_DOES_NOT_EXIST 0xE0000204L

// SetupCopyOEMInf's source media types.
#define SPOST_NONE 0
#define SPOST_PATH 1
#define SPOST_URL 2

WINBASEAPI HDEVINFO WINAPI SetupDiCreateDeviceInfoList(const GUID* ClassGuid, HWND hwndParent);
WINBASEAPI BOOL WINAPI SetupDiCreateDeviceInfoA(HDEVINFO DeviceInfoSet, PCSTR DeviceName,
                                                const GUID* ClassGuid, PCSTR DeviceDescription,
                                                HWND hwndParent, DWORD CreationFlags,
                                                PSP_DEVINFO_DATA DeviceInfoData);
WINBASEAPI BOOL WINAPI SetupDiSetDeviceRegistryPropertyA(HDEVINFO DeviceInfoSet,
                                                         PSP_DEVINFO_DATA DeviceInfoData,
                                                         DWORD Property, const BYTE* PropertyBuffer,
                                                         DWORD PropertyBufferSize);
WINBASEAPI BOOL WINAPI SetupDiRegisterDeviceInfo(HDEVINFO DeviceInfoSet,
                                                 PSP_DEVINFO_DATA DeviceInfoData, DWORD Flags,
                                                 PSP_DETSIG_CMPPROC CompareProc,
                                                 PVOID CompareContext,
                                                 PSP_DEVINFO_DATA DupDeviceInfoData);
WINBASEAPI BOOL WINAPI SetupDiOpenDeviceInfoA(HDEVINFO DeviceInfoSet, PCSTR DeviceInstanceId,
                                              HWND hwndParent, DWORD OpenFlags,
                                              PSP_DEVINFO_DATA DeviceInfoData);
// The device's driver key, "SYSTEM\CurrentControlSet\Control\Class\<driver>" under
// HKEY_LOCAL_MACHINE ("System\CurrentControlSet\Services\Class\<driver>" on the 9x
// family), where <driver> is the device's SPDRP_DRIVER property. Only
// DICS_FLAG_GLOBAL and DIREG_DRV are carried out (other scopes ERROR_INVALID_FLAGS,
// DIREG_DEV ERROR_CALL_NOT_IMPLEMENTED). A device without a driver, or whose key
// is missing, fails with ERROR_KEY_DOES_NOT_EXIST; a removed device with
// ERROR_NO_SUCH_DEVINST. The handle is INVALID_HANDLE_VALUE on failure.
WINBASEAPI HKEY WINAPI SetupDiOpenDevRegKey(HDEVINFO DeviceInfoSet, PSP_DEVINFO_DATA DeviceInfoData,
                                            DWORD Scope, DWORD HwProfile, DWORD KeyType,
                                            REGSAM samDesired);
WINBASEAPI BOOL WINAPI SetupDiInstallDevice(HDEVINFO DeviceInfoSet,
                                            PSP_DEVINFO_DATA DeviceInfoData);
// DIF_REMOVE takes the device and the devices below it out of the tree, as
// SetupDiRemoveDevice does (the member keeps its place in the set, but no longer
// answers); other functions fail with ERROR_CALL_NOT_IMPLEMENTED.
WINBASEAPI BOOL WINAPI SetupDiCallClassInstaller(DI_FUNCTION InstallFunction,
                                                 HDEVINFO DeviceInfoSet,
                                                 PSP_DEVINFO_DATA DeviceInfoData);
// Opens the driver key (see SetupDiOpenDevRegKey), making it when missing; a
// device without a driver gets the next free "<class guid>\NNNN" of its class as
// its SPDRP_DRIVER. No INF section is run: an INF handle other than null or
// INVALID_HANDLE_VALUE fails with ERROR_CALL_NOT_IMPLEMENTED.
WINBASEAPI HKEY WINAPI SetupDiCreateDevRegKeyA(HDEVINFO DeviceInfoSet,
                                               PSP_DEVINFO_DATA DeviceInfoData, DWORD Scope,
                                               DWORD HwProfile, DWORD KeyType, HINF InfHandle,
                                               PCSTR InfSectionName);
WINBASEAPI BOOL WINAPI SetupDiRemoveDeviceInterface(HDEVINFO DeviceInfoSet,
                                                    PSP_DEVICE_INTERFACE_DATA DeviceInterfaceData);

WINBASEAPI HINF WINAPI SetupOpenInfFileA(PCSTR FileName, PCSTR InfClass, DWORD InfStyle,
                                         PUINT ErrorLine);
WINBASEAPI void WINAPI SetupCloseInfFile(HINF InfHandle);
WINBASEAPI HSPFILEQ WINAPI SetupOpenFileQueue(void);
WINBASEAPI BOOL WINAPI SetupCloseFileQueue(HSPFILEQ QueueHandle);
WINBASEAPI PVOID WINAPI SetupInitDefaultQueueCallbackEx(HWND OwnerWindow,
                                                        HWND AlternateProgressWindow,
                                                        UINT ProgressMessage, DWORD Reserved1,
                                                        PVOID Reserved2);
WINBASEAPI void WINAPI SetupTermDefaultQueueCallback(PVOID Context);
WINBASEAPI UINT WINAPI SetupDefaultQueueCallbackA(PVOID Context, UINT Notification, UINT_PTR Param1,
                                                  UINT_PTR Param2);
WINBASEAPI BOOL WINAPI SetupInstallFromInfSectionA(HWND Owner, HINF InfHandle, PCSTR SectionName,
                                                   UINT Flags, HKEY RelativeKeyRoot,
                                                   PCSTR SourceRootPath, UINT CopyFlags,
                                                   PSP_FILE_CALLBACK_A MsgHandler, PVOID Context,
                                                   HDEVINFO DeviceInfoSet,
                                                   PSP_DEVINFO_DATA DeviceInfoData);
WINBASEAPI BOOL WINAPI SetupInstallFilesFromInfSectionA(HINF InfHandle, HINF LayoutInfHandle,
                                                        HSPFILEQ FileQueue, PCSTR SectionName,
                                                        PCSTR SourceRootPath, UINT CopyFlags);
WINBASEAPI BOOL WINAPI SetupCommitFileQueueA(HWND Owner, HSPFILEQ QueueHandle,
                                             PSP_FILE_CALLBACK_A MsgHandler, PVOID Context);
// Copies the INF file into the Windows folder's "inf" folder under the next free
// name "oemN.inf" (N from 0); the destination's full path goes to the buffer
// (ERROR_INSUFFICIENT_BUFFER, nothing copied, when it does not fit; RequiredSize
// counts the terminator), the component pointer to its file name. No precompiled
// twin is made. Only copy style 0 is carried out (others ERROR_INVALID_FLAGS); a
// missing source fails with the error opening it.
WINBASEAPI BOOL WINAPI SetupCopyOEMInfA(PCSTR SourceInfFileName, PCSTR OEMSourceMediaLocation,
                                        DWORD OEMSourceMediaType, DWORD CopyStyle,
                                        PSTR DestinationInfFileName,
                                        DWORD DestinationInfFileNameSize, PDWORD RequiredSize,
                                        PSTR* DestinationInfFileNameComponent);
