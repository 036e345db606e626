// The print spooler: printers, ports, drivers, monitors, printer data and jobs of
// the machine root, so every process of one root sees one spooler.
//
// Behaviour the suite relies on, beyond the usual Win32 documentation:
// - Configuration lives in the registry as Windows keeps it, under
//   HKLM\System\CurrentControlSet\Control\Print: Printers\<name> (printer data in
//   its PrinterDriverData subkey, GetPrinterDataEx keys relative to the printer's
//   key), Monitors\<name> (value "Driver": the monitor's library), ports under
//   Monitors\<monitor>\Ports\<port>, drivers under
//   Environments\Windows NT x86\Drivers\Version-3\<name>.
// - Jobs are kept in "<root>/spool/jobs.db" (SQLite) with their data in
//   "<root>/spool/<id>.SPL".
// - Only the local machine: server names other than null/empty fail with
//   ERROR_INVALID_NAME; printer names are plain names (no "\\server\name" nor
//   "name,Job n" forms); PRINTER_ENUM_LOCAL (or DEFAULT/CONNECTIONS, which
//   answer local printers / nothing) is the only enumeration scope.
// - Each printer keeps one device mode, in its wide form, as the binary value
//   "Default DevMode" of its key: AddPrinter level 2 and SetPrinter levels 2, 8
//   and 9 store it, GetPrinter levels 2, 8 and 9 (and EnumPrinters level 2) give
//   it back (pDevMode null when the printer has none). The per-user device mode
//   (level 9) is the same one as the printer's global device mode (level 8), and
//   SetPrinter level 9 with a null pDevMode changes nothing. A device mode given
//   is read within its declared dmSize + dmDriverExtra; a dmSize shorter than
//   the header through dmFields or longer than this layout's DEVMODE fails with
//   ERROR_INVALID_PARAMETER. A stored device mode whose sizes do not add up
//   reads as none. The A forms convert device and form names through the ANSI
//   code page. Security descriptors are not kept.
// - Enumerations and Get* calls pack records at the start of the caller's buffer
//   and their strings at its end; a too-small buffer fails with
//   ERROR_INSUFFICIENT_BUFFER, *pcbNeeded set and *pcReturned 0.
// - The printer data functions return their error code and leave the thread's
//   last error alone; the A forms convert REG_SZ/REG_EXPAND_SZ/REG_MULTI_SZ data
//   through the ANSI code page, other types are kept byte for byte.
#pragma once

#include "win32/registry.h"
#include "win32/errors.h"
#include "win32/types.h"

// DEVMODE is declared by the GDI part of the layer; the spooler only passes pointers.
struct _devicemodeA;
struct _devicemodeW;
typedef struct _devicemodeA DEVMODEA, *PDEVMODEA, *LPDEVMODEA;
typedef struct _devicemodeW DEVMODEW, *PDEVMODEW, *LPDEVMODEW;

// ---- access rights --------------------------------------------------------------
#define SERVER_ACCESS_ADMINISTER 0x00000001
#define SERVER_ACCESS_ENUMERATE 0x00000002
#define PRINTER_ACCESS_ADMINISTER 0x00000004
#define PRINTER_ACCESS_USE 0x00000008
#define JOB_ACCESS_ADMINISTER 0x00000010
#define JOB_ACCESS_READ 0x00000020
#define PRINTER_ALL_ACCESS \
    (STANDARD_RIGHTS_REQUIRED | PRINTER_ACCESS_ADMINISTER | PRINTER_ACCESS_USE)
#define PRINTER_READ (STANDARD_RIGHTS_READ | PRINTER_ACCESS_USE)
#define PRINTER_WRITE (STANDARD_RIGHTS_WRITE | PRINTER_ACCESS_USE)
#define PRINTER_EXECUTE (STANDARD_RIGHTS_EXECUTE | PRINTER_ACCESS_USE)

