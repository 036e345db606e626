// Puts the suite's printing road on a machine root as its installer would: the
// language monitor, the printer driver that names it, the ports and the printers.
// Used by the demo and by the end-to-end tests of the print path.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace demo {

// The printer driver the family's printers use, and the monitor it names.
inline constexpr const WCHAR* kDriverName = u"Tessaro Photo Driver";
inline constexpr const WCHAR* kLanguageMonitor = u"Monvale";

// Registers the built-in port monitors, the language monitor and the driver.
// ERROR_SUCCESS or the first failure's code.
DWORD InstallPrintingRoad();

// A model's own driver ("Tessaro Alpha", ...), as the model's installer adds it:
// the same user interface and language monitor as the family's driver. The agent
// watches only the printers of these drivers.
DWORD InstallModelDriver(const std::u16string& driver);

// A printer of the family on a USB port ("USB001", ...) or on a standard TCP/IP
// port to host:port. The port is made when it does not exist yet.
DWORD AddUsbPrinter(const std::u16string& printer, const std::u16string& port,
                    const std::u16string& driver = kDriverName);
DWORD AddTcpPrinter(const std::u16string& printer, const std::u16string& port,
                    const std::u16string& host, DWORD portNumber);

// A document as the printer driver's rendering part writes it: a document
// record, then per page a page record, raster data records of up to 4096 bytes
// and a page end, then the document end.
std::string RenderDocument(int pages, size_t bytesPerPage);

// The pages of a document in that stream, walked record by record as the language
// monitor walks it: each page from the start of its page record to the end of its
// page end. A record of another type ends the walk, and a page still open then is
// not counted: the printer prints no page of a file that is not such a document.
struct PageSpan {
    size_t begin = 0, end = 0;
};
std::vector<PageSpan> FindPages(const std::string& document);

// Spools bytes as one RAW job on the printer; the job id, or 0 with the last error.
DWORD SpoolJob(const std::u16string& printer, const std::u16string& document, const void* data,
               size_t size);

}  // namespace demo
