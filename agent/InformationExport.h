// The information and log exports of the information dialogs: the "*.Info" file
// (the tree as UTF-16LE text) and the "*.Log" file (the printer's event log as
// 8-bit text). Each answers FALSE, with the system error code as the last error,
// when the file could not be opened or written; nothing of the device's own
// errors counts as a failure.
#pragma once

#include <afxcmn.h>

class CDevice;
class CUnicodeTextFile;

// The time as the export headers show it: "Thursday, December 17, 2026 (03:04:05 AM)".
CString FormatExportTime(const CTime& time);

// The item, one tab per depth, and then its children one level deeper.
BOOL WriteTreeItem(CTreeCtrl* tree, HTREEITEM item, CUnicodeTextFile* file, int depth);

// The about box's export: its two text lines and every printer of the tree.
BOOL ExportAboutInformation(LPCSTR path, const CString& versionLine, const CString& legalLine,
                            CTreeCtrl* tree, const CTime& now);
// One printer's export: the tree's first printer.
BOOL ExportDeviceInformation(LPCSTR path, CTreeCtrl* tree, const CTime& now);
// The printer's event log; request errors become lines of the file.
BOOL ExportDeviceLogs(LPCSTR path, CDevice* device, const CTime& now);
