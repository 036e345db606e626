// Printers: adding, opening, reading, changing and enumerating them.
#include <algorithm>
#include <type_traits>

#include "MakerTcpMonitor.h"
#include "Pack.h"
#include "plat/Paths.h"

namespace plat::spool {
namespace {

// The A and W printer calls share one template each, which turns the caller's text into a
// PrinterRecord, so everything past that point works on one form. A handle holds only the stored
// printer name and the granted access. Reads and changes load the record again by that name, so
// they see what other handles have saved meanwhile. Reading goes from the record through WithJobs,
// which adds the job count, to PackPrinters, which fills the caller's buffer. Adding and changing
// build a record in memory and store it with SavePrinter only after the checks have passed, and
// failures are reported through the last error.
constexpr size_t kMaxPrinterName = 220;

// A null or empty name stands for this machine. AddPrinterT refuses any other server name, and
// EnumPrintersT lists nothing for it when asked by name.
bool LocalServer(const char* name) { return !name || !*name; }
bool LocalServer(const WCHAR* name) { return !name || !*name; }

// One body serves the A and W records because their fields have the same names. The device mode
// and status are not copied here: the device mode needs a conversion that can fail, and both
// callers set the status themselves.
template <class Info>
PrinterRecord FromInfo2(const Info& info) {
    PrinterRecord p;
    p.name = FromWidth(info.pPrinterName);
    p.share = FromWidth(info.pShareName);
    p.port = FromWidth(info.pPortName);
    p.driver = FromWidth(info.pDriverName);
    p.comment = FromWidth(info.pComment);
    p.location = FromWidth(info.pLocation);
    p.sepFile = FromWidth(info.pSepFile);
    p.printProcessor = FromWidth(info.pPrintProcessor);
    p.datatype = FromWidth(info.pDatatype);
    p.parameters = FromWidth(info.pParameters);
    p.attributes = info.Attributes;
    p.priority = info.Priority;
    p.defaultPriority = info.DefaultPriority;
    p.startTime = info.StartTime;
    p.untilTime = info.UntilTime;
    return p;
}

template <class Ch>
constexpr bool kWide = std::is_same_v<Ch, WCHAR>;

// The device mode a caller gives, if any, into `out`.
template <class Ch, class DevModePtr>
DWORD TakeDevMode(DevModePtr devMode, std::vector<BYTE>* out) {
    // A null device mode is not an error and leaves `out` as it was. SetPrinterT relies on this to
    // keep the current one, and a new printer simply has none.
    if (!devMode) return ERROR_SUCCESS;
    return DevModeFromCaller(devMode, kWide<Ch>, out);
}

// The first failing test decides the error, so a record with both an unknown port and an unknown
// driver reports the port.
DWORD CheckSettings(const PrinterRecord& p) {
    if (!PortExists(p.port)) return ERROR_UNKNOWN_PORT;
    if (!DriverExists(p.driver)) return ERROR_UNKNOWN_PRINTER_DRIVER;
    // An empty datatype is not refused here, unlike an empty print processor, because the callers
    // fill it in: AddPrinterT with RAW, SetPrinterT with the stored one.
    if (p.printProcessor.empty()) return ERROR_INVALID_PARAMETER;
    // MAX_PRIORITY itself is accepted. Zero passes too, and the callers replace a zero priority,
    // AddPrinterT after this check and SetPrinterT before it.
    if (p.priority > MAX_PRIORITY || p.defaultPriority > MAX_PRIORITY)
        return ERROR_INVALID_PARAMETER;
    return ERROR_SUCCESS;
}

// Returns null with the last error set on failure. Nothing is stored before SavePrinter, so a
// refusal up to there leaves no half-made printer.
template <class Ch, class Info>
HANDLE AddPrinterT(const Ch* server, DWORD level, LPBYTE data) {
    if (!LocalServer(server)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    if (!data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The buffer is read in place as a level 2 record, so the level and null tests must come
    // first.
    const Info& info = *reinterpret_cast<const Info*>(data);
    PrinterRecord p = FromInfo2(info);
    if (DWORD rc = TakeDevMode<Ch>(info.pDevMode, &p.devMode); rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return nullptr;
    }
    // The name goes into a registry path, where a backslash separates keys, and into the level 1
    // description, where commas separate the fields. The limit counts UTF-16 units: 220 pass, 221
    // do not.
    if (p.name.empty() || p.name.size() > kMaxPrinterName ||
        p.name.find_first_of(u"\\,") != std::u16string::npos) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    DWORD lookup = ERROR_SUCCESS;
    // Passing ERROR_SUCCESS as the code for a missing printer makes "not there" leave `lookup` at
    // success, which is the good case here. OpenPrinterT passes a real error in the same place.
    if (LoadPrinter(p.name, ERROR_SUCCESS, &lookup)) {
        SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
        return nullptr;
    }
    // A lookup that failed for another reason must not count as a free name, or the save below
    // could replace an existing printer.
    if (lookup != ERROR_SUCCESS) {
        SetLastError(lookup);
        return nullptr;
    }
    if (DWORD rc = CheckSettings(p); rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return nullptr;
    }
    if (p.priority == 0) p.priority = 1;
    if (p.datatype.empty()) p.datatype = u"RAW";
    p.attributes |= PRINTER_ATTRIBUTE_LOCAL;
    // The status the caller put in the record is ignored; a new printer starts with no status
    // bits.
    p.status = 0;
    if (DWORD rc = SavePrinter(p); rc != ERROR_SUCCESS) {
        SetLastError(rc);
        return nullptr;
    }
    Key data2;
    // This key lies beneath the printer's own, so the tree delete in DeletePrinter takes it along.
    CreateKey(PrinterPath(p.name) + u"\\PrinterDriverData", data2);
    auto handle = std::make_shared<PrinterHandle>();
    handle->printer = p.name;
    // Whoever adds a printer may administer it at once through the returned handle, whereas
    // OpenPrinterT gives use access unless more is asked for.
    handle->access = PRINTER_ALL_ACCESS;
    return AddHandle(handle);
}

// Turns generic rights into printer rights, because later tests look for specific bits such as
// PRINTER_ACCESS_ADMINISTER. GENERIC_ALL alone gives 0 from the first mask and then
// PRINTER_ALL_ACCESS from the last test, while GENERIC_READ ends as PRINTER_READ, which does not
// allow SetPrinterT to change settings.
ACCESS_MASK MapAccess(ACCESS_MASK access) {
    ACCESS_MASK out = access & (PRINTER_ALL_ACCESS | STANDARD_RIGHTS_ALL);
    if (access & GENERIC_READ) out |= PRINTER_READ;
    if (access & GENERIC_WRITE) out |= PRINTER_WRITE;
    if (access & GENERIC_EXECUTE) out |= PRINTER_EXECUTE;
    if (access & (GENERIC_ALL | MAXIMUM_ALLOWED)) out |= PRINTER_ALL_ACCESS;
    return out;
}

template <class Ch, class Defaults>
BOOL OpenPrinterT(const Ch* name, LPHANDLE out, const Defaults* defaults) {
    if (!out) return Fail(ERROR_INVALID_PARAMETER);
    *out = nullptr;
    // Xcv names are sorted out before the lookup, which would otherwise search for a printer
    // called that.
    if (name && IsXcvName(FromWidth(name))) return OpenXcv(FromWidth(name), out);
    DWORD error = ERROR_SUCCESS;
    auto p = LoadPrinter(FromWidth(name), ERROR_INVALID_PRINTER_NAME, &error);
    if (!p) return Fail(error);
    auto handle = std::make_shared<PrinterHandle>();
    // Keeps the name as stored rather than as the caller spelled it, since later calls load the
    // record by it.
    handle->printer = p->name;
    // Missing defaults and a desired access of 0 both mean plain use. Such a handle can read, but
    // DeletePrinter refuses it, and SetPrinterT accepts it only for level 9 without a command.
    handle->access = defaults && defaults->DesiredAccess ? MapAccess(defaults->DesiredAccess)
                                                         : PRINTER_ACCESS_USE;
    *out = AddHandle(handle);
    return TRUE;
}

// Maps a character type to its family of Windows records, so that PackPrinters needs only Ch to
// choose the right layouts.
template <class Ch>
struct Records;
template <>
struct Records<char> {
    using P1 = PRINTER_INFO_1A;
    using P2 = PRINTER_INFO_2A;
    using P4 = PRINTER_INFO_4A;
    using P8 = PRINTER_INFO_8A;
    using DevMode = DEVMODEA;
};
template <>
struct Records<WCHAR> {
    using P1 = PRINTER_INFO_1W;
    using P2 = PRINTER_INFO_2W;
    using P4 = PRINTER_INFO_4W;
    using P8 = PRINTER_INFO_8W;
    using DevMode = DEVMODEW;
};

// The job count travels beside the record because it is counted for each call and is not part of
// the stored settings.
struct PrinterItem {
    PrinterRecord p;
    DWORD jobs;
};

std::vector<PrinterItem> WithJobs(std::vector<PrinterRecord> printers) {
    std::vector<PrinterItem> items;
    for (auto& p : printers) {
        // Counted before the push, because the move takes the name out of `p`.
        DWORD jobs = CountJobs(p.name);
        items.push_back({std::move(p), jobs});
    }
    return items;
}

// Each level supplies a function that fills one fixed-size record and puts its text and blocks
// into the sink, leaving sizes and counts to PackRecords.
template <class Ch>
BOOL PackPrinters(const std::vector<PrinterItem>& items, DWORD level, LPBYTE buffer, DWORD cbBuf,
                  LPDWORD needed, LPDWORD returned) {
    using DevModePtr = typename Records<Ch>::DevMode*;
    // Shared by levels 2, 8 and 9. kWide selects the DEVMODEA or DEVMODEW form, which must match
    // the pointer type of the record being filled.
    auto devMode = [](const PrinterRecord& p, StringSink<Ch>& s) {
        return reinterpret_cast<DevModePtr>(s.PutBlock(DevModeForCaller(p.devMode, kWide<Ch>)));
    };
    switch (level) {
        case 1:
            return PackRecords<typename Records<Ch>::P1, Ch>(
                items,
                [](auto& r, const PrinterItem& item, StringSink<Ch>& s) {
                    const PrinterRecord& p = item.p;
                    r.Flags = PRINTER_ENUM_ICON8;
                    // Name, driver and location joined by commas. The commas stay when a part is
                    // empty: printer "Office" with driver "Generic" and no location gives
                    // "Office,Generic,".
                    r.pDescription = s.Put(p.name + u"," + p.driver + u"," + p.location);
                    r.pName = s.Put(p.name);
                    r.pComment = s.Put(p.comment);
                },
                buffer, cbBuf, needed, returned);
        case 2:
            return PackRecords<typename Records<Ch>::P2, Ch>(
                items,
                [&devMode](auto& r, const PrinterItem& item, StringSink<Ch>& s) {
                    const PrinterRecord& p = item.p;
                    r.pPrinterName = s.Put(p.name);
                    r.pShareName = s.Put(p.share);
                    r.pPortName = s.Put(p.port);
                    r.pDriverName = s.Put(p.driver);
                    r.pComment = s.Put(p.comment);
                    r.pLocation = s.Put(p.location);
                    r.pDevMode = devMode(p, s);
                    r.pSepFile = s.Put(p.sepFile);
                    r.pPrintProcessor = s.Put(p.printProcessor);
                    r.pDatatype = s.Put(p.datatype);
                    r.pParameters = s.Put(p.parameters);
                    r.Attributes = p.attributes;
                    r.Priority = p.priority;
                    r.DefaultPriority = p.defaultPriority;
                    r.StartTime = p.startTime;
                    r.UntilTime = p.untilTime;
                    r.Status = p.status;
                    r.cJobs = item.jobs;
                },
                buffer, cbBuf, needed, returned);
        case 4:
            return PackRecords<typename Records<Ch>::P4, Ch>(
                items,
                [](auto& r, const PrinterItem& item, StringSink<Ch>& s) {
                    r.pPrinterName = s.Put(item.p.name);
                    r.Attributes = item.p.attributes;
                },
                buffer, cbBuf, needed, returned);
        case 8:
        case 9:
            // One layout for both; the user's own device mode is the printer's here.
            return PackRecords<typename Records<Ch>::P8, Ch>(
                items,
                [&devMode](auto& r, const PrinterItem& item, StringSink<Ch>& s) {
                    r.pDevMode = devMode(item.p, s);
                },
                buffer, cbBuf, needed, returned);
        // Reached from GetPrinterT only, since EnumPrintersT rejects levels other than 1, 2 and 4
        // beforehand.
        default:
            return Fail(ERROR_INVALID_LEVEL);
    }
}

template <class Ch>
BOOL GetPrinterT(HANDLE hPrinter, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    DWORD error = ERROR_SUCCESS;
    // A handle can outlive its printer, so a record that is gone is reported as deleted, not as a
    // bad name.
    auto p = LoadPrinter(h->printer, ERROR_PRINTER_DELETED, &error);
    if (!p) return Fail(error);
    // GetPrinter has no count to hand back, but the packing shared with EnumPrinters wants
    // somewhere to write one.
    DWORD returned = 0;
    return PackPrinters<Ch>(WithJobs({*p}), level, buffer, cbBuf, needed, &returned);
}

template <class Ch>
BOOL EnumPrintersT(DWORD flags, const Ch* name, DWORD level, LPBYTE buffer, DWORD cbBuf,
                   LPDWORD needed, LPDWORD returned) {
    if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
    // Narrower than PackPrinters, which also knows levels 8 and 9; those are for a single printer.
    if (level != 1 && level != 2 && level != 4) return Fail(ERROR_INVALID_LEVEL);
    std::vector<PrinterRecord> printers;
    // PRINTER_ENUM_LOCAL counts whatever the name, PRINTER_ENUM_NAME only with a null or empty
    // one. Other requests are not errors: they go on with an empty list.
    bool local = (flags & PRINTER_ENUM_LOCAL) || ((flags & PRINTER_ENUM_NAME) && LocalServer(name));
    DWORD error = ERROR_SUCCESS;
    if (local) printers = LoadPrinters(&error);
    if (error != ERROR_SUCCESS) return Fail(error);
    // Sorting by name without regard to case keeps the result independent of the order in which
    // the printers were loaded.
    std::sort(printers.begin(), printers.end(),
              [](const auto& a, const auto& b) { return CompareNamesNoCase(a.name, b.name) < 0; });
    return PackPrinters<Ch>(WithJobs(std::move(printers)), level, buffer, cbBuf, needed, returned);
}

// Pause, resume and set status only alter the record in memory, and SetPrinterT stores it
// afterwards. Purge acts on the queue at once, so it is not undone if that save fails.
DWORD ApplyCommand(PrinterRecord& p, DWORD command, LPBYTE data, DWORD level) {
    switch (command) {
        case 0:
            return ERROR_SUCCESS;
        case PRINTER_CONTROL_PAUSE:
            // The runner looks at this bit before it takes the printer's next job; a job already
            // being written carries on.
            p.status |= PRINTER_STATUS_PAUSED;
            return ERROR_SUCCESS;
        case PRINTER_CONTROL_RESUME:
            p.status &= ~static_cast<DWORD>(PRINTER_STATUS_PAUSED);
            return ERROR_SUCCESS;
        case PRINTER_CONTROL_PURGE:
            return PurgeJobs(p.name);
        case PRINTER_CONTROL_SET_STATUS:
            // Only at level 0 does `data` point to a bare status value. At other levels it points
            // to a record, whose first bytes would be misread as one.
            if (level != 0 || !data) return ERROR_INVALID_PARAMETER;
            // Replaces the whole status, including the paused bit: setting 0 on a paused printer
            // also resumes it.
            p.status = *reinterpret_cast<const DWORD*>(data);
            return ERROR_SUCCESS;
        default:
            return ERROR_INVALID_PRINTER_COMMAND;
    }
}

// Changes are made to a copy: first the settings of the level, then the command, then one save. A
// level 2 call with PRINTER_CONTROL_PAUSE therefore stores both together, and a refused command
// stores neither.
template <class Ch, class Info1, class Info2, class Info4, class Info8>
BOOL SetPrinterT(HANDLE hPrinter, DWORD level, LPBYTE data, DWORD command) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    // A user sets their own device mode with a handle opened for use.
    bool ownDevMode = level == 9 && command == 0;
    // The exception needs command 0, because level 9 with a command would otherwise let a handle
    // opened for use pause or purge the printer.
    if (!ownDevMode && !(h->access & PRINTER_ACCESS_ADMINISTER)) return Fail(ERROR_ACCESS_DENIED);
    DWORD error = ERROR_SUCCESS;
    auto current = LoadPrinter(h->printer, ERROR_PRINTER_DELETED, &error);
    if (!current) return Fail(error);
    PrinterRecord p = *current;
    switch (level) {
        case 0:
            // Level 0 carries no settings, so without a command there is nothing to do.
            if (command == 0) return Fail(ERROR_INVALID_PRINTER_COMMAND);
            break;
        case 1:
            if (!data) return Fail(ERROR_INVALID_PARAMETER);
            p.comment = FromWidth(reinterpret_cast<const Info1*>(data)->pComment);
            break;
        case 2: {
            if (!data) return Fail(ERROR_INVALID_PARAMETER);
            const Info2& info = *reinterpret_cast<const Info2*>(data);
            PrinterRecord changed = FromInfo2(info);
            // Set before TakeDevMode, which leaves it alone when the caller gives no device mode.
            changed.devMode = p.devMode;
            if (DWORD rc = TakeDevMode<Ch>(info.pDevMode, &changed.devMode); rc != ERROR_SUCCESS)
                return Fail(rc);
            // Renaming is not supported: the name stays the handle's printer.
            changed.name = p.name;
            // The Status field of the record is ignored; status changes only through ApplyCommand.
            changed.status = p.status;
            // An empty datatype or a zero priority means "keep": sending priority 0 to a printer
            // at 5 leaves it at 5. Other fields, such as the comment, replace the stored value
            // even when empty.
            if (changed.datatype.empty()) changed.datatype = p.datatype;
            if (changed.priority == 0) changed.priority = p.priority;
            if (DWORD rc = CheckSettings(changed); rc != ERROR_SUCCESS) return Fail(rc);
            changed.attributes |= PRINTER_ATTRIBUTE_LOCAL;
            p = changed;
            break;
        }
        case 4:
            if (!data) return Fail(ERROR_INVALID_PARAMETER);
            // Replaces the full set of attributes, so a bit the caller leaves out is cleared,
            // except the local one, which is put back.
            p.attributes =
                reinterpret_cast<const Info4*>(data)->Attributes | PRINTER_ATTRIBUTE_LOCAL;
            break;
        case 8:
        case 9: {
            // Levels 8 and 9 share their layout: one device mode pointer.
            if (!data) return Fail(ERROR_INVALID_PARAMETER);
            auto given = reinterpret_cast<const Info8*>(data)->pDevMode;
            if (!given) {
                // Clearing the user's own device mode leaves the printer's.
                if (level == 9) break;
                return Fail(ERROR_INVALID_PARAMETER);
            }
            if (DWORD rc = TakeDevMode<Ch>(given, &p.devMode); rc != ERROR_SUCCESS) return Fail(rc);
            break;
        }
        default:
            return Fail(ERROR_INVALID_LEVEL);
    }
    if (DWORD rc = ApplyCommand(p, command, data, level); rc != ERROR_SUCCESS) return Fail(rc);
    // The record as loaded goes along with the changed one, which is why the edits above are made
    // to `p` and never to `current`.
    if (DWORD rc = SavePrinter(p, &*current); rc != ERROR_SUCCESS) return Fail(rc);
    return TRUE;
}

}  // namespace
}  // namespace plat::spool

using namespace plat::spool;

HANDLE WINAPI AddPrinterA(LPSTR pName, DWORD Level, LPBYTE pPrinter) {
    return AddPrinterT<char, PRINTER_INFO_2A>(pName, Level, pPrinter);
}
HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter) {
    return AddPrinterT<WCHAR, PRINTER_INFO_2W>(pName, Level, pPrinter);
}

