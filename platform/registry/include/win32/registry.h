// The registry: keys and typed values kept in the machine root (registry.db), so
// every process of one root sees one registry.
//
// Behaviour the suite relies on, beyond the usual Win32 documentation:
// - The functions return their error code and leave the thread's last error alone.
// - Key and value names are matched without regard to case and keep the case they
//   were created with. Subkeys enumerate in case-insensitive alphabetical order;
//   values enumerate in the order they were first set.
// - HKEY_CLASSES_ROOT is HKEY_LOCAL_MACHINE\SOFTWARE\Classes (no per-user merge);
//   HKEY_CURRENT_USER is HKEY_USERS\S-1-5-21-1000, the one user of the machine;
//   HKEY_CURRENT_CONFIG is HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Hardware
//   Profiles\Current. HKEY_PERFORMANCE_DATA opens, but every query on it fails with
//   ERROR_NOT_SUPPORTED.
// - Values are stored as given (a REG_DWORD of 3 bytes stays 3 bytes). The A forms
//   convert REG_SZ, REG_EXPAND_SZ and REG_MULTI_SZ data through the ANSI code page
//   and report sizes in bytes of the converted text, size queries included.
// - A key handle opened without write access refuses writes with
//   ERROR_ACCESS_DENIED; once its key is deleted, calls on it answer
//   ERROR_KEY_DELETED. Key name components are at most 255 characters, value names
//   at most 16383, value data at most 16 MB (ERROR_INVALID_PARAMETER beyond).
// - A registry file that is not a registry store (damaged, or another program's
//   database) makes every call answer ERROR_REGISTRY_CORRUPT; it is never seeded,
//   converted or replaced. What a process committed is in the main file once the
//   process has ended, so a lost write-ahead log loses nothing committed.
// - A new registry (the first use of a new machine root) holds, besides its empty
//   hives: the REG_SZ "Local AppData" under the current user's key
//   "Software\Microsoft\Windows\CurrentVersion\Explorer\Shell Folders", the path SHGetFolderPath
//   gives for CSIDL_LOCAL_APPDATA under the Windows version of that moment (the folder is made);
//   and the document types with a viewer, for ShellExecute: .txt, .log, .ini, .htm, .html, .xml,
//   .pdf, .rtf, .bmp, .jpg, .jpeg, .gif, .png, .tif and .tiff, each HKEY_CLASSES_ROOT\<extension>
//   naming its class, whose shell\open\command is the machine's one viewer. Nothing is added to a
//   registry that exists already.
#pragma once

#include "win32/types.h"

typedef LONG LSTATUS;
typedef ACCESS_MASK REGSAM;

#define HKEY_CLASSES_ROOT ((HKEY)(ULONG_PTR)((LONG)0x80000000))
#define HKEY_CURRENT_USER ((HKEY)(ULONG_PTR)((LONG)0x80000001))
#define HKEY_LOCAL_MACHINE ((HKEY)(ULONG_PTR)((LONG)0x80000002))
#define HKEY_USERS ((HKEY)(ULONG_PTR)((LONG)0x80000003))
#define HKEY_PERFORMANCE_DATA ((HKEY)(ULONG_PTR)((LONG)0x80000004))
#define HKEY_CURRENT_CONFIG ((HKEY)(ULONG_PTR)((LONG)0x80000005))
#define HKEY_DYN_DATA ((HKEY)(ULONG_PTR)((LONG)0x80000006))

#define KEY_QUERY_VALUE (0x0001)
#define KEY_SET_VALUE (0x0002)
#define KEY_CREATE_SUB_KEY (0x0004)
#define KEY_ENUMERATE_SUB_KEYS (0x0008)
#define KEY_NOTIFY (0x0010)
#define KEY_CREATE_LINK (0x0020)
#define KEY_WOW64_32KEY (0x0200)
#define KEY_WOW64_64KEY (0x0100)
#define KEY_WOW64_RES (0x0300)
#define KEY_READ                                                                      \
    ((STANDARD_RIGHTS_READ | KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY) & \
     (~SYNCHRONIZE))