// ---- enumeration flags --------------------------------------------------------
#define PRINTER_ENUM_DEFAULT 0x00000001
#define PRINTER_ENUM_LOCAL 0x00000002
#define PRINTER_ENUM_CONNECTIONS 0x00000004
#define PRINTER_ENUM_FAVORITE 0x00000004
#define PRINTER_ENUM_NAME 0x00000008
#define PRINTER_ENUM_REMOTE 0x00000010
#define PRINTER_ENUM_SHARED 0x00000020
#define PRINTER_ENUM_NETWORK 0x00000040
#define PRINTER_ENUM_EXPAND 0x00004000
#define PRINTER_ENUM_CONTAINER 0x00008000
#define PRINTER_ENUM_ICONMASK 0x00ff0000
#define PRINTER_ENUM_ICON1 0x00010000
#define PRINTER_ENUM_ICON8 0x00800000

// ---- printer attributes and status ---------------------------------------------
#define PRINTER_ATTRIBUTE_QUEUED 0x00000001
#define PRINTER_ATTRIBUTE_DIRECT 0x00000002
#define PRINTER_ATTRIBUTE_DEFAULT 0x00000004
#define PRINTER_ATTRIBUTE_SHARED 0x00000008
#define PRINTER_ATTRIBUTE_NETWORK 0x00000010
#define PRINTER_ATTRIBUTE_HIDDEN 0x00000020
#define PRINTER_ATTRIBUTE_LOCAL 0x00000040
#define PRINTER_ATTRIBUTE_ENABLE_DEVQ 0x00000080
#define PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS 0x00000100
#define PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST 0x00000200
#define PRINTER_ATTRIBUTE_WORK_OFFLINE 0x00000400
#define PRINTER_ATTRIBUTE_ENABLE_BIDI 0x00000800
#define PRINTER_ATTRIBUTE_RAW_ONLY 0x00001000
#define PRINTER_ATTRIBUTE_PUBLISHED 0x00002000

#define PRINTER_STATUS_PAUSED 0x00000001
#define PRINTER_STATUS_ERROR 0x00000002
#define PRINTER_STATUS_PENDING_DELETION 0x00000004
#define PRINTER_STATUS_PAPER_JAM 0x00000008
#define PRINTER_STATUS_PAPER_OUT 0x00000010
#define PRINTER_STATUS_MANUAL_FEED 0x00000020
#define PRINTER_STATUS_PAPER_PROBLEM 0x00000040
#define PRINTER_STATUS_OFFLINE 0x00000080
#define PRINTER_STATUS_IO_ACTIVE 0x00000100
#define PRINTER_STATUS_BUSY 0x00000200
#define PRINTER_STATUS_PRINTING 0x00000400
#define PRINTER_STATUS_OUTPUT_BIN_FULL 0x00000800
#define PRINTER_STATUS_NOT_AVAILABLE 0x00001000
#define PRINTER_STATUS_WAITING 0x00002000
#define PRINTER_STATUS_PROCESSING 0x00004000
#define PRINTER_STATUS_INITIALIZING 0x00008000
#define PRINTER_STATUS_WARMING_UP 0x00010000
#define PRINTER_STATUS_TONER_LOW 0x00020000
#define PRINTER_STATUS_NO_TONER 0x00040000
#define PRINTER_STATUS_PAGE_PUNT 0x00080000
#define PRINTER_STATUS_USER_INTERVENTION 0x00100000
#define PRINTER_STATUS_OUT_OF_MEMORY 0x00200000
#define PRINTER_STATUS_DOOR_OPEN 0x00400000
#define PRINTER_STATUS_SERVER_UNKNOWN 0x00800000
#define PRINTER_STATUS_POWER_SAVE 0x01000000

// SetPrinter commands.
#define PRINTER_CONTROL_PAUSE 1
#define PRINTER_CONTROL_RESUME 2
#define PRINTER_CONTROL_PURGE 3
#define PRINTER_CONTROL_SET_STATUS 4

// ---- jobs -----------------------------------------------------------------------
#define JOB_STATUS_PAUSED 0x00000001
#define JOB_STATUS_ERROR 0x00000002
#define JOB_STATUS_DELETING 0x00000004
#define JOB_STATUS_SPOOLING 0x00000008
#define JOB_STATUS_PRINTING 0x00000010
#define JOB_STATUS_OFFLINE 0x00000020
#define JOB_STATUS_PAPEROUT 0x00000040
#define JOB_STATUS_PRINTED 0x00000080
#define JOB_STATUS_DELETED 0x00000100
#define JOB_STATUS_BLOCKED_DEVQ 0x00000200
#define JOB_STATUS_USER_INTERVENTION 0x00000400
#define JOB_STATUS_RESTART 0x00000800
#define JOB_STATUS_COMPLETE 0x00001000

