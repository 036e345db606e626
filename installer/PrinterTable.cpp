/*
 * Printers whose driver is one of four known models are collected in a table, then deleted or
 * checked for waiting jobs. ScanPrinters fills the table from the spooler, MyGetPrinter hands out
 * its rows by index, and the two exports scan first and then walk the indexes until it answers
 * false. The table is one library-wide object without a lock. The scan consults the system code,
 * so a start call has to come before it for network printers to be looked at.
 */
#include "PrinterTable.h"

#include <cstring>
#include <vector>

#include "Ostrid.h"
#include "OstridLog.h"
#include "OstridStart.h"

namespace {

// The texts are copies in fixed buffers, because the spooler's own strings vanish with the buffer
// of the scan.
struct PrinterEntry {
    char name[kPrinterTextSize];
    char driver[kPrinterTextSize];
    char port[kPrinterTextSize];
};

struct PrinterTable {
    PrinterEntry entries[kMaxPrinters];
    int count = 0;
};

PrinterTable& Table() {
    static PrinterTable table;
    return table;
}

// The whole driver name is compared, ignoring case: "tessaro beta" matches, "Tessaro Beta 2" does
// not.
constexpr const char* kModelNames[] = {"Tessaro Alpha", "Tessaro Beta", "Tessaro Gamma",
                                       "Tessaro Gamma WiFi"};

bool IsModelDriver(const char* driver) {
    if (!driver) return false;
    for (const char* model : kModelNames)
        if (lstrcmpiA(driver, model) == 0) return true;
    return false;
}

// NT4 counts here, unlike in the function of the same name in OstridStart.cpp.
bool IsNtFamily(int code) {
    return code == OS_WINNT4 || code == OS_WIN2000 || code == OS_WINXP || code == OS_VISTA;
}

const char* Text(const char* text) { return text ? text : ""; }

// Strictly less, to leave room for the terminating zero; a null text counts as empty and fits.
bool Fits(const char* text) { return std::strlen(Text(text)) < kPrinterTextSize; }

void CopyText(char* to, const char* from) {
    std::strncpy(to, Text(from), kPrinterTextSize - 1);
    // strncpy writes no terminating zero when the source fills the space, so the last byte is set
    // by hand.
    to[kPrinterTextSize - 1] = '\0';
}

// A zeroed buffer of the size the spooler asked for.
bool Allocate(std::vector<BYTE>& buffer, DWORD size) {
    // A failed allocation becomes a false answer, so that no exception leaves through the plain
    // exports.
    try {
        buffer.assign(size, 0);
        return true;
    } catch (...) {
        return false;
    }
}

void AddToTable(const PRINTER_INFO_2A& printer) {
    PrinterTable& table = Table();
    const char* name = Text(printer.pPrinterName);
    if (table.count >= kMaxPrinters) {
        WriteLog("not added to the list, the list is full: %s", name);
        return;
    }
    // An entry with an overlong text is left out rather than cut: the name is later used to open
    // the printer, and a cut one would no longer be that printer's name.
    if (!Fits(printer.pPrinterName) || !Fits(printer.pDriverName) || !Fits(printer.pPortName)) {
        WriteLog("not added to the list, a name is too long: %s", name);
        return;
    }
    WriteLog("adding to the list");
    PrinterEntry& entry = table.entries[table.count++];
    CopyText(entry.name, printer.pPrinterName);
    CopyText(entry.driver, printer.pDriverName);
    CopyText(entry.port, printer.pPortName);
}

// Network connections are only counted for the log; none of them enters the table. A failure here
// is logged and does not stop the scan of local printers.
void ScanConnections(BOOL& noPrinter) {
    DWORD needed = 0, returned = 0;
    SetLastError(ERROR_SUCCESS);
    // The first call passes no buffer, only to learn the size. It succeeds with 0 bytes needed
    // when there is nothing to list, and otherwise fails with ERROR_INSUFFICIENT_BUFFER, which is
    // the normal way on.
    const BOOL listed =
        EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 4, nullptr, 0, &needed, &returned);
    const DWORD error = listed ? ERROR_SUCCESS : GetLastError();
    if (error == ERROR_SUCCESS && needed == 0) {
        WriteLog("pas d'imprimante reseau");
    } else if (error == ERROR_INSUFFICIENT_BUFFER) {
        WriteLog("Enumprinters: %d needed", static_cast<int>(needed));
        std::vector<BYTE> buffer;
        if (!Allocate(buffer, needed)) {
            WriteLog("Alloc ko");
            return;
        }
        DWORD again = 0;
        if (!EnumPrintersA(PRINTER_ENUM_CONNECTIONS, nullptr, 4, buffer.data(), needed, &again,
                           &returned)) {
            WriteLog("Enumprinters ko: %d %d %d %d", static_cast<int>(GetLastError()),
                     static_cast<int>(returned), static_cast<int>(needed), static_cast<int>(again));
            return;
        }
        WriteLog("%d imprimante(s) reseau, %d", static_cast<int>(returned), noPrinter);
        // The flag stays TRUE only while every listing so far was empty; its one use is in the log
        // lines.
        noPrinter = noPrinter && returned == 0;
    } else {
        WriteLog("Enumprinters ko: %d %d", static_cast<int>(error), static_cast<int>(returned));
    }
}