#define KEY_WRITE ((STANDARD_RIGHTS_WRITE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY) & (~SYNCHRONIZE))
#define KEY_EXECUTE ((KEY_READ) & (~SYNCHRONIZE))
#define KEY_ALL_ACCESS                                                             \
    ((STANDARD_RIGHTS_ALL | KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | \
      KEY_ENUMERATE_SUB_KEYS | KEY_NOTIFY | KEY_CREATE_LINK) &                     \
     (~SYNCHRONIZE))

#define REG_OPTION_RESERVED (0x00000000L)
#define REG_OPTION_NON_VOLATILE (0x00000000L)
#define REG_OPTION_VOLATILE (0x00000001L)
#define REG_OPTION_CREATE_LINK (0x00000002L)
#define REG_OPTION_BACKUP_RESTORE (0x00000004L)
#define REG_OPTION_OPEN_LINK (0x00000008L)

#define REG_CREATED_NEW_KEY (0x00000001L)
#define REG_OPENED_EXISTING_KEY (0x00000002L)

#define REG_NONE (0)
#define REG_SZ (1)
#define REG_EXPAND_SZ (2)
#define REG_BINARY (3)
#define REG_DWORD (4)
#define REG_DWORD_LITTLE_ENDIAN (4)
#define REG_DWORD_BIG_ENDIAN (5)
#define REG_LINK (6)
#define REG_MULTI_SZ (7)
#define REG_RESOURCE_LIST (8)
#define REG_FULL_RESOURCE_DESCRIPTOR (9)
#define REG_RESOURCE_REQUIREMENTS_LIST (10)
#define REG_QWORD (11)
#define REG_QWORD_LITTLE_ENDIAN (11)

// ---- opening, creating and closing keys ------------------------------------------
// A null or empty lpSubKey opens a new handle to hKey's own key. A subkey path
// separates components with '\'; a trailing '\' is ignored, a leading one or an
// empty component fails with ERROR_BAD_PATHNAME. KEY_WOW64_* bits are accepted
// and ignored (one view of the registry).
WINBASEAPI LSTATUS WINAPI RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD ulOptions,
                                        REGSAM samDesired, PHKEY phkResult);
WINBASEAPI LSTATUS WINAPI RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD ulOptions,
                                        REGSAM samDesired, PHKEY phkResult);
// Opens with KEY_ALL_ACCESS (MAXIMUM_ALLOWED); a null or empty lpSubKey returns
// hKey itself.
WINBASEAPI LSTATUS WINAPI RegOpenKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
WINBASEAPI LSTATUS WINAPI RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
// Creates the missing keys of the path (hKey needs KEY_CREATE_SUB_KEY for that).
// lpClass is kept and answered by RegQueryInfoKey/RegEnumKeyEx. Volatile keys are
// kept like the others (the emulated machine never restarts), but a non-volatile
// key under a volatile one fails with ERROR_CHILD_MUST_BE_VOLATILE.
// REG_OPTION_CREATE_LINK (symbolic links) is not supported: ERROR_INVALID_PARAMETER.
WINBASEAPI LSTATUS WINAPI RegCreateKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD Reserved, LPSTR lpClass,
                                          DWORD dwOptions, REGSAM samDesired,
                                          const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                          PHKEY phkResult, LPDWORD lpdwDisposition);
WINBASEAPI LSTATUS WINAPI RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD Reserved,
                                          LPWSTR lpClass, DWORD dwOptions, REGSAM samDesired,
                                          const LPSECURITY_ATTRIBUTES lpSecurityAttributes,
                                          PHKEY phkResult, LPDWORD lpdwDisposition);
WINBASEAPI LSTATUS WINAPI RegCreateKeyA(HKEY hKey, LPCSTR lpSubKey, PHKEY phkResult);
WINBASEAPI LSTATUS WINAPI RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult);
// Closing a predefined key succeeds and does nothing.
WINBASEAPI LSTATUS WINAPI RegCloseKey(HKEY hKey);
// Every change is durable when its call returns; this only checks the handle.
WINBASEAPI LSTATUS WINAPI RegFlushKey(HKEY hKey);

