// Printer handles and the print configuration in the registry.
#include <algorithm>
#include <unordered_map>

#include "SpoolCore.h"

namespace plat::spool {
namespace {

// Hands out opaque handle values for shared printer objects, and keeps the printers' settings in
// the registry below HKEY_LOCAL_MACHINE. A handle's object holds its printer's name rather than an
// open key, so LivePrinter goes back to the registry to learn whether the printer still exists.
// Loading builds a path, opens it with OpenKey and fills a record in ReadPrinter; SavePrinter
// writes the same named values back. Lookups pass registry codes through LookupError, which keeps
// an absent key apart from a registry that cannot be read. The handle table is shared between
// calls and guarded by its mutex.
class HandleTable {
public:
    HANDLE Add(std::shared_ptr<PrinterHandle> handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        // Values are never reused, so a stale handle cannot reach another printer.
        next_ += 4;
        handles_.emplace(next_, std::move(handle));
        return reinterpret_cast<HANDLE>(next_);
    }
    // The caller gets a share in the ownership, so the object stays alive while in use even when
    // another thread removes the handle meanwhile.
    std::shared_ptr<PrinterHandle> Find(HANDLE handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        auto it = handles_.find(reinterpret_cast<uintptr_t>(handle));
        return it == handles_.end() ? nullptr : it->second;
    }
    // Drops the table's own reference only. A handle that is not in the table, such as one already
    // removed, gives false.
    bool Remove(HANDLE handle) {
        std::lock_guard<std::mutex> guard(mutex_);
        return handles_.erase(reinterpret_cast<uintptr_t>(handle)) != 0;
    }

private:
    std::mutex mutex_;
    // Add steps by 4 before it stores, so the first handle is 0x5004 and the second 0x5008.
    uintptr_t next_ = 0x5000;
    std::unordered_map<uintptr_t, std::shared_ptr<PrinterHandle>> handles_;
};

HandleTable& Handles() {
    // Built at the first call and never deleted, so that code still running while static objects
    // are destroyed at exit can use the table.
    static HandleTable* table = new HandleTable;
    return *table;
}

}  // namespace

HANDLE AddHandle(std::shared_ptr<PrinterHandle> handle) { return Handles().Add(std::move(handle)); }
std::shared_ptr<PrinterHandle> FindHandle(HANDLE handle) { return Handles().Find(handle); }
bool RemoveHandle(HANDLE handle) { return Handles().Remove(handle); }

std::shared_ptr<PrinterHandle> LivePrinter(HANDLE handle) {
    auto h = FindHandle(handle);
    if (!h) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    Key key;
    // The key is opened only as a test and closes on return. An absent key is reported as
    // ERROR_PRINTER_DELETED; another code, such as access denied, becomes the last error
    // unchanged.
    if (LONG rc = OpenKey(PrinterPath(h->printer), KEY_READ, key); rc != ERROR_SUCCESS) {
        SetLastError(LookupError(rc, ERROR_PRINTER_DELETED));
        return nullptr;
    }
    return h;
}

DWORD LookupError(LONG registryCode, DWORD missing) {
    switch (registryCode) {
        case ERROR_SUCCESS:
            return ERROR_SUCCESS;
        // No such key, or a name no key can have (too long, an empty part).
        case ERROR_FILE_NOT_FOUND:
        case ERROR_INVALID_PARAMETER:
        case ERROR_BAD_PATHNAME:
            return missing;
        default:
            return static_cast<DWORD>(registryCode);
    }
}

std::u16string PrintersPath() { return std::u16string(kPrintKey) + u"\\Printers"; }
std::u16string PrinterPath(std::u16string_view name) {
    return PrintersPath() + u"\\" + std::u16string(name);
}

LONG OpenKey(std::u16string_view path, REGSAM access, Key& key) {
    // A view need not end in a terminator, which the registry call requires, hence the copy.
    std::u16string text(path);
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, text.c_str(), 0, access, key.out());
}

LONG CreateKey(std::u16string_view path, Key& key) {
    std::u16string text(path);
    // Opens the key when it exists already and creates missing parents too, so saving the first
    // printer also makes the Printers key.
    return RegCreateKeyExW(HKEY_LOCAL_MACHINE, text.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                           key.out(), nullptr);
}

// Asks for the size, then reads. A missing value, one that is not text and a failed read all give
// the same empty text as a stored empty one.
std::u16string ReadString(HKEY key, const WCHAR* name) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return {};
    // The size is in bytes. The extra unit also leaves room for an odd count: 7 bytes give 4
    // units, which hold 8.
    std::u16string text(size / sizeof(WCHAR) + 1, u'\0');
    size = static_cast<DWORD>(text.size() * sizeof(WCHAR));
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(text.data()), &size) !=
        ERROR_SUCCESS)
        return {};
    text.resize(size / sizeof(WCHAR));
    if (type != REG_MULTI_SZ) {
        // The stored size normally counts the terminator, so "abc" arrives as 4 units and is cut
        // to 3.
        text.resize(WideLength(text.c_str()));
        return text;
    }
    // A list keeps each text's terminator, without the closing empty text.
    while (!text.empty() && text.back() == u'\0') text.pop_back();
    // The list a, b is stored as a 0 b 0 0; the loop leaves a 0 b, and this puts back the
    // terminator of b. A list of nothing but zeros stays empty.
    if (!text.empty()) text.push_back(u'\0');
    return text;
}