// The printer's level-2 record: pending jobs in *jobs. False when it cannot be
// read, with the last error set.
bool ReadJobs(HANDLE printer, DWORD* jobs) {
    DWORD needed = 0;
    // This call is expected to fail; it only reports the size of the record.
    GetPrinterA(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer;
    if (needed == 0 || !Allocate(buffer, needed)) return false;
    if (!GetPrinterA(printer, 2, buffer.data(), needed, &needed)) return false;
    *jobs = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data())->cJobs;
    return true;
}

// Null when the printer cannot be opened, with the last error left for the caller to log. An
// opened handle belongs to the caller, who closes it with ClosePrinterKeepingError.
HANDLE OpenWithFullAccess(const char* name) {
    PRINTER_DEFAULTSA defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    HANDLE printer = nullptr;
    if (!OpenPrinterA(const_cast<LPSTR>(Text(name)), &printer, &defaults)) return nullptr;
    return printer;
}

// Closes the printer without losing the last error of what was done with it.
void ClosePrinterKeepingError(HANDLE printer) {
    const DWORD error = GetLastError();
    ClosePrinter(printer);
    SetLastError(error);
}

}  // namespace

int ScanPrinters() {
    WriteLog("ScanPrinters begin");
    PrinterTable& table = Table();
    // Resetting the count is enough to empty the table, as rows at or beyond it are not read.
    table.count = 0;
    BOOL noPrinter = TRUE;
    if (IsNtFamily(OstridSystemCode())) ScanConnections(noPrinter);

    DWORD needed = 0, returned = 0;
    SetLastError(ERROR_SUCCESS);
    const BOOL listed =
        EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    const DWORD error = listed ? ERROR_SUCCESS : GetLastError();
    // Having no local printer is a success with an empty table, not an error.
    if (error == ERROR_SUCCESS && needed == 0) {
        WriteLog(
            "ScanPrinters: Aucune imprimante locale trouv\xe9"
            "e");
        return 1;
    }
    if (error != ERROR_INSUFFICIENT_BUFFER) {
        WriteLog("EnumPrinters ko: %d", static_cast<int>(error));
        return 0;
    }
    // This buffer holds the records and also the strings they point to, so AddToTable has to copy
    // them before it goes.
    std::vector<BYTE> buffer;
    if (!Allocate(buffer, needed)) {
        WriteLog("AllocBufMem ko: %d", static_cast<int>(GetLastError()));
        return 0;
    }
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &returned)) {
        WriteLog("EnumPrinters ko: %d", static_cast<int>(GetLastError()));
    } else {
        noPrinter = noPrinter && returned == 0;
        WriteLog("%d imprimante(s) locale(s), %d", static_cast<int>(returned), noPrinter);
        const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
        for (DWORD i = 0; i < returned; ++i) {
            const PRINTER_INFO_2A& printer = printers[i];
            WriteLog("Enumerated Printer - %s, %s on %s", Text(printer.pPrinterName),
                     Text(printer.pDriverName), Text(printer.pPortName));
            // Every local printer is logged, but only those with a model driver are kept.
            if (IsModelDriver(printer.pDriverName)) AddToTable(printer);
        }
    }
    WriteLog("ScanPrinters end");
    return 1;
}