// ---- connecting to a registry ---------------------------------------------------
// The emulated machine has no network: a null or empty lpMachineName, or the name of
// this computer (the "computername" setting, with or without two leading backslashes,
// without regard to case), connects to this registry and answers hKey itself; any
// other machine name fails with ERROR_BAD_NETPATH. Only HKEY_LOCAL_MACHINE,
// HKEY_USERS and HKEY_PERFORMANCE_DATA can be connected (else ERROR_INVALID_HANDLE).
WINBASEAPI LSTATUS WINAPI RegConnectRegistryA(LPCSTR lpMachineName, HKEY hKey, PHKEY phkResult);
WINBASEAPI LSTATUS WINAPI RegConnectRegistryW(LPCWSTR lpMachineName, HKEY hKey, PHKEY phkResult);

// ---- change notification ----------------------------------------------------------
#define REG_NOTIFY_CHANGE_NAME 0x00000001L
#define REG_NOTIFY_CHANGE_ATTRIBUTES 0x00000002L
#define REG_NOTIFY_CHANGE_LAST_SET 0x00000004L
#define REG_NOTIFY_CHANGE_SECURITY 0x00000008L
// One notification: hEvent is set once after a change of a kind in dwNotifyFilter
// to the key (subkeys added or removed: NAME; values set or deleted: LAST_SET), or
// with bWatchSubtree to any key below it, made by any process of the machine root.
// Synchronous calls (fAsynchronous FALSE, hEvent unused) return after that change.
// Closing the key ends its watches unsignalled. A watcher that falls more than a
// few thousand changes behind takes the gap for a change.
WINBASEAPI LSTATUS WINAPI RegNotifyChangeKeyValue(HKEY hKey, BOOL bWatchSubtree,
                                                  DWORD dwNotifyFilter, HANDLE hEvent,
                                                  BOOL fAsynchronous);

// ---- hive files -----------------------------------------------------------------
// A key's tree (values, subkeys and classes, not the key's own name) in a file of
// this layer's own form. RegSaveKey refuses a file that exists (ERROR_ALREADY_EXISTS);
// RegRestoreKey replaces everything below the key and its values by the file's
// tree, and leaves the registry as it was when the file is not a whole hive
// (ERROR_REGISTRY_CORRUPT). Privileges and the flags are not looked at.
#define REG_WHOLE_HIVE_VOLATILE 0x00000001L
#define REG_REFRESH_HIVE 0x00000002L
#define REG_FORCE_RESTORE 0x00000008L
WINBASEAPI LSTATUS WINAPI RegSaveKeyA(HKEY hKey, LPCSTR lpFile,
                                      LPSECURITY_ATTRIBUTES lpSecurityAttributes);
WINBASEAPI LSTATUS WINAPI RegSaveKeyW(HKEY hKey, LPCWSTR lpFile,
                                      LPSECURITY_ATTRIBUTES lpSecurityAttributes);
WINBASEAPI LSTATUS WINAPI RegRestoreKeyA(HKEY hKey, LPCSTR lpFile, DWORD dwFlags);
WINBASEAPI LSTATUS WINAPI RegRestoreKeyW(HKEY hKey, LPCWSTR lpFile, DWORD dwFlags);
// A hive file loaded as a new key (one name, ERROR_ALREADY_EXISTS when taken) right
// below HKEY_LOCAL_MACHINE or HKEY_USERS (or a handle to either), for every process
// of the root. RegUnLoadKey writes the key's tree back to its file and removes the
// key (ERROR_INVALID_PARAMETER for a key that is no loaded hive). The machine does
// not restart: RegReplaceKey saves the hive's tree to lpOldFile (which must not
// exist), loads lpNewFile into it now, and makes lpNewFile the hive's file.
WINBASEAPI LSTATUS WINAPI RegLoadKeyA(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpFile);
WINBASEAPI LSTATUS WINAPI RegLoadKeyW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpFile);
WINBASEAPI LSTATUS WINAPI RegUnLoadKeyA(HKEY hKey, LPCSTR lpSubKey);
WINBASEAPI LSTATUS WINAPI RegUnLoadKeyW(HKEY hKey, LPCWSTR lpSubKey);
WINBASEAPI LSTATUS WINAPI RegReplaceKeyA(HKEY hKey, LPCSTR lpSubKey, LPCSTR lpNewFile,
                                         LPCSTR lpOldFile);