// Removes the printer but not the handle, which the caller still has to close with ClosePrinter.
BOOL WINAPI DeletePrinter(HANDLE hPrinter) {
    auto h = LivePrinter(hPrinter);
    if (!h) return FALSE;
    // Either right is enough.
    if (!(h->access & (PRINTER_ACCESS_ADMINISTER | DELETE))) return Fail(ERROR_ACCESS_DENIED);
    // The queue is emptied before the registry delete, so if that delete fails the printer may
    // remain with its jobs already purged.
    PurgeJobs(h->printer);
    LONG rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, PrinterPath(h->printer).c_str());
    if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
    return TRUE;
}

BOOL WINAPI OpenPrinterA(LPSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSA pDefault) {
    return OpenPrinterT(pPrinterName, phPrinter, pDefault);
}
BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault) {
    return OpenPrinterT(pPrinterName, phPrinter, pDefault);
}

BOOL WINAPI ClosePrinter(HANDLE hPrinter) {
    auto h = FindHandle(hPrinter);
    if (!h) return Fail(ERROR_INVALID_HANDLE);
    // A document left open is finished, as when the application ends.
    bool open;
    {
        // The lock covers only the reading of the flag. A std::mutex cannot be taken twice by one
        // thread, so FinishDoc is called after it is released.
        std::lock_guard<std::mutex> guard(h->mutex);
        open = h->docJob != 0;
    }
    // Runs before RemoveHandle, while the handle is still registered.
    if (open) FinishDoc(*h, false);
    RemoveHandle(hPrinter);
    return TRUE;
}