DWORD ReadDword(HKEY key, const WCHAR* name, DWORD fallback) {
    DWORD type = 0, value = 0, size = sizeof(value);
    // A value longer than four bytes fails the query, as the buffer is too small; a shorter one is
    // caught by the size check. Both give the fallback.
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return fallback;
    return value;
}

LONG WriteString(HKEY key, const WCHAR* name, std::u16string_view value, DWORD type) {
    std::u16string text(value);
    text.push_back(u'\0');
    // A list ends with an empty text, so it takes a second terminator: a 0 b goes out as a 0 b 0
    // 0.
    if (type == REG_MULTI_SZ) text.push_back(u'\0');
    return RegSetValueExW(key, name, 0, type, reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size() * sizeof(WCHAR)));
}

LONG WriteDword(HKEY key, const WCHAR* name, DWORD value) {
    return RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                          sizeof(value));
}

std::vector<std::u16string> SubkeyNames(HKEY key) {
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // Set anew each round, because the call takes the buffer's room here and replaces it with
        // the name's length without terminator. Key names have at most 255 characters, so 256 is
        // enough.
        DWORD length = 256;
        LONG rc = RegEnumKeyExW(key, i, name, &length, nullptr, nullptr, nullptr, nullptr);
        // Any failure ends the walk; the usual one is ERROR_NO_MORE_ITEMS, past the last subkey.
        if (rc != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    return names;
}

namespace {

constexpr const WCHAR* kDevModeValue = u"Default DevMode";

// A binary value of at most `limit` bytes; empty when missing, of another type or
// larger.
std::vector<BYTE> ReadBinary(HKEY key, const WCHAR* name, DWORD limit) {
    DWORD type = 0, size = 0;
    // The limit is checked before the buffer is allocated, so an oversized value costs no memory.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_BINARY || size > limit)
        return {};
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS ||
        type != REG_BINARY)
        return {};
    // The value may have shrunk between the two queries; only the bytes the second one delivered
    // are kept.
    bytes.resize(std::min<size_t>(size, bytes.size()));
    return bytes;
}

PrinterRecord ReadPrinter(HKEY key, std::u16string_view keyName) {
    PrinterRecord p;
    p.name = ReadString(key, u"Name");
    // The Name value is preferred because key lookup ignores case, so keyName may be spelled
    // differently from the name as created.
    if (p.name.empty()) p.name = std::u16string(keyName);
    p.share = ReadString(key, u"Share Name");
    p.port = ReadString(key, u"Port");
    p.driver = ReadString(key, u"Printer Driver");
    p.comment = ReadString(key, u"Description");
    p.location = ReadString(key, u"Location");
    p.sepFile = ReadString(key, u"Separator File");
    p.printProcessor = ReadString(key, u"Print Processor");
    p.datatype = ReadString(key, u"Datatype");
    p.parameters = ReadString(key, u"Parameters");
    p.attributes = ReadDword(key, u"Attributes");
    p.priority = ReadDword(key, u"Priority", 1);
    p.defaultPriority = ReadDword(key, u"Default Priority");
    p.startTime = ReadDword(key, u"StartTime");
    p.untilTime = ReadDword(key, u"UntilTime");
    p.status = ReadDword(key, u"Status");
    // No device mode is larger than its two WORD-sized parts.
    p.devMode = CheckedDevMode(ReadBinary(key, kDevModeValue, 2 * 0x10000));
    return p;
}

}  // namespace

std::optional<PrinterRecord> LoadPrinter(std::u16string_view name, DWORD missing, DWORD* error) {
    DWORD ignored;
    if (!error) error = &ignored;
    *error = missing;
    // A backslash would turn the name into a longer path: "a\b" would open subkey b of printer a.
    // Such names, and the empty one, are answered with `missing` without touching the registry.
    if (name.empty() || name.find(u'\\') != std::u16string_view::npos) return std::nullopt;
    Key key;
    if (LONG rc = OpenKey(PrinterPath(name), KEY_READ, key); rc != ERROR_SUCCESS) {
        *error = LookupError(rc, missing);
        return std::nullopt;
    }
    *error = ERROR_SUCCESS;
    return ReadPrinter(key.get(), name);
}