WINBASEAPI LSTATUS WINAPI RegReplaceKeyW(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpNewFile,
                                         LPCWSTR lpOldFile);

// ---- key security ---------------------------------------------------------------
// A key's descriptor is kept, not enforced: every process of the root may do
// everything. RegSetKeySecurity keeps the control bits of the descriptor given
// (revision 1, else ERROR_INVALID_SECURITY_DESCR); RegGetKeySecurity hands out a
// self-relative descriptor of 20 bytes with them (ERROR_INSUFFICIENT_BUFFER and the
// size when the buffer is smaller). A key never set has a present, null DACL.
typedef DWORD SECURITY_INFORMATION;
#define OWNER_SECURITY_INFORMATION 0x00000001L
#define GROUP_SECURITY_INFORMATION 0x00000002L
#define DACL_SECURITY_INFORMATION 0x00000004L
#define SACL_SECURITY_INFORMATION 0x00000008L
WINBASEAPI LSTATUS WINAPI RegGetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                            PSECURITY_DESCRIPTOR pSecurityDescriptor,
                                            LPDWORD lpcbSecurityDescriptor);
WINBASEAPI LSTATUS WINAPI RegSetKeySecurity(HKEY hKey, SECURITY_INFORMATION SecurityInformation,
                                            PSECURITY_DESCRIPTOR pSecurityDescriptor);

// ---- values -------------------------------------------------------------------
// Null lpData with lpcbData asks for the size; a too-small buffer fails with
// ERROR_MORE_DATA and the needed size in *lpcbData; *lpType is set in both cases.
// String data comes back exactly as stored, terminator included.
WINBASEAPI LSTATUS WINAPI RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD lpReserved,
                                           LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
WINBASEAPI LSTATUS WINAPI RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD lpReserved,
                                           LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData);
// A null or empty lpValueName is the key's default value.
WINBASEAPI LSTATUS WINAPI RegSetValueExA(HKEY hKey, LPCSTR lpValueName, DWORD Reserved,
                                         DWORD dwType, const BYTE* lpData, DWORD cbData);
WINBASEAPI LSTATUS WINAPI RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD Reserved,
                                         DWORD dwType, const BYTE* lpData, DWORD cbData);
WINBASEAPI LSTATUS WINAPI RegDeleteValueA(HKEY hKey, LPCSTR lpValueName);
WINBASEAPI LSTATUS WINAPI RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName);
// The default value of a subkey (created by RegSetValue), as REG_SZ. An unset
// default value reads as an empty text.
WINBASEAPI LSTATUS WINAPI RegQueryValueA(HKEY hKey, LPCSTR lpSubKey, LPSTR lpData, PLONG lpcbData);
WINBASEAPI LSTATUS WINAPI RegQueryValueW(HKEY hKey, LPCWSTR lpSubKey, LPWSTR lpData,
                                         PLONG lpcbData);
// dwType must be REG_SZ; cbData is ignored (the text's length counts).
WINBASEAPI LSTATUS WINAPI RegSetValueA(HKEY hKey, LPCSTR lpSubKey, DWORD dwType, LPCSTR lpData,
                                       DWORD cbData);
WINBASEAPI LSTATUS WINAPI RegSetValueW(HKEY hKey, LPCWSTR lpSubKey, DWORD dwType, LPCWSTR lpData,
                                       DWORD cbData);

// ---- deleting keys --------------------------------------------------------------
// A key with subkeys is not deleted: ERROR_ACCESS_DENIED. An empty lpSubKey deletes
// hKey's own key. The predefined keys' own keys cannot be deleted.
WINBASEAPI LSTATUS WINAPI RegDeleteKeyA(HKEY hKey, LPCSTR lpSubKey);
WINBASEAPI LSTATUS WINAPI RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey);
// Deletes the subkey with everything below it; with a null lpSubKey, everything
// below hKey (its subkeys and values) while the key itself stays.
WINBASEAPI LSTATUS WINAPI RegDeleteTreeA(HKEY hKey, LPCSTR lpSubKey);
WINBASEAPI LSTATUS WINAPI RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey);

