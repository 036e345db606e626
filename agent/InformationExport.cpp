/*
 * Writes the export files. Each export function supplies a body that writes the lines, while
 * WriteWhole opens and closes the file and turns a failure into FALSE with a last error code. The
 * information exports write 16-bit text and walk a tree control; the log export writes 8-bit text
 * and asks the device for one entry at a time.
 */
#include "InformationExport.h"

#include <cstring>

#include "Device.h"
#include "DeviceInformationRecord.h"
#include "Trace.h"
#include "UnicodeTextFile.h"

namespace {

const CString kRule(static_cast<TCHAR>('='), 78);

// Opens, writes and closes; a write the file refuses ends the export as a failure.
template <typename File, typename Body>
BOOL WriteWhole(File& file, LPCSTR path, UINT flags, LPCSTR who, Body body) {
    // Open reports its failure through this object instead of throwing, so it stays outside the
    // try block.
    CFileException error;
    if (!file.Open(path, flags, &error)) {
        Trace("%s : Unable to open \"%s\". GetLastError() = %d\n", who, path,
              static_cast<int>(error.m_lOsError));
        ::SetLastError(static_cast<DWORD>(error.m_lOsError));
        return FALSE;
    }
    BOOL ok = TRUE;
    DWORD code = ERROR_SUCCESS;
    try {
        ok = body(file);
        // A body that answers FALSE without an exception brings no system code of its own, so this
        // one stands in.
        if (!ok) code = ERROR_NOT_ENOUGH_MEMORY;
        // Closing flushes what is still buffered and can fail, for example on a full disk. Inside
        // the try block, that counts as a failed export too.
        file.Close();
    } catch (CFileException* e) {
        // An exception without a system code still has to give a nonzero error, or the user would
        // be told of error 0.
        code = static_cast<DWORD>(e->m_lOsError ? e->m_lOsError : ERROR_WRITE_FAULT);
        e->Delete();
        ok = FALSE;
        try {
            // Abort closes the file without throwing on a failed flush; anything it still raises
            // is dropped so that the first error is the one reported.
            file.Abort();
        } catch (CException* again) {
            again->Delete();
        }
    }
    // The code is set after the trace, which could otherwise replace the last error.
    if (!ok) {
        Trace("%s : Unable to write \"%s\". GetLastError() = %d\n", who, path, code);
        ::SetLastError(code);
    }
    return ok;
}

// Binary, because text mode puts a 0x0D byte before each 0x0A byte and would shift 16-bit
// characters. The lines therefore carry their own "\r\n".
constexpr UINT kInfoFlags =
    CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite | CFile::typeBinary;

}  // namespace

CString FormatExportTime(const CTime& time) { return time.Format("%A, %B %d, %Y (%I:%M:%S %p)"); }

BOOL ExportAboutInformation(LPCSTR path, const CString& versionLine, const CString& legalLine,
                            CTreeCtrl* tree, const CTime& now) {
    CUnicodeTextFile file;
    return WriteWhole(file, path, kInfoFlags, "CAboutDlg::OnButton1()", [&](CUnicodeTextFile& f) {
        CString header;
        header.Format("VqAgent : About Information : %s\r\n",
                      static_cast<LPCSTR>(FormatExportTime(now)));
        BOOL ok = f.WriteLine(header + kRule + "\r\n");
        // With &= the later lines are still written after one fails, and the result stays FALSE.
        ok &= f.WriteLine(versionLine + "\r\n");
        ok &= f.WriteLine(legalLine + "\r\n" + kRule + "\r\n");
        if (tree != nullptr)
            for (HTREEITEM item = tree->GetRootItem(); item != nullptr;
                 item = tree->GetNextSiblingItem(item))
                ok &= WriteTreeItem(tree, item, &f, 0);
        return ok;
    });
}

BOOL ExportDeviceInformation(LPCSTR path, CTreeCtrl* tree, const CTime& now) {
    CUnicodeTextFile file;
    return WriteWhole(file, path, kInfoFlags, "CInfoDlg::OnButton1()", [&](CUnicodeTextFile& f) {
        CString header;
        header.Format("VqAgent : Device Information : %s\r\n",
                      static_cast<LPCSTR>(FormatExportTime(now)));
        BOOL ok = f.WriteLine(header + kRule + "\r\n");
        if (tree != nullptr) ok &= WriteTreeItem(tree, tree->GetRootItem(), &f, 0);
        return ok;
    });
}

BOOL ExportDeviceLogs(LPCSTR path, CDevice* device, const CTime& now) {
    CStdioFile file;
    UINT flags = CFile::modeCreate | CFile::modeWrite | CFile::typeText;
    return WriteWhole(file, path, flags, "CInfoDlg::OnButton2()", [&](CStdioFile& f) {
        CString line;
        line.Format("VqAgent : Device Logs : %s\n", static_cast<LPCSTR>(FormatExportTime(now)));
        f.WriteString(line + kRule + "\n\n");
        WORD count = 0;
        // A null device takes the same path as a failed request: the file gets a line with the
        // error and the export succeeds.
        DWORD error = device ? device->GetNumberOfLogs(&count) : ERROR_INVALID_HANDLE;
        if (error != ERROR_SUCCESS) {
            line.Format("Unable to retrieve the number of logs. GetLastError() = %d\n", error);
            f.WriteString(line);
            return TRUE;
        }
        if (count == 0) f.WriteString("No Logs\n");
        for (WORD index = 0; index < count; ++index) {
            DeviceLogEntry entry{};
            // No size is passed, so DeviceLogEntry must have room for all that GetLogs writes.
            error = device->GetLogs(index, reinterpret_cast<BYTE*>(&entry));
            // A failed entry gets its own line and the loop goes on: with 3 logs and #1 failing,
            // the file still shows #0 and #2.
            if (error != ERROR_SUCCESS)
                line.Format("Unable to retrieve logs #%d. GetLastError() = %d\n", index, error);
            else
                line.Format("Event : 0x%04x, nbPages : %d, Flash : 0x%04x\n", entry.Event,
                            static_cast<INT>(entry.Pages), entry.Flash);
            f.WriteString(line);
        }
        return TRUE;
    });
}