// Each of the three buffers must hold kPrinterTextSize bytes, since whole fields are copied. With
// 3 rows, indexes 0 to 2 succeed and 3 answers false, which ends the callers' loops.
bool MyGetPrinter(int index, char* name, char* driver, char* port) {
    WriteLog("MyGetPrinter %d", index);
    PrinterTable& table = Table();
    // An empty table is scanned again, so a caller that has just scanned and found nothing causes
    // a second scan.
    if (table.count == 0) ScanPrinters();
    if (table.count == 0 || index < 0 || index >= table.count) return false;
    const PrinterEntry& entry = table.entries[index];
    std::memcpy(name, entry.name, kPrinterTextSize);
    std::memcpy(driver, entry.driver, kPrinterTextSize);
    std::memcpy(port, entry.port, kPrinterTextSize);
    WriteLog("MyGetPrinter %d %s, %s, %s", index, entry.name, entry.driver, entry.port);
    return true;
}

// Answers 1 when deleted, -1 when jobs are waiting and 0 when any step failed. The last error
// carries the reason to the final log line.
int MyDeletePrinter(const char* name) {
    WriteLog("MyDeletePrinter : %s.", Text(name));
    int result = 0;
    if (HANDLE printer = OpenWithFullAccess(name)) {
        DWORD jobs = 0;
        // A printer whose jobs cannot be counted is not deleted either: it may
        // have some.
        if (ReadJobs(printer, &jobs)) {
            if (jobs > 0) {
                WriteLog("MyDeletePrinter ko : %d jobs en cours", static_cast<int>(jobs));
                // Refusing because of jobs is not a system error, so the code is cleared; the
                // closing log line would otherwise show one left by an earlier call.
                SetLastError(ERROR_SUCCESS);
                result = -1;
            } else if (DeletePrinter(printer)) {
                SetLastError(ERROR_SUCCESS);
                result = 1;
            }
        }
        ClosePrinterKeepingError(printer);
    }
    // Read before logging, since the log's own system calls may change it.
    const DWORD error = GetLastError();
    WriteLog("MyDeletePrinter : %d %s.", static_cast<int>(error), GetErrorText(error));
    return result;
}

// Answers -1 when jobs are waiting. A printer that cannot be opened or read gives 0, just like one
// without jobs.
int MyGetPrinterJobs(const char* name) {
    WriteLog("MyGetPrinterJobs : %s.", Text(name));
    int result = 0;
    if (HANDLE printer = OpenWithFullAccess(name)) {
        DWORD jobs = 0;
        if (ReadJobs(printer, &jobs) && jobs > 0) {
            WriteLog("MyGetPrinterJobs %s : %d jobs en cours", Text(name), static_cast<int>(jobs));
            SetLastError(ERROR_SUCCESS);
            result = -1;
        }
        ClosePrinterKeepingError(printer);
    }
    const DWORD error = GetLastError();
    WriteLog("MyGetPrinterJobs : %d %s.", static_cast<int>(error), GetErrorText(error));
    return result;
}

int WINAPI DeleteGlimoraPrinter() {
    ScanPrinters();
    char name[kPrinterTextSize], driver[kPrinterTextSize], port[kPrinterTextSize];
    // Deleting a printer does not touch the table, so the indexes stay valid during the walk. A
    // printer that is refused or fails is passed over, and the answer is 0 in any case.
    for (int i = 0; MyGetPrinter(i, name, driver, port); ++i) MyDeletePrinter(name);
    return 0;
}

int WINAPI GetGlimoraPrinterJobs(LPCSTR) {
    WriteLog("Entering GetGlimoraPrinterJobs() function");
    ScanPrinters();
    char name[kPrinterTextSize], driver[kPrinterTextSize], port[kPrinterTextSize];
    for (int i = 0; MyGetPrinter(i, name, driver, port); ++i) {
        // The first printer with waiting jobs settles the answer, and the rest are not asked.
        if (MyGetPrinterJobs(name) == -1) {
            WriteLog("Job(s) founded in \"%s\" printer.", name);
            return 1;
        }
    }
    return 0;
}