#define JOB_CONTROL_PAUSE 1
#define JOB_CONTROL_RESUME 2
#define JOB_CONTROL_CANCEL 3
#define JOB_CONTROL_RESTART 4
#define JOB_CONTROL_DELETE 5
#define JOB_CONTROL_SENT_TO_PRINTER 6
#define JOB_CONTROL_LAST_PAGE_EJECTED 7

#define MIN_PRIORITY 1
#define MAX_PRIORITY 99
#define DEF_PRIORITY 1
#define JOB_POSITION_UNSPECIFIED 0

#define PORT_TYPE_WRITE 0x0001
#define PORT_TYPE_READ 0x0002
#define PORT_TYPE_REDIRECTED 0x0004
#define PORT_TYPE_NET_ATTACHED 0x0008

// ---- records (native layout: they hold pointers and never leave the process) -----
#define SPOOL_BOTH_WIDTHS(decl) decl(A, LPSTR, LPDEVMODEA) decl(W, LPWSTR, LPDEVMODEW)

#define SPOOL_DECLARE_RECORDS(X, STR, DEVMODEP)                           \
    typedef struct _PRINTER_INFO_1##X {                                   \
        DWORD Flags;                                                      \
        STR pDescription;                                                 \
        STR pName;                                                        \
        STR pComment;                                                     \
    } PRINTER_INFO_1##X, *PPRINTER_INFO_1##X, *LPPRINTER_INFO_1##X;       \
    typedef struct _PRINTER_INFO_2##X {                                   \
        STR pServerName;                                                  \
        STR pPrinterName;                                                 \
        STR pShareName;                                                   \
        STR pPortName;                                                    \
        STR pDriverName;                                                  \
        STR pComment;                                                     \
        STR pLocation;                                                    \
        DEVMODEP pDevMode;                                                \
        STR pSepFile;                                                     \
        STR pPrintProcessor;                                              \
        STR pDatatype;                                                    \
        STR pParameters;                                                  \
        PSECURITY_DESCRIPTOR pSecurityDescriptor;                         \
        DWORD Attributes;                                                 \
        DWORD Priority;                                                   \
        DWORD DefaultPriority;                                            \
        DWORD StartTime;                                                  \
        DWORD UntilTime;                                                  \
        DWORD Status;                                                     \
        DWORD cJobs;                                                      \
        DWORD AveragePPM;                                                 \
    } PRINTER_INFO_2##X, *PPRINTER_INFO_2##X, *LPPRINTER_INFO_2##X;       \
    typedef struct _PRINTER_INFO_4##X {                                   \
        STR pPrinterName;                                                 \
        STR pServerName;                                                  \
        DWORD Attributes;                                                 \
    } PRINTER_INFO_4##X, *PPRINTER_INFO_4##X, *LPPRINTER_INFO_4##X;       \
    typedef struct _PRINTER_INFO_8##X {                                   \
        DEVMODEP pDevMode;                                                \
    } PRINTER_INFO_8##X, *PPRINTER_INFO_8##X, *LPPRINTER_INFO_8##X;       \
    typedef struct _PRINTER_INFO_9##X {                                   \
        DEVMODEP pDevMode;                                                \
    } PRINTER_INFO_9##X, *PPRINTER_INFO_9##X, *LPPRINTER_INFO_9##X;       \
    typedef struct _PRINTER_DEFAULTS##X {                                 \
        STR pDatatype;                                                    \
        DEVMODEP pDevMode;                                                \
        ACCESS_MASK DesiredAccess;                                        \
    } PRINTER_DEFAULTS##X, *PPRINTER_DEFAULTS##X, *LPPRINTER_DEFAULTS##X; \
    typedef struct _PORT_INFO_1##X {                                      \
        STR pName;                                                        \
    } PORT_INFO_1##X, *PPORT_INFO_1##X, *LPPORT_INFO_1##X;                \
    typedef struct _PORT_INFO_2##X {                                      \
        STR pPortName;                                                    \
        STR pMonitorName;                                                 \
        STR pDescription;                                                 \
        DWORD fPortType;                                                  \
        DWORD Reserved;                                                   \
    } PORT_INFO_2##X, *PPORT_INFO_2##X, *LPPORT_INFO_2##X;                \
    typedef struct _DRIVER_INFO_1##X {                                    \
        STR pName;                                                        \
    } DRIVER_INFO_1##X, *PDRIVER_INFO_1##X, *LPDRIVER_INFO_1##X;          \
    typedef struct _DRIVER_INFO_3##X {                                    \
        DWORD cVersion;                                                   \
        STR pName;                                                        \
        STR pEnvironment;                                                 \
        STR pDriverPath;                                                  \
        STR pDataFile;                                                    \
        STR pConfigFile;                                                  \
        STR pHelpFile;                                                    \
        STR pDependentFiles;                                              \
        STR pMonitorName;                                                 \
        STR pDefaultDataType;                                             \
    } DRIVER_INFO_3##X, *PDRIVER_INFO_3##X, *LPDRIVER_INFO_3##X;          \
    typedef struct _MONITOR_INFO_1##X {                                   \
        STR pName;                                                        \
    } MONITOR_INFO_1##X, *PMONITOR_INFO_1##X, *LPMONITOR_INFO_1##X;       \
    typedef struct _MONITOR_INFO_2##X {                                   \
        STR pName;                                                        \
        STR pEnvironment;                                                 \
        STR pDLLName;                                                     \
    } MONITOR_INFO_2##X, *PMONITOR_INFO_2##X, *LPMONITOR_INFO_2##X;       \
    typedef struct _DOC_INFO_1##X {                                       \
        STR pDocName;                                                     \
        STR pOutputFile;                                                  \
        STR pDatatype;                                                    \
    } DOC_INFO_1##X, *PDOC_INFO_1##X, *LPDOC_INFO_1##X;                   \
    typedef struct _JOB_INFO_1##X {                                       \
        DWORD JobId;                                                      \
        STR pPrinterName;                                                 \
        STR pMachineName;                                                 \
        STR pUserName;                                                    \
        STR pDocument;                                                    \
        STR pDatatype;                                                    \
        STR pStatus;                                                      \
        DWORD Status;                                                     \
        DWORD Priority;                                                   \
        DWORD Position;                                                   \
        DWORD TotalPages;                                                 \
        DWORD PagesPrinted;                                               \
        SYSTEMTIME Submitted;                                             \
    } JOB_INFO_1##X, *PJOB_INFO_1##X, *LPJOB_INFO_1##X;                   \
    typedef struct _JOB_INFO_2##X {                                       \
        DWORD JobId;                                                      \
        STR pPrinterName;                                                 \
        STR pMachineName;                                                 \
        STR pUserName;                                                    \
        STR pDocument;                                                    \
        STR pNotifyName;                                                  \
        STR pDatatype;                                                    \
        STR pPrintProcessor;                                              \
        STR pParameters;                                                  \
        STR pDriverName;                                                  \
        DEVMODEP pDevMode;                                                \
        STR pStatus;                                                      \
        PSECURITY_DESCRIPTOR pSecurityDescriptor;                         \
        DWORD Status;                                                     \
        DWORD Priority;                                                   \
        DWORD Position;                                                   \
        DWORD StartTime;                                                  \
        DWORD UntilTime;                                                  \
        DWORD TotalPages;                                                 \
        DWORD Size;                                                       \
        SYSTEMTIME Submitted;                                             \
        DWORD Time;                                                       \
        DWORD PagesPrinted;                                               \
    } JOB_INFO_2##X, *PJOB_INFO_2##X, *LPJOB_INFO_2##X;