BOOL WINAPI GetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                        LPDWORD pcbNeeded) {
    return GetPrinterT<char>(hPrinter, Level, pPrinter, cbBuf, pcbNeeded);
}
BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf,
                        LPDWORD pcbNeeded) {
    return GetPrinterT<WCHAR>(hPrinter, Level, pPrinter, cbBuf, pcbNeeded);
}

BOOL WINAPI SetPrinterA(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    return SetPrinterT<char, PRINTER_INFO_1A, PRINTER_INFO_2A, PRINTER_INFO_4A, PRINTER_INFO_8A>(
        hPrinter, Level, pPrinter, Command);
}
BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command) {
    return SetPrinterT<WCHAR, PRINTER_INFO_1W, PRINTER_INFO_2W, PRINTER_INFO_4W, PRINTER_INFO_8W>(
        hPrinter, Level, pPrinter, Command);
}

BOOL WINAPI EnumPrintersA(DWORD Flags, LPSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumPrintersT<char>(Flags, Name, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
}
BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumPrintersT<WCHAR>(Flags, Name, Level, pPrinterEnum, cbBuf, pcbNeeded, pcReturned);
}

namespace plat::spool {

void ResetSpooler() {
    // The jobs go from each printer's queue, the rest with the print configuration.
    for (const PrinterRecord& printer : LoadPrinters()) PurgeJobs(printer.name);
    // Comes last because it removes the configuration the printers are listed from; done first,
    // the loop above would find no queues to purge.
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, kPrintKey);
}

}  // namespace plat::spool
