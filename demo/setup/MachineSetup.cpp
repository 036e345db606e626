/*
 * Sets up printing on the emulated machine and feeds it jobs. InstallPrintingRoad comes first,
 * since printers need the driver and the driver needs its monitor; each port is then added before
 * its printer, and SpoolJob sends raw bytes to a printer by name. RenderDocument and FindPages
 * share one record layout, so the second can locate the pages the first wrote.
 */
#include "MachineSetup.h"

#include <algorithm>

#include "machine/PrintRunner.h"

namespace demo {
namespace {

// The error code is read only after a failure, because a successful call need not clear an older
// one.
DWORD LastErrorOr(BOOL ok) { return ok ? ERROR_SUCCESS : GetLastError(); }

DWORD AddPrinterOn(const std::u16string& printer, const std::u16string& port,
                   const std::u16string& driver = kDriverName) {
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(printer.c_str());
    info.pPortName = const_cast<LPWSTR>(port.c_str());
    info.pDriverName = const_cast<LPWSTR>(driver.c_str());
    info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    info.pDatatype = const_cast<LPWSTR>(u"RAW");
    HANDLE handle = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    // An existing printer counts as success, so set-up can be repeated, but it is not moved to the
    // port or driver given here.
    if (!handle)
        return GetLastError() == ERROR_PRINTER_ALREADY_EXISTS ? ERROR_SUCCESS : GetLastError();
    ClosePrinter(handle);
    return ERROR_SUCCESS;
}

DWORD AddDriver(const std::u16string& name) {
    DRIVER_INFO_3W driver{};
    driver.cVersion = 3;
    driver.pName = const_cast<LPWSTR>(name.c_str());
    driver.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
    driver.pDriverPath = const_cast<LPWSTR>(u"TessaroGdi.dll");
    driver.pDataFile = const_cast<LPWSTR>(u"Tessaro.gpd");
    driver.pConfigFile = const_cast<LPWSTR>(u"Pivrel.dll");
    driver.pMonitorName = const_cast<LPWSTR>(kLanguageMonitor);
    driver.pDefaultDataType = const_cast<LPWSTR>(u"RAW");
    return LastErrorOr(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
}

}  // namespace

DWORD InstallPrintingRoad() {
    if (DWORD rc = plat::spool::RegisterBuiltinMonitors()) return rc;

    MONITOR_INFO_2W monitor{};
    monitor.pName = const_cast<LPWSTR>(kLanguageMonitor);
    monitor.pEnvironment = const_cast<LPWSTR>(u"Windows NT x86");
    monitor.pDLLName = const_cast<LPWSTR>(u"Monvale.dll");
    // An already installed monitor is accepted and the driver step still runs. This must precede
    // AddDriver, whose record names the monitor.
    if (!AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)) &&
        GetLastError() != ERROR_PRINT_MONITOR_ALREADY_INSTALLED)
        return GetLastError();

    return AddDriver(kDriverName);
}

DWORD InstallModelDriver(const std::u16string& driver) { return AddDriver(driver); }

DWORD AddUsbPrinter(const std::u16string& printer, const std::u16string& port,
                    const std::u16string& driver) {
    DWORD rc = plat::spool::AddUsbPort(port);
    // A port that already exists is reused; any other error stops before a printer is created on
    // it.
    if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS) return rc;
    return AddPrinterOn(printer, port, driver);
}

DWORD AddTcpPrinter(const std::u16string& printer, const std::u16string& port,
                    const std::u16string& host, DWORD portNumber) {
    DWORD rc = plat::spool::AddTcpIpPort(port, host, portNumber);
    if (rc != ERROR_SUCCESS && rc != ERROR_ALREADY_EXISTS) return rc;
    // With no driver passed, the printer gets kDriverName, which InstallPrintingRoad must have
    // installed.
    return AddPrinterOn(printer, port);
}

// A document as the printer driver's rendering part writes it: a document
// record, then per page a page record, raster data records and a page end.
std::string RenderDocument(int pages, size_t bytesPerPage) {
    std::string out;
    // Each record starts with six bytes, low byte first: two for the type, four for the content
    // length.
    auto record = [&out](uint16_t type, const std::string& content, bool withContent) {
        uint32_t length = static_cast<uint32_t>(content.size());
        out.push_back(static_cast<char>(type & 0xFF));
        out.push_back(static_cast<char>(type >> 8));
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((length >> (8 * i)) & 0xFF));
        if (withContent) out += content;
    };
    record(0x10, "", false);
    for (int page = 0; page < pages; ++page) {
        record(0x11, std::string(8, static_cast<char>(page)), true);
        // The last record carries the remainder: 10000 bytes become records of 4096, 4096 and
        // 1808. Zero bytes give a page without raster records.
        for (size_t done = 0; done < bytesPerPage; done += 4096)
            record(0x12, std::string(std::min<size_t>(4096, bytesPerPage - done), '\x5A'), true);
        record(0x13, "", false);
    }
    record(0x14, "", false);
    return out;
}

// Returns start and end offsets, the end exclusive. One page of 10000 raster bytes from
// RenderDocument gives {6, 10044}, leaving out the document's own two records.
std::vector<PageSpan> FindPages(const std::string& document) {
    std::vector<PageSpan> pages;
    size_t pos = 0, pageStart = 0;
    bool inPage = false;
    // A header needs six bytes. The position never passes the document's size, so the subtraction
    // cannot wrap.
    while (document.size() - pos >= 6) {
        auto byte = [&](size_t i) {
            return static_cast<uint32_t>(static_cast<uint8_t>(document[i]));
        };
        uint32_t type = byte(pos) | byte(pos + 1) << 8;
        uint64_t length =
            byte(pos + 2) | byte(pos + 3) << 8 | byte(pos + 4) << 16 | byte(pos + 5) << 24;
        size_t next = pos + 6;
        switch (type) {
            case 0x10:  // document begins
            case 0x14:  // document ends
                break;
            case 0x11:  // page begins
                inPage = true;
                pageStart = pos;
                [[fallthrough]];
            case 0x12:  // raster data
                // Comparing with the bytes left avoids overflow from a huge length. Content cut
                // short ends the search, keeping only pages already completed.
                if (length > document.size() - next) return pages;
                next += static_cast<size_t>(length);
                break;
            case 0x13:  // page ends
                // A page end without a page begin adds nothing.
                if (inPage) pages.push_back({pageStart, next});
                inPage = false;
                break;
            default:
                return pages;
        }
        pos = next;
    }
    return pages;
}

// Returns the job's number, or 0 on failure.
DWORD SpoolJob(const std::u16string& printer, const std::u16string& document, const void* data,
               size_t size) {
    HANDLE handle = nullptr;
    if (!OpenPrinterW(const_cast<LPWSTR>(printer.c_str()), &handle, nullptr)) return 0;
    DOC_INFO_1W doc{};
    doc.pDocName = const_cast<LPWSTR>(document.c_str());
    doc.pDatatype = const_cast<LPWSTR>(u"RAW");
    DWORD job = StartDocPrinterW(handle, 1, reinterpret_cast<LPBYTE>(&doc));
    DWORD written = 0;
    // The steps run in order and stop at the first failure, so the document is ended only after
    // every byte was taken.
    bool ok = job &&
              WritePrinter(handle, const_cast<void*>(data), static_cast<DWORD>(size), &written) &&
              written == size && EndDocPrinter(handle);
    // Saved first because ClosePrinter may overwrite the error the caller will read.
    DWORD error = GetLastError();
    ClosePrinter(handle);
    SetLastError(error);
    return ok ? job : 0;
}

}  // namespace demo