std::vector<PrinterRecord> LoadPrinters(DWORD* error) {
    DWORD ignored;
    if (!error) error = &ignored;
    *error = ERROR_SUCCESS;
    std::vector<PrinterRecord> printers;
    Key root;
    if (LONG rc = OpenKey(PrintersPath(), KEY_READ, root); rc != ERROR_SUCCESS) {
        // Before the first printer there is no Printers key: no printers, no error.
        *error = LookupError(rc, ERROR_SUCCESS);
        return printers;
    }
    for (const auto& name : SubkeyNames(root.get())) {
        // A printer deleted between the enumeration and its own load is simply left out.
        if (auto p = LoadPrinter(name)) printers.push_back(std::move(*p));
    }
    return printers;
}

// Texts go first, then numbers, then the device mode. The first failing write ends the call with
// its code, and the values written before it stay.
DWORD SavePrinter(const PrinterRecord& p, const PrinterRecord* stored) {
    Key key;
    LONG rc = CreateKey(PrinterPath(p.name), key);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    // Each value is its own write of the registry's database: a monitor that sets
    // the printer's status at every poll must not rewrite the whole printer.
    struct {
        const WCHAR* name;
        std::u16string PrinterRecord::*value;
    } texts[] = {{u"Name", &PrinterRecord::name},
                 {u"Share Name", &PrinterRecord::share},
                 {u"Port", &PrinterRecord::port},
                 {u"Printer Driver", &PrinterRecord::driver},
                 {u"Description", &PrinterRecord::comment},
                 {u"Location", &PrinterRecord::location},
                 {u"Separator File", &PrinterRecord::sepFile},
                 {u"Print Processor", &PrinterRecord::printProcessor},
                 {u"Datatype", &PrinterRecord::datatype},
                 {u"Parameters", &PrinterRecord::parameters}};
    for (const auto& t : texts) {
        // Without `stored` every text is written. When only the status differs, this loop writes
        // nothing and the next one writes a single DWORD.
        if (stored && stored->*t.value == p.*t.value) continue;
        if ((rc = WriteString(key.get(), t.name, p.*t.value)) != ERROR_SUCCESS) return rc;
    }
    struct {
        const WCHAR* name;
        DWORD PrinterRecord::*value;
    } numbers[] = {{u"Attributes", &PrinterRecord::attributes},
                   {u"Priority", &PrinterRecord::priority},
                   {u"Default Priority", &PrinterRecord::defaultPriority},
                   {u"StartTime", &PrinterRecord::startTime},
                   {u"UntilTime", &PrinterRecord::untilTime},
                   {u"Status", &PrinterRecord::status}};
    for (const auto& n : numbers) {
        if (stored && stored->*n.value == p.*n.value) continue;
        if ((rc = WriteDword(key.get(), n.name, p.*n.value)) != ERROR_SUCCESS) return rc;
    }
    // An empty device mode is not written, and nothing is deleted for it.
    if (!p.devMode.empty() && !(stored && stored->devMode == p.devMode)) {
        rc = RegSetValueExW(key.get(), kDevModeValue, 0, REG_BINARY, p.devMode.data(),
                            static_cast<DWORD>(p.devMode.size()));
        if (rc != ERROR_SUCCESS) return rc;
    }
    return ERROR_SUCCESS;
}

bool PortExists(std::u16string_view port) {
    if (port.empty() || port.find(u'\\') != std::u16string_view::npos) return false;
    Key monitors;
    if (OpenKey(std::u16string(kPrintKey) + u"\\Monitors", KEY_READ, monitors) != ERROR_SUCCESS)
        return false;
    // A port's key lies below the monitor that owns it, so each monitor's Ports key is tried until
    // one holds the name.
    for (const auto& monitor : SubkeyNames(monitors.get())) {
        Key key;
        std::u16string path = std::u16string(kPrintKey) + u"\\Monitors\\" + monitor + u"\\Ports\\" +
                              std::u16string(port);
        if (OpenKey(path, KEY_READ, key) == ERROR_SUCCESS) return true;
    }
    return false;
}

bool DriverExists(std::u16string_view driver) {
    if (driver.empty() || driver.find(u'\\') != std::u16string_view::npos) return false;
    Key key;
    std::u16string path = std::u16string(kPrintKey) + u"\\Environments\\" + kEnvironment +
                          u"\\Drivers\\Version-3\\" + std::u16string(driver);
    if (OpenKey(path, KEY_READ, key) == ERROR_SUCCESS) return true;
    // A system of the 9x family prints with the drivers of its own environment.
    if ((GetVersion() & 0x80000000u) == 0) return false;
    path = std::u16string(kPrintKey) + u"\\Environments\\Windows 4.0\\Drivers\\Version-0\\" +
           std::u16string(driver);
    // The failed open above left nothing in `key` to close. That matters because Key::out passes
    // the raw slot and would overwrite an open key without closing it.
    return OpenKey(path, KEY_READ, key) == ERROR_SUCCESS;
}

}  // namespace plat::spool