SPOOL_BOTH_WIDTHS(SPOOL_DECLARE_RECORDS)
#undef SPOOL_DECLARE_RECORDS
#undef SPOOL_BOTH_WIDTHS

// ---- printers -------------------------------------------------------------------
// AddPrinter takes level 2 only; pPrinterName, pPortName, pDriverName and
// pPrintProcessor are required, the port and driver must exist. The handle it
// returns has PRINTER_ALL_ACCESS. pName (the server) must be null or empty.
WINBASEAPI HANDLE WINAPI AddPrinterA(LPSTR pName, DWORD Level, LPBYTE pPrinter);
WINBASEAPI HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter);
// Deletes the printer at once, with its jobs and its registry key; other handles
// on it then answer ERROR_PRINTER_DELETED for everything but ClosePrinter.
WINBASEAPI BOOL WINAPI DeletePrinter(HANDLE hPrinter);
// A null pDefault asks for PRINTER_ACCESS_USE. Unknown printer:
// ERROR_INVALID_PRINTER_NAME.
WINBASEAPI BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter,
                                    LPPRINTER_DEFAULTSA pDefault);
WINBASEAPI BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter,
                                    LPPRINTER_DEFAULTSW pDefault);
// A document still open on the handle is queued as if EndDocPrinter had been called.
WINBASEAPI BOOL WINAPI ClosePrinter(HANDLE hPrinter);
// Levels 1, 2, 4, 8 and 9.
WINBASEAPI BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                                   LPDWORD pcbNeeded);
// Levels 1 (comment), 2 (the record's settings; its Status is ignored; a null
// pDevMode keeps the device mode), 4 (attributes), 8 and 9 (the device mode) with
// Command 0 or one of PRINTER_CONTROL_*; level 0 with a command
// (PRINTER_CONTROL_SET_STATUS reads a DWORD at pPrinter). Needs
// PRINTER_ACCESS_ADMINISTER, but for level 9 without a command.
WINBASEAPI BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
WINBASEAPI BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);
// Levels 1, 2 and 4, in name order.
WINBASEAPI BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum,
                                     DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
