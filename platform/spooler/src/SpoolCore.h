// Shared inside the spooler: printer handles, the registry layout of the print
// configuration, and the conversions between the A and W forms.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "JobClaim.h"
#include "plat/Ansi.h"
#include "machine/Spooler.h"
#include "machine/Unicode.h"
#include "windows.h"

namespace plat::spool {

inline constexpr const WCHAR* kEnvironment = u"Windows NT x86";

// An open printer handle.
struct PrinterHandle {
    std::u16string printer;  // the printer's name as created
    ACCESS_MASK access = 0;
    std::mutex mutex;   // guards the document state below
    DWORD docJob = 0;   // the job of StartDocPrinter, until EndDocPrinter/AbortPrinter
    JobClaim docClaim;  // held on docJob while it is written
};

// Ends the handle's document: the job is queued, or goes when it was deleted while
// being written or when `abort`. ERROR_SPL_NO_STARTDOC without a document.
BOOL FinishDoc(PrinterHandle& h, bool abort);

HANDLE AddHandle(std::shared_ptr<PrinterHandle> handle);
std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle);
bool RemoveHandle(HANDLE handle);
// The handle's object when its printer still exists; else sets the last error
// (ERROR_INVALID_HANDLE or ERROR_PRINTER_DELETED) and answers null.
std::shared_ptr<PrinterHandle> LivePrinter(HANDLE handle);

// A printer's settings as kept under Printers\<name>.
struct PrinterRecord {
    std::u16string name, share, port, driver, comment, location, sepFile, printProcessor, datatype,
        parameters;
    DWORD attributes = 0, priority = 1, defaultPriority = 0, startTime = 0, untilTime = 0,
          status = 0;
    // The printer's device mode in its wide form (dmSize + dmDriverExtra bytes, checked);
    // empty when the printer has none.
    std::vector<BYTE> devMode;
};

// Registry paths below HKLM.
std::u16string PrintersPath();
std::u16string PrinterPath(std::u16string_view name);

// An owned HKEY.
class Key {
public:
    Key() = default;
    explicit Key(HKEY key) : key_(key) {}
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;
    Key(Key&& other) noexcept : key_(other.key_) { other.key_ = nullptr; }
    ~Key() {
        if (key_) RegCloseKey(key_);
    }
    HKEY get() const { return key_; }
    HKEY* out() { return &key_; }
    explicit operator bool() const { return key_ != nullptr; }

private:
    HKEY key_ = nullptr;
};

LONG OpenKey(std::u16string_view path, REGSAM access, Key& key);
LONG CreateKey(std::u16string_view path, Key& key);
std::u16string ReadString(HKEY key, const WCHAR* name);
DWORD ReadDword(HKEY key, const WCHAR* name, DWORD fallback = 0);
LONG WriteString(HKEY key, const WCHAR* name, std::u16string_view value, DWORD type = REG_SZ);
LONG WriteDword(HKEY key, const WCHAR* name, DWORD value);
// The subkey names of a key, in the registry's order.
std::vector<std::u16string> SubkeyNames(HKEY key);

// Printers: lookup by name without regard to case. Without a record, `*error` says why:
// `missing` when the registry holds no printer of that name, else the registry's own
// code, so that a damaged or unreadable registry is not taken for an unknown printer.
std::optional<PrinterRecord> LoadPrinter(std::u16string_view name,
                                         DWORD missing = ERROR_INVALID_PRINTER_NAME,
                                         DWORD* error = nullptr);
// Every printer; none when the registry holds no printers, else the registry's code in
// `*error` when it cannot be read.
std::vector<PrinterRecord> LoadPrinters(DWORD* error = nullptr);
// The lookup's error for a registry answer: codes that mean the path names no key
// become `missing`; the others (a damaged registry, access denied, ...) are kept.
DWORD LookupError(LONG registryCode, DWORD missing);
// Writes the printer's settings; with `stored` (the record as last read), only
// those that differ from it.
DWORD SavePrinter(const PrinterRecord& printer, const PrinterRecord* stored = nullptr);
bool PortExists(std::u16string_view port);
bool DriverExists(std::u16string_view driver);

// Device modes (DevModes.cpp). A device mode reached through a pointer is read
// within the sizes it declares, and only when they are sane; the A forms convert
// to and from the wide form the printer keeps.
// The wide bytes of a stored device mode when they are one whole, sane device
// mode; else empty.
std::vector<BYTE> CheckedDevMode(std::vector<BYTE> bytes);
// Copies a caller's device mode into its wide form. ERROR_INVALID_PARAMETER when
// its declared sizes are not sane.
DWORD DevModeFromCaller(const void* devMode, bool wide, std::vector<BYTE>* out);
// A stored (wide) device mode in the width of the caller.
std::vector<BYTE> DevModeForCaller(const std::vector<BYTE>& wideBytes, bool wide);

// Jobs (JobStore.cpp).
// The status bits that tell how a job's printing went.
inline constexpr DWORD kOutcomeBits = JOB_STATUS_ERROR | JOB_STATUS_PRINTED | JOB_STATUS_COMPLETE |
                                      JOB_STATUS_OFFLINE | JOB_STATUS_PAPEROUT |
                                      JOB_STATUS_USER_INTERVENTION | JOB_STATUS_BLOCKED_DEVQ;
DWORD CountJobs(std::u16string_view printer);
// With a claim, the job is created held by this process and claimed by `claim`.
DWORD CreateJob(const JobRecord& job, bool spooling, DWORD* jobId, JobClaim* claim);
DWORD AppendJobData(DWORD jobId, const void* data, size_t size);
DWORD SetJobFields(const JobRecord& job);
// One change of a job, made in one step on what the queue holds at that moment.
struct JobChange {
    DWORD set = 0, clear = 0;  // status bits
    std::optional<DWORD> pagesPrinted;
    std::optional<std::u16string> statusText;
    std::optional<bool> held;  // whether this process holds the job from now on
};
DWORD ChangeJob(DWORD jobId, const JobChange& change);
// What SettleJob did.
enum class Settled { Untouched, Restarted, KeptInError, Removed };
// Takes the job back when nobody has it in hand (a claim the caller holds on it
// counts as nobody's): gone when its writer is gone or it was deleted, queued again
// from its start when its printer is gone, kept in error when its printer is gone
// after the printer had received all of it (JOB_STATUS_COMPLETE).
Settled SettleJob(DWORD jobId, const JobClaim* held = nullptr);
// SettleJob for every job of the root that names a holder or is being deleted.
void TakeBackOrphans();
DWORD MoveJob(DWORD jobId, DWORD position);
DWORD PurgeJobs(std::u16string_view printer);

// Whether this process's spooler has the named language monitor loaded (Runner.cpp).
bool LanguageMonitorLoaded(std::u16string_view name);

// Text in either width.
template <class Ch>
std::basic_string<Ch> ToWidth(std::u16string_view text);
template <>
inline std::u16string ToWidth<WCHAR>(std::u16string_view text) {
    return std::u16string(text);
}
template <>
inline std::string ToWidth<char>(std::u16string_view text) {
    return WideToAnsi(text);
}
inline std::u16string FromWidth(const WCHAR* text) { return std::u16string(WideView(text)); }
inline std::u16string FromWidth(const char* text) { return AnsiToWide(text); }

inline BOOL Fail(DWORD error) {
    SetLastError(error);
    return FALSE;
}

}  // namespace plat::spool
