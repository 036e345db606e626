// Ostrid's plain exports: the actions an outside set-up calls by name, each with
// 8-bit text, each answering an int. A set-up calls Load (or
// LoadInstDLLAppendLogFile) first, then actions, then UnLoad.
#pragma once

#include <windows.h>

#define OSTRID_API extern "C" __attribute__((visibility("default")))

// Start and end of a run, and the run's log (OstridStart.cpp, OstridLog.cpp).
OSTRID_API int WINAPI Load();
OSTRID_API int WINAPI LoadInstDLLAppendLogFile(LPCSTR logFileName);
OSTRID_API int WINAPI UnLoad();
OSTRID_API int WINAPI WriteToFileIS(LPCSTR text);

// Registry search and the earlier product's uninstaller (RegistrySearch.cpp).
OSTRID_API int WINAPI FindKeyValue(LPCSTR keyPath, LPCSTR valueName, LPCSTR valueText,
                                   LPSTR foundKeyPath, int skip);
OSTRID_API int WINAPI UninstallVESK();

// A text replaced in a file (TextPatch.cpp).
OSTRID_API int WINAPI UpdateInformationsXMLFile(LPCSTR path, LPCSTR oldText, LPCSTR newText);

// Signals, restart and languages (SystemActions.cpp).
OSTRID_API int WINAPI Send_Message(LPCSTR eventName);
OSTRID_API int WINAPI RebootSystem();
OSTRID_API int WINAPI GetPrimaryLangID(WORD* languageId, WORD* primaryLanguage);
OSTRID_API int WINAPI GetRegionalSettings(WORD* primaryLanguage, WORD* subLanguage);
OSTRID_API int WINAPI GetOsLanguageId(int* languageId, LPSTR languageName);

// The set-up dialog's rich edit filled with RTF (RichText.cpp).
OSTRID_API int WINAPI _ISCtrlSetMLERichText(HWND edit, LPCSTR rtf);

// The photo printers on the spooler, their jobs and their removal (PrinterTable.cpp).
OSTRID_API int WINAPI DeleteGlimoraPrinter();
OSTRID_API int WINAPI GetGlimoraPrinterJobs(LPCSTR unused);

// Drivers, the language monitor, the spooler's folders and the multi-text values
// of a 9x driver installation (SpoolerActions.cpp).
OSTRID_API int WINAPI DeleteGlimoraPrinterDriver(LPCSTR driverName);
OSTRID_API int WINAPI MyDeletePrinterDriverPP(LPCSTR driverName, LPCSTR environment);
OSTRID_API int WINAPI DeleteGlimoraLanguageMonitor(LPCSTR monitorName);
OSTRID_API int WINAPI MyAdd9xPrinterDriver(LPCSTR name, LPCSTR driverPath, LPCSTR dataFile,
                                           LPCSTR configFile, LPCSTR monitorName,
                                           LPCSTR defaultDataType, LPCSTR dependentFiles,
                                           LPCSTR helpFile);
OSTRID_API int WINAPI MyGetPrinterDriverDirectory(LPCSTR environment, LPSTR buffer, DWORD size);
OSTRID_API int WINAPI MyGetPrintProcessorDirectory(LPCSTR environment, LPSTR buffer, DWORD size);
OSTRID_API int WINAPI SetMultiStringFieldValueKeyDependentFiles(LPCSTR valueName, LPCSTR keyPath);
OSTRID_API int WINAPI SetMultiStringFieldValueKeyPreviousNames(LPCSTR valueName, LPCSTR keyPath);

// Plug-and-play devices of the printers removed with their driver keys, and the
// INF file of an installed printer device (DeviceActions.cpp).
OSTRID_API int WINAPI DeleteDeviceClass(LPCSTR className, LPCSTR hardwareId);
OSTRID_API int WINAPI DeleteGlimoraDeviceClassUnknown(LPCSTR hardwareId);
OSTRID_API int WINAPI DeleteGlimoraDeviceClassUSB(LPCSTR hardwareId);
OSTRID_API int WINAPI DeleteGlimoraDeviceClassNULL(LPCSTR hardwareId);
OSTRID_API int WINAPI DeleteGlimoraDeviceClassPrinter(LPCSTR hardwareId);
OSTRID_API int WINAPI GetGlimoraDeviceInfFileName(LPSTR infFileName);

// OEM INF files found by their texts and versions and removed with their
// precompiled twins (OemFileSearch.cpp).
OSTRID_API int WINAPI SearchAndDeleteVarno();
OSTRID_API int WINAPI SearchAndDeletePnpFiles(LPCSTR pattern, LPCSTR infFileName, LPCSTR unused);
OSTRID_API int WINAPI SearchAndDeletePnpFiles2(LPCSTR pattern, LPCSTR infFileName, LPCSTR unused);
OSTRID_API int WINAPI SearchVersionPnpFiles(LPCSTR pattern, LPCSTR infFileName,
                                            LPCSTR referenceVersion, LPCSTR unused1, LPCSTR unused2,
                                            int* found);
OSTRID_API int WINAPI GetOemFileVersion_UnicodeFile(LPCWSTR path, LPSTR version, int* major,
                                                    int* minor, int* build, int* extraBuild);

// The USB driver's INF copied into the system, OEM files and the 9x driver
// database deleted, a library saved aside (OemFiles.cpp).
OSTRID_API int WINAPI Install2kOrXpUsbDriver(LPCSTR folder, LPCSTR infFileName, LPSTR destination);
OSTRID_API int WINAPI Erase2kOemFiles(LPCSTR infFileName);
OSTRID_API int WINAPI DeleteVeskOemFiles(LPCSTR pattern);
OSTRID_API int WINAPI Win9xDeleteDriverDatabase();
OSTRID_API int WINAPI SaveDllFile(LPCSTR path);