WINBASEAPI BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum,
                                     DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// ---- ports, drivers and monitors -----------------------------------------------
// Ports are registered by their monitors (see machine/Spooler.h). Levels 1 and 2.
WINBASEAPI BOOL WINAPI EnumPortsA(LPSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf,
                                  LPDWORD pcbNeeded, LPDWORD pcReturned);
WINBASEAPI BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf,
                                  LPDWORD pcbNeeded, LPDWORD pcReturned);
// Drivers are kept per environment: "Windows NT x86" (the spooler's own, which a
// null or empty pEnvironment names; its drivers have version 3 and are the ones
// printers use) and "Windows 4.0" (drivers for the 9x family, version 0, under
// Environments\Windows 4.0\Drivers\Version-0). Any other: ERROR_INVALID_ENVIRONMENT.
//
// On an emulated system of the 9x family a printer may also use a driver of
// "Windows 4.0".
//
// Level 3. Files are recorded as given, not copied; cVersion is the environment's.
WINBASEAPI BOOL WINAPI AddPrinterDriverA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo);
WINBASEAPI BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo);
// Unknown driver: ERROR_UNKNOWN_PRINTER_DRIVER; one a printer uses:
// ERROR_PRINTER_DRIVER_IN_USE.
WINBASEAPI BOOL WINAPI DeletePrinterDriverA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName);
WINBASEAPI BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName);
// Level 1: the folder where the environment's driver files (print processors) go,
// made when missing: "<system folder>\spool\drivers\W32X86" ("...\prtprocs\...")
// for "Windows NT x86", "...\WIN40" for "Windows 4.0"; on the 9x family the system
// folder itself. Too small a buffer: ERROR_INSUFFICIENT_BUFFER with *pcbNeeded
// (bytes, terminator included).
WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf,
                                                  LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                  LPBYTE pDriverDirectory, DWORD cbBuf,
                                                  LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetPrintProcessorDirectoryA(LPSTR pName, LPSTR pEnvironment, DWORD Level,
                                                   LPBYTE pPrintProcessorInfo, DWORD cbBuf,
                                                   LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetPrintProcessorDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                                   LPBYTE pPrintProcessorInfo, DWORD cbBuf,
                                                   LPDWORD pcbNeeded);