// ---- enumeration and key information --------------------------------------------
// Counts are in characters and include the terminator on input; on success they
// receive the length written without it. A too-small name buffer fails with
// ERROR_MORE_DATA and leaves the count unchanged; a too-small data buffer in
// RegEnumValue fails with ERROR_MORE_DATA and the needed size in *lpcbData.
WINBASEAPI LSTATUS WINAPI RegEnumKeyExA(HKEY hKey, DWORD dwIndex, LPSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime);
WINBASEAPI LSTATUS WINAPI RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName,
                                        LPDWORD lpReserved, LPWSTR lpClass, LPDWORD lpcchClass,
                                        PFILETIME lpftLastWriteTime);
WINBASEAPI LSTATUS WINAPI RegEnumKeyA(HKEY hKey, DWORD dwIndex, LPSTR lpName, DWORD cchName);
WINBASEAPI LSTATUS WINAPI RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName);
WINBASEAPI LSTATUS WINAPI RegEnumValueA(HKEY hKey, DWORD dwIndex, LPSTR lpValueName,
                                        LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                                        LPBYTE lpData, LPDWORD lpcbData);
WINBASEAPI LSTATUS WINAPI RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName,
                                        LPDWORD lpcchValueName, LPDWORD lpReserved, LPDWORD lpType,
                                        LPBYTE lpData, LPDWORD lpcbData);
// Maximum lengths are in characters without the terminator (in the A form, in
// bytes of the converted names); lpcbMaxValueLen in bytes as the matching
// RegQueryValueEx form reports them. Security descriptors are not kept: their size
// reads as 0.
WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyA(HKEY hKey, LPSTR lpClass, LPDWORD lpcchClass,
                                           LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                           LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime);
WINBASEAPI LSTATUS WINAPI RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass,
                                           LPDWORD lpReserved, LPDWORD lpcSubKeys,
                                           LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen,
                                           LPDWORD lpcValues, LPDWORD lpcbMaxValueNameLen,
                                           LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                                           PFILETIME lpftLastWriteTime);

#ifdef UNICODE
#define RegConnectRegistry RegConnectRegistryW
#define RegSaveKey RegSaveKeyW
#define RegLoadKey RegLoadKeyW
#define RegUnLoadKey RegUnLoadKeyW
#define RegReplaceKey RegReplaceKeyW
#define RegRestoreKey RegRestoreKeyW
#define RegOpenKeyEx RegOpenKeyExW
#define RegOpenKey RegOpenKeyW
#define RegCreateKeyEx RegCreateKeyExW
#define RegCreateKey RegCreateKeyW
#define RegQueryValueEx RegQueryValueExW
#define RegSetValueEx RegSetValueExW
#define RegDeleteValue RegDeleteValueW
#define RegQueryValue RegQueryValueW
#define RegSetValue RegSetValueW
#define RegDeleteKey RegDeleteKeyW
#define RegDeleteTree RegDeleteTreeW
#define RegEnumKeyEx RegEnumKeyExW
#define RegEnumKey RegEnumKeyW
#define RegEnumValue RegEnumValueW
#define RegQueryInfoKey RegQueryInfoKeyW
#else
#define RegConnectRegistry RegConnectRegistryA
#define RegSaveKey RegSaveKeyA
#define RegLoadKey RegLoadKeyA
#define RegUnLoadKey RegUnLoadKeyA
#define RegReplaceKey RegReplaceKeyA
#define RegRestoreKey RegRestoreKeyA
#define RegOpenKeyEx RegOpenKeyExA
#define RegOpenKey RegOpenKeyA
#define RegCreateKeyEx RegCreateKeyExA
#define RegCreateKey RegCreateKeyA
#define RegQueryValueEx RegQueryValueExA
#define RegSetValueEx RegSetValueExA
#define RegDeleteValue RegDeleteValueA
#define RegQueryValue RegQueryValueA
#define RegSetValue RegSetValueA
#define RegDeleteKey RegDeleteKeyA
#define RegDeleteTree RegDeleteTreeA
#define RegEnumKeyEx RegEnumKeyExA
#define RegEnumKey RegEnumKeyA
#define RegEnumValue RegEnumValueA
#define RegQueryInfoKey RegQueryInfoKeyA
#endif
