// The configuration manager: the tree of present device nodes.
#pragma once

#include "win32/types.h"

typedef DWORD CONFIGRET;
typedef DWORD DEVINST;
typedef DWORD DEVNODE;
typedef DEVINST* PDEVINST;
typedef DEVNODE* PDEVNODE;
typedef CHAR* DEVINSTID_A;
typedef WCHAR* DEVINSTID_W;

#define MAX_DEVICE_ID_LEN 200

#define CR_SUCCESS 0x00000000
#define CR_OUT_OF_MEMORY 0x00000002
#define CR_INVALID_POINTER 0x00000003
#define CR_INVALID_FLAG 0x00000004
#define CR_INVALID_DEVNODE 0x00000005
#define CR_INVALID_DEVINST CR_INVALID_DEVNODE
#define CR_NO_SUCH_DEVNODE 0x0000000D
#define CR_NO_SUCH_DEVINST CR_NO_SUCH_DEVNODE
#define CR_FAILURE 0x00000013
#define CR_REGISTRY_ERROR 0x00000014
#define CR_BUFFER_SMALL 0x0000001A
#define CR_INVALID_DEVICE_ID 0x0000001E
#define CR_INVALID_DATA 0x0000001F
#define CR_NO_SUCH_VALUE 0x00000025

#define CM_LOCATE_DEVNODE_NORMAL 0x00000000
#define CM_LOCATE_DEVNODE_PHANTOM 0x00000001
#define CM_LOCATE_DEVNODE_CANCELREMOVE 0x00000002
#define CM_LOCATE_DEVNODE_NOVALIDATION 0x00000004
#define CM_LOCATE_DEVNODE_BITS 0x00000007

// Walking the tree of present nodes: CR_NO_SUCH_DEVNODE when there is no child,
// sibling or parent (the root "HTREE\ROOT\0" has none). Every call that reads the
// machine's device tree answers CR_REGISTRY_ERROR when its store is damaged.
WINBASEAPI CONFIGRET WINAPI CM_Get_Child(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
WINBASEAPI CONFIGRET WINAPI CM_Get_Sibling(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
WINBASEAPI CONFIGRET WINAPI CM_Get_Parent(PDEVINST pdnDevInst, DEVINST dnDevInst, ULONG ulFlags);
// Characters of the instance identifier, without the terminator.
WINBASEAPI CONFIGRET WINAPI CM_Get_Device_ID_Size(PULONG pulLen, DEVINST dnDevInst, ULONG ulFlags);
// BufferLen in characters. An identifier of exactly BufferLen characters is copied
// without a terminator; a longer one is cut and answers CR_BUFFER_SMALL.
WINBASEAPI CONFIGRET WINAPI CM_Get_Device_IDA(DEVINST dnDevInst, PSTR Buffer, ULONG BufferLen,
                                              ULONG ulFlags);
WINBASEAPI CONFIGRET WINAPI CM_Get_Device_IDW(DEVINST dnDevInst, PWSTR Buffer, ULONG BufferLen,
                                              ULONG ulFlags);
// A node by instance identifier (null or empty: the root); a device that is not
// present only with CM_LOCATE_DEVNODE_PHANTOM.
WINBASEAPI CONFIGRET WINAPI CM_Locate_DevNodeA(PDEVINST pdnDevInst, DEVINSTID_A pDeviceID,
                                               ULONG ulFlags);
WINBASEAPI CONFIGRET WINAPI CM_Locate_DevNodeW(PDEVINST pdnDevInst, DEVINSTID_W pDeviceID,
                                               ULONG ulFlags);

#ifdef UNICODE
#define CM_Get_Device_ID CM_Get_Device_IDW
#define CM_Locate_DevNode CM_Locate_DevNodeW
typedef DEVINSTID_W DEVINSTID;
#else
#define CM_Get_Device_ID CM_Get_Device_IDA
#define CM_Locate_DevNode CM_Locate_DevNodeA
typedef DEVINSTID_A DEVINSTID;
#endif