// Levels 1 and 3, of the spooler's own environment only (others:
// ERROR_INVALID_ENVIRONMENT).
WINBASEAPI BOOL WINAPI EnumPrinterDriversA(LPSTR pName, LPSTR pEnvironment, DWORD Level,
                                           LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded,
                                           LPDWORD pcReturned);
WINBASEAPI BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level,
                                           LPBYTE pDriverInfo, DWORD cbBuf, LPDWORD pcbNeeded,
                                           LPDWORD pcReturned);
// Level 2: the monitor's name and library are recorded (the library is not loaded
// here), for the environment "Windows NT x86" (or null/empty) or "Windows 4.0"
// (a 9x family's monitor, kept alike). A second monitor of the same name:
// ERROR_PRINT_MONITOR_ALREADY_INSTALLED; another environment:
// ERROR_INVALID_ENVIRONMENT.
WINBASEAPI BOOL WINAPI AddMonitorA(LPSTR pName, DWORD Level, LPBYTE pMonitors);
WINBASEAPI BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors);
// pEnvironment null or an environment above. Unknown monitor:
// ERROR_UNKNOWN_PRINT_MONITOR; one this process's spooler has loaded (a language
// monitor, until the spooler service stops) or whose ports printers use:
// ERROR_PRINT_MONITOR_IN_USE. The monitor's key goes with its subkeys.
WINBASEAPI BOOL WINAPI DeleteMonitorA(LPSTR pName, LPSTR pEnvironment, LPSTR pMonitorName);
WINBASEAPI BOOL WINAPI DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName);
// Adds a port of an installed monitor (else ERROR_UNKNOWN_PRINT_MONITOR) as its
// dialog would. The maker's TCP/IP monitor (machine/MakerTcpMonitor.h) installs
// silently when its key holds "SilentInstall" (REG_SZ, a port name): that port
// with the "IPAddress" and "PortNumber" (9100 when missing) of its key under
// Ports; ERROR_PRINT_MONITOR_ALREADY_INSTALLED when the port is in place already,
// ERROR_ALREADY_EXISTS when another monitor has a port of that name,
// ERROR_INVALID_PARAMETER when the port has no address. Any other monitor, and
// the maker's without "SilentInstall", shows its dialog as a prompt (caption "Add
// Port", OK and Cancel, Cancel the default) owned by hWnd: OK adds nothing and
// answers TRUE, Cancel fails with ERROR_CANCELLED.
// The generic name is left undefined: the machine surface's plat::spool::AddPort
// carries it, so callers name the width.
WINBASEAPI BOOL WINAPI AddPortA(LPSTR pName, HWND hWnd, LPSTR pMonitorName);
WINBASEAPI BOOL WINAPI AddPortW(LPWSTR pName, HWND hWnd, LPWSTR pMonitorName);
// Levels 1 and 2.
WINBASEAPI BOOL WINAPI EnumMonitorsA(LPSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned);
WINBASEAPI BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf,
                                     LPDWORD pcbNeeded, LPDWORD pcReturned);

// ---- printer data ---------------------------------------------------------------
// Too small a buffer: ERROR_MORE_DATA with *pcbNeeded. Unknown value:
// ERROR_FILE_NOT_FOUND. Setting and deleting need PRINTER_ACCESS_ADMINISTER.
WINBASEAPI DWORD WINAPI GetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
WINBASEAPI DWORD WINAPI GetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, LPDWORD pType,
                                        LPBYTE pData, DWORD nSize, LPDWORD pcbNeeded);
WINBASEAPI DWORD WINAPI SetPrinterDataA(HANDLE hPrinter, LPSTR pValueName, DWORD Type, LPBYTE pData,
                                        DWORD cbData);
WINBASEAPI DWORD WINAPI SetPrinterDataW(HANDLE hPrinter, LPWSTR pValueName, DWORD Type,
                                        LPBYTE pData, DWORD cbData);
WINBASEAPI DWORD WINAPI GetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName,
                                          LPDWORD pType, LPBYTE pData, DWORD nSize,
                                          LPDWORD pcbNeeded);
WINBASEAPI DWORD WINAPI GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                          LPDWORD pType, LPBYTE pData, DWORD nSize,
                                          LPDWORD pcbNeeded);
WINBASEAPI DWORD WINAPI SetPrinterDataExA(HANDLE hPrinter, LPCSTR pKeyName, LPCSTR pValueName,
                                          DWORD Type, LPBYTE pData, DWORD cbData);
WINBASEAPI DWORD WINAPI SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName,
                                          DWORD Type, LPBYTE pData, DWORD cbData);
// cbValueName is in bytes. With cbValueName and cbData both 0 it answers
// ERROR_SUCCESS with the largest name (bytes, terminator included) and data sizes.
WINBASEAPI DWORD WINAPI EnumPrinterDataA(HANDLE hPrinter, DWORD dwIndex, LPSTR pValueName,
                                         DWORD cbValueName, LPDWORD pcbValueName, LPDWORD pType,
                                         LPBYTE pData, DWORD cbData, LPDWORD pcbData);
WINBASEAPI DWORD WINAPI EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName,
                                         DWORD cbValueName, LPDWORD pcbValueName, LPDWORD pType,
                                         LPBYTE pData, DWORD cbData, LPDWORD pcbData);
WINBASEAPI DWORD WINAPI DeletePrinterDataA(HANDLE hPrinter, LPSTR pValueName);
WINBASEAPI DWORD WINAPI DeletePrinterDataW(HANDLE hPrinter, LPWSTR pValueName);

// ---- jobs -----------------------------------------------------------------------
// Level 1 only. Returns the job id (0 on failure). The job is spooling until
// EndDocPrinter; one document per handle at a time (ERROR_INVALID_PRINTER_STATE).
WINBASEAPI DWORD WINAPI StartDocPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
WINBASEAPI DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
WINBASEAPI BOOL WINAPI StartPagePrinter(HANDLE hPrinter);
WINBASEAPI BOOL WINAPI EndPagePrinter(HANDLE hPrinter);
// Appends to the job's data file. Without a document: ERROR_SPL_NO_STARTDOC.
WINBASEAPI BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
WINBASEAPI BOOL WINAPI EndDocPrinter(HANDLE hPrinter);
// Deletes the handle's document job.
WINBASEAPI BOOL WINAPI AbortPrinter(HANDLE hPrinter);
// Levels 1 and 2, jobs in queue order (positions 1..n).
WINBASEAPI BOOL WINAPI EnumJobsA(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level,
                                 LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
WINBASEAPI BOOL WINAPI EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level,
                                 LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);
// Unknown job: ERROR_INVALID_PARAMETER.
WINBASEAPI BOOL WINAPI GetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                               LPDWORD pcbNeeded);
WINBASEAPI BOOL WINAPI GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf,
                               LPDWORD pcbNeeded);
// Level 0 with a JOB_CONTROL_* command, or level 1 (document, user, status text,
// Status, Priority, Position are taken from the record) with or without one.
// CANCEL/DELETE remove an idle job with its data at once; a job being spooled or
// printed is marked JOB_STATUS_DELETING and goes when its writer (EndDocPrinter)
// or the job runner lets go. RESTART clears the finished/error bits and the pages
// printed and sets JOB_STATUS_RESTART for the runner. SENT_TO_PRINTER sets
// JOB_STATUS_COMPLETE, LAST_PAGE_EJECTED sets JOB_STATUS_PRINTED; the runner
// removes finished jobs.
WINBASEAPI BOOL WINAPI SetJobA(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob,
                               DWORD Command);
WINBASEAPI BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob,
                               DWORD Command);

#ifdef UNICODE
#define SPOOL_T(name) name##W
#else
#define SPOOL_T(name) name##A
#endif
typedef SPOOL_T(PRINTER_INFO_1) PRINTER_INFO_1, *PPRINTER_INFO_1, *LPPRINTER_INFO_1;
typedef SPOOL_T(PRINTER_INFO_2) PRINTER_INFO_2, *PPRINTER_INFO_2, *LPPRINTER_INFO_2;
typedef SPOOL_T(PRINTER_INFO_4) PRINTER_INFO_4, *PPRINTER_INFO_4, *LPPRINTER_INFO_4;
typedef SPOOL_T(PRINTER_INFO_8) PRINTER_INFO_8, *PPRINTER_INFO_8, *LPPRINTER_INFO_8;
typedef SPOOL_T(PRINTER_INFO_9) PRINTER_INFO_9, *PPRINTER_INFO_9, *LPPRINTER_INFO_9;
typedef SPOOL_T(PRINTER_DEFAULTS) PRINTER_DEFAULTS, *PPRINTER_DEFAULTS, *LPPRINTER_DEFAULTS;
typedef SPOOL_T(PORT_INFO_1) PORT_INFO_1, *PPORT_INFO_1, *LPPORT_INFO_1;
typedef SPOOL_T(PORT_INFO_2) PORT_INFO_2, *PPORT_INFO_2, *LPPORT_INFO_2;
typedef SPOOL_T(DRIVER_INFO_1) DRIVER_INFO_1, *PDRIVER_INFO_1, *LPDRIVER_INFO_1;
typedef SPOOL_T(DRIVER_INFO_3) DRIVER_INFO_3, *PDRIVER_INFO_3, *LPDRIVER_INFO_3;
typedef SPOOL_T(MONITOR_INFO_1) MONITOR_INFO_1, *PMONITOR_INFO_1, *LPMONITOR_INFO_1;
typedef SPOOL_T(MONITOR_INFO_2) MONITOR_INFO_2, *PMONITOR_INFO_2, *LPMONITOR_INFO_2;
typedef SPOOL_T(DOC_INFO_1) DOC_INFO_1, *PDOC_INFO_1, *LPDOC_INFO_1;
typedef SPOOL_T(JOB_INFO_1) JOB_INFO_1, *PJOB_INFO_1, *LPJOB_INFO_1;
typedef SPOOL_T(JOB_INFO_2) JOB_INFO_2, *PJOB_INFO_2, *LPJOB_INFO_2;
#undef SPOOL_T

#ifdef UNICODE
#define AddPrinter AddPrinterW
#define OpenPrinter OpenPrinterW
#define GetPrinter GetPrinterW
#define SetPrinter SetPrinterW
#define EnumPrinters EnumPrintersW
#define EnumPorts EnumPortsW
#define AddPrinterDriver AddPrinterDriverW
#define DeletePrinterDriver DeletePrinterDriverW
#define GetPrinterDriverDirectory GetPrinterDriverDirectoryW
#define GetPrintProcessorDirectory GetPrintProcessorDirectoryW
#define DeleteMonitor DeleteMonitorW
#define EnumPrinterDrivers EnumPrinterDriversW
#define AddMonitor AddMonitorW
#define EnumMonitors EnumMonitorsW
#define GetPrinterData GetPrinterDataW
#define SetPrinterData SetPrinterDataW
#define GetPrinterDataEx GetPrinterDataExW
#define SetPrinterDataEx SetPrinterDataExW
#define EnumPrinterData EnumPrinterDataW
#define DeletePrinterData DeletePrinterDataW
#define StartDocPrinter StartDocPrinterW
#define EnumJobs EnumJobsW
#define GetJob GetJobW
#define SetJob SetJobW
#else
#define AddPrinter AddPrinterA
#define OpenPrinter OpenPrinterA
#define GetPrinter GetPrinterA
#define SetPrinter SetPrinterA
#define EnumPrinters EnumPrintersA
#define EnumPorts EnumPortsA
#define AddPrinterDriver AddPrinterDriverA
#define DeletePrinterDriver DeletePrinterDriverA
#define GetPrinterDriverDirectory GetPrinterDriverDirectoryA
#define GetPrintProcessorDirectory GetPrintProcessorDirectoryA
#define DeleteMonitor DeleteMonitorA
#define EnumPrinterDrivers EnumPrinterDriversA
#define AddMonitor AddMonitorA
#define EnumMonitors EnumMonitorsA
#define GetPrinterData GetPrinterDataA
#define SetPrinterData SetPrinterDataA
#define GetPrinterDataEx GetPrinterDataExA
#define SetPrinterDataEx SetPrinterDataExA
#define EnumPrinterData EnumPrinterDataA
#define DeletePrinterData DeletePrinterDataA
#define StartDocPrinter StartDocPrinterA
#define EnumJobs EnumJobsA
#define GetJob GetJobA
#define SetJob SetJobA
#endif
