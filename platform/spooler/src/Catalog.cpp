// Ports, drivers and monitors: what printers are built from, kept in the registry
// under the print configuration key as Windows keeps them.
#include <algorithm>

#include "Pack.h"
#include "plat/Paths.h"

namespace plat::spool {
namespace {

// Keeps the catalogue of ports, drivers and monitors as registry keys and answers the Win32 calls
// that list, add and delete them. The exported A and W calls pass their character type and record
// types to one template per operation, which checks its arguments, then reads the keys into plain
// items or changes them. Listings go through PackRecords into the caller's buffer. Nothing is
// cached here: the loaders read the registry anew at every call. Ports lie below their monitor's
// key, so a monitor's key can exist before the monitor is installed, and deleting a monitor takes
// its ports along.
std::u16string MonitorsPath() { return std::u16string(kPrintKey) + u"\\Monitors"; }
// The environments whose drivers the spooler keeps: its own, and the 9x family's
// for the clients it serves.
struct Environment {
    // The spelling used as the key name in the driver's registry path and, for listed drivers,
    // reported back to callers.
    const WCHAR* name;
    // Becomes the digit at the end of the "Version-" key and the "Version" value of a driver added
    // for this environment. It has to stay within 0 to 9, as DriversPath writes a single
    // character.
    DWORD version;
};
// Callers compare the address of this object with what FindEnvironment returns to tell the
// spooler's own environment from the other, so it must not be copied for that test.
constexpr Environment kNtEnvironment = {kEnvironment, 3};
// Its drivers can be added and deleted, but EnumDriversT refuses to list them.
constexpr Environment k9xEnvironment = {u"Windows 4.0", 0};

// The environment of that name (a null or empty name is the spooler's own), or null.
template <class Ch>
const Environment* FindEnvironment(const Ch* name) {
    // Widening first lets one comparison serve both character types; a null name and an empty one
    // then take the same branch.
    std::u16string text = FromWidth(name);
    if (text.empty() || NamesEqualNoCase(text, kNtEnvironment.name)) return &kNtEnvironment;
    if (NamesEqualNoCase(text, k9xEnvironment.name)) return &k9xEnvironment;
    return nullptr;
}

// The key holding one subkey per driver. Version 3 gives u'0' + 3 = u'3', so the path ends in
// "\Drivers\Version-3"; the 9x environment ends in "\Drivers\Version-0". The cast is needed
// because the sum with a DWORD is an integer, not a character that can be appended.
std::u16string DriversPath(const Environment& environment = kNtEnvironment) {
    return std::u16string(kPrintKey) + u"\\Environments\\" + environment.name +
           u"\\Drivers\\Version-" + static_cast<char16_t>(u'0' + environment.version);
}

// Whether a name can serve as one registry key. A backslash separates keys, so a name such as
// "a\b" would land one level deeper than the loaders look; 255 characters is the registry's own
// limit for a key name. An empty name would make the path point at the parent key, which matters
// most before a tree is deleted.
bool ValidName(std::u16string_view name) {
    return !name.empty() && name.size() <= 255 && name.find(u'\\') == std::u16string_view::npos;
}

// The catalogue is this machine's alone: a null or empty server name passes, and any other text is
// refused, even if it names this machine.
template <class Ch>
bool LocalServer(const Ch* name) {
    return !name || !*name;
}

// One port as read from the registry; monitor is the name of the key the port was found under,
// which DeletePort needs to rebuild the path.
struct PortItem {
    std::u16string name, monitor, description;
    DWORD type = 0;
};

// Gathers the ports of all monitor keys, two levels deep. It does not ask whether a monitor has a
// "Driver" value, so ports of a monitor that LoadMonitors leaves out are listed too. A key that
// does not open is skipped rather than failing the whole list, and a missing monitors key gives an
// empty list.
std::vector<PortItem> LoadPorts() {
    std::vector<PortItem> ports;
    Key monitors;
    if (OpenKey(MonitorsPath(), KEY_READ, monitors) != ERROR_SUCCESS) return ports;
    for (const auto& monitor : SubkeyNames(monitors.get())) {
        Key list;
        if (OpenKey(MonitorsPath() + u"\\" + monitor + u"\\Ports", KEY_READ, list) != ERROR_SUCCESS)
            continue;
        for (const auto& port : SubkeyNames(list.get())) {
            Key key;
            if (OpenKey(MonitorsPath() + u"\\" + monitor + u"\\Ports\\" + port, KEY_READ, key) !=
                ERROR_SUCCESS)
                continue;
            // A port key without a "Port Type" value counts as one that can be written to.
            ports.push_back({port, monitor, ReadString(key.get(), u"Description"),
                             ReadDword(key.get(), u"Port Type", PORT_TYPE_WRITE)});
        }
    }
    // The keys come grouped by monitor; sorting merges them into one list by port name, regardless
    // of case. Ports whose names compare equal have no fixed order among themselves.
    std::sort(ports.begin(), ports.end(),
              [](const auto& a, const auto& b) { return CompareNamesNoCase(a.name, b.name) < 0; });
    return ports;
}

// P1 and P2 are the level 1 and level 2 records of the same width as Ch. The two count pointers
// are checked before the level, so a call wrong in both gets ERROR_INVALID_PARAMETER, and the
// registry is not read for an unknown level.
template <class Ch, class P1, class P2>
BOOL EnumPortsT(const Ch* server, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
                LPDWORD returned) {
    if (!LocalServer(server)) return Fail(ERROR_INVALID_NAME);
    if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
    if (level == 1) {
        return PackRecords<P1, Ch>(
            LoadPorts(),
            [](auto& r, const PortItem& p, StringSink<Ch>& s) { r.pName = s.Put(p.name); }, buffer,
            cbBuf, needed, returned);
    }
    if (level == 2) {
        return PackRecords<P2, Ch>(
            LoadPorts(),
            [](auto& r, const PortItem& p, StringSink<Ch>& s) {
                r.pPortName = s.Put(p.name);
                r.pMonitorName = s.Put(p.monitor);
                r.pDescription = s.Put(p.description);
                r.fPortType = p.type;
            },
            buffer, cbBuf, needed, returned);
    }
    return Fail(ERROR_INVALID_LEVEL);
}

// One driver as stored; dependentFiles holds several texts in one string, with zero characters
// between them.
struct DriverItem {
    std::u16string name, driverPath, dataFile, configFile, helpFile, dependentFiles, monitor,
        datatype;
};

// Reads the drivers of one environment, in the order the registry gives their keys; unlike ports
// they are not sorted. An environment that has no key yet has no drivers.
std::vector<DriverItem> LoadDrivers(const Environment& environment) {
    std::vector<DriverItem> drivers;
    Key list;
    if (OpenKey(DriversPath(environment), KEY_READ, list) != ERROR_SUCCESS) return drivers;
    for (const auto& name : SubkeyNames(list.get())) {
        Key key;
        if (OpenKey(DriversPath(environment) + u"\\" + name, KEY_READ, key) != ERROR_SUCCESS)
            continue;
        HKEY k = key.get();
        drivers.push_back({name, ReadString(k, u"Driver"), ReadString(k, u"Data File"),
                           ReadString(k, u"Configuration File"), ReadString(k, u"Help File"),
                           ReadString(k, u"Dependent Files"), ReadString(k, u"Monitor"),
                           ReadString(k, u"Datatype")});
    }
    return drivers;
}

// Registers a driver from a level 3 record. There is no test for an existing driver: adding the
// same name again for the same environment writes over the values of the key already there.
template <class Ch, class Info>
BOOL AddDriverT(const Ch* server, DWORD level, LPBYTE data) {
    if (!LocalServer(server)) return Fail(ERROR_INVALID_NAME);
    if (level != 3) return Fail(ERROR_INVALID_LEVEL);
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    // The level has to be checked before this cast, since Info is the layout of level 3 and the
    // bytes carry no mark of their own.
    const Info& info = *reinterpret_cast<const Info*>(data);
    const Environment* environment = FindEnvironment(info.pEnvironment);
    if (!environment) return Fail(ERROR_INVALID_ENVIRONMENT);
    std::u16string name = FromWidth(info.pName);
    // The driver, data and configuration files are the required ones; the help file, monitor, data
    // type and dependent files may be null.
    if (!ValidName(name) || !info.pDriverPath || !info.pDataFile || !info.pConfigFile)
        return Fail(ERROR_INVALID_PARAMETER);
    // The dependent files are a list of texts ending in an empty one.
    std::u16string dependent;
    if (const Ch* p = info.pDependentFiles) {
        // FromWidth takes a text up to its terminator, so the list is converted one text at a
        // time. With "a.dll", "b.dll" and the closing empty text, the first round takes 5
        // characters and moves p on by 6, to the "b"; the second stops p at the empty text, which
        // ends the loop.
        while (*p) {
            std::basic_string<Ch> one(p);
            dependent += FromWidth(one.c_str());
            dependent.push_back(u'\0');
            p += one.size() + 1;
        }
    }
    Key key;
    LONG rc = CreateKey(DriversPath(*environment) + u"\\" + name, key);
    if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
    HKEY k = key.get();
    WriteDword(k, u"Version", environment->version);
    WriteString(k, u"Driver", FromWidth(info.pDriverPath));
    WriteString(k, u"Data File", FromWidth(info.pDataFile));
    WriteString(k, u"Configuration File", FromWidth(info.pConfigFile));
    WriteString(k, u"Help File", FromWidth(info.pHelpFile));
    WriteString(k, u"Monitor", FromWidth(info.pMonitorName));
    WriteString(k, u"Datatype", FromWidth(info.pDefaultDataType));
    if (dependent.empty())
        WriteString(k, u"Dependent Files", u"", REG_MULTI_SZ);
    else {
        // Drops the terminator after the last text, leaving terminators just between texts: for
        // "a.dll" and "b.dll" the 12 characters gathered become 11.
        dependent.pop_back();
        WriteString(k, u"Dependent Files", dependent, REG_MULTI_SZ);
    }
    return TRUE;
}

template <class Ch, class D1, class D3>
BOOL EnumDriversT(const Ch* server, const Ch* environment, DWORD level, LPBYTE buffer, DWORD cbBuf,
                  LPDWORD needed, LPDWORD returned) {
    if (!LocalServer(server)) return Fail(ERROR_INVALID_NAME);
    if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
    // Listed are the drivers of the spooler's own environment only.
    const Environment* env = FindEnvironment(environment);
    // Comparing addresses turns away both a null result, for an unknown name, and the 9x
    // environment, which AddDriverT and DeleteDriverT accept. Past this line env is not null.
    if (env != &kNtEnvironment) return Fail(ERROR_INVALID_ENVIRONMENT);
    if (level == 1) {
        return PackRecords<D1, Ch>(
            LoadDrivers(*env),
            [](auto& r, const DriverItem& d, StringSink<Ch>& s) { r.pName = s.Put(d.name); },
            buffer, cbBuf, needed, returned);
    }
    if (level == 3) {
        return PackRecords<D3, Ch>(
            LoadDrivers(*env),
            [env](auto& r, const DriverItem& d, StringSink<Ch>& s) {
                // Version and environment name come from the environment that was asked for, not
                // from the driver's key.
                r.cVersion = env->version;
                r.pName = s.Put(d.name);
                r.pEnvironment = s.Put(env->name);
                r.pDriverPath = s.Put(d.driverPath);
                r.pDataFile = s.Put(d.dataFile);
                r.pConfigFile = s.Put(d.configFile);
                // The fields put with true are those that AddDriverT does not require.
                r.pHelpFile = s.Put(d.helpFile, true);
                // The list keeps its texts' terminators; Put adds the closing one.
                r.pDependentFiles = s.Put(d.dependentFiles, true);
                r.pMonitorName = s.Put(d.monitor, true);
                r.pDefaultDataType = s.Put(d.datatype, true);
            },
            buffer, cbBuf, needed, returned);
    }
    return Fail(ERROR_INVALID_LEVEL);
}

struct MonitorItem {
    std::u16string name, library;
};

// Lists the installed monitors, which are the keys with a "Driver" value that is not empty.
// AddMonitorT and DeleteMonitorT go by the same mark.
std::vector<MonitorItem> LoadMonitors() {
    std::vector<MonitorItem> monitors;
    Key list;
    if (OpenKey(MonitorsPath(), KEY_READ, list) != ERROR_SUCCESS) return monitors;
    for (const auto& name : SubkeyNames(list.get())) {
        Key key;
        if (OpenKey(MonitorsPath() + u"\\" + name, KEY_READ, key) != ERROR_SUCCESS) continue;
        std::u16string library = ReadString(key.get(), u"Driver");
        // A key made only to hold a port monitor's ports is not an installed monitor.
        if (!library.empty()) monitors.push_back({name, library});
    }
    return monitors;
}

// Installs a monitor by giving its key a "Driver" value. The environment is checked but not
// stored, which is why EnumMonitorsT reports the spooler's own for every monitor.
template <class Ch, class Info>
BOOL AddMonitorT(const Ch* server, DWORD level, LPBYTE data) {
    if (!LocalServer(server)) return Fail(ERROR_INVALID_NAME);
    if (level != 2) return Fail(ERROR_INVALID_LEVEL);
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    const Info& info = *reinterpret_cast<const Info*>(data);
    std::u16string name = FromWidth(info.pName), library = FromWidth(info.pDLLName);
    if (!ValidName(name) || library.empty()) return Fail(ERROR_INVALID_PARAMETER);
    // A 9x family's monitor is kept like the spooler's own: one key per name.
    if (!FindEnvironment(info.pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
    Key key;
    LONG rc = CreateKey(MonitorsPath() + u"\\" + name, key);
    if (rc != ERROR_SUCCESS) return Fail(static_cast<DWORD>(rc));
    // An existing key alone does not mean the monitor is installed, because AddPort makes the same
    // key to hold ports. If a port was added first, this finds no "Driver" value, and the write
    // below completes the key and keeps its ports.
    if (!ReadString(key.get(), u"Driver").empty())
        return Fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    rc = WriteString(key.get(), u"Driver", library);
    return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

template <class Ch, class M1, class M2>
BOOL EnumMonitorsT(const Ch* server, DWORD level, LPBYTE buffer, DWORD cbBuf, LPDWORD needed,
                   LPDWORD returned) {
    if (!LocalServer(server)) return Fail(ERROR_INVALID_NAME);
    if (!needed || !returned) return Fail(ERROR_INVALID_PARAMETER);
    if (level == 1) {
        return PackRecords<M1, Ch>(
            LoadMonitors(),
            [](auto& r, const MonitorItem& m, StringSink<Ch>& s) { r.pName = s.Put(m.name); },
            buffer, cbBuf, needed, returned);
    }
    if (level == 2) {
        return PackRecords<M2, Ch>(
            LoadMonitors(),
            [](auto& r, const MonitorItem& m, StringSink<Ch>& s) {
                r.pName = s.Put(m.name);
                r.pEnvironment = s.Put(kEnvironment);
                r.pDLLName = s.Put(m.library);
            },
            buffer, cbBuf, needed, returned);
    }
    return Fail(ERROR_INVALID_LEVEL);
}

// Removes a driver of either environment after finding it by name without regard to case. An
// unknown name and a driver in use give different errors, so the search comes before the printer
// check.
template <class Ch>
BOOL DeleteDriverT(const Ch* server, const Ch* environment, const Ch* driver) {
    if (!LocalServer(server)) return Fail(ERROR_INVALID_NAME);
    const Environment* env = FindEnvironment(environment);
    if (!env) return Fail(ERROR_INVALID_ENVIRONMENT);
    std::u16string name = FromWidth(driver);
    if (!ValidName(name)) return Fail(ERROR_INVALID_PARAMETER);
    // Takes the name as the registry spells it; it stays empty when nothing matches, which is safe
    // as a mark because a key's name is not empty.
    std::u16string stored;
    for (const auto& item : LoadDrivers(*env))
        if (NamesEqualNoCase(item.name, name)) stored = item.name;
    if (stored.empty()) return Fail(ERROR_UNKNOWN_PRINTER_DRIVER);
    // Printers here print with the spooler's own environment's drivers.
    if (env == &kNtEnvironment) {
        // A driver kept for 9x clients skips this check, so it can go even while a printer uses a
        // driver of the same name from the spooler's own environment.
        for (const auto& printer : LoadPrinters())
            if (NamesEqualNoCase(printer.driver, stored)) return Fail(ERROR_PRINTER_DRIVER_IN_USE);
    }
    std::u16string path = DriversPath(*env) + u"\\" + stored;
    // Removes the driver's key with all its values; the files it names are not touched.
    LONG rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

// Removes an installed monitor. A key that merely holds ports is not in LoadMonitors, so naming it
// gives ERROR_UNKNOWN_PRINT_MONITOR. The environment must be a known one but does not choose the
// key, since monitors are kept once for both.
template <class Ch>
BOOL DeleteMonitorT(const Ch* server, const Ch* environment, const Ch* monitor) {
    if (!LocalServer(server)) return Fail(ERROR_INVALID_NAME);
    if (!FindEnvironment(environment)) return Fail(ERROR_INVALID_ENVIRONMENT);
    std::u16string name = FromWidth(monitor);
    if (!ValidName(name)) return Fail(ERROR_INVALID_PARAMETER);
    std::u16string stored;
    for (const auto& item : LoadMonitors())
        if (NamesEqualNoCase(item.name, name)) stored = item.name;
    if (stored.empty()) return Fail(ERROR_UNKNOWN_PRINT_MONITOR);
    // A monitor the spooler has loaded, or whose ports printers use, stays.
    if (LanguageMonitorLoaded(stored)) return Fail(ERROR_PRINT_MONITOR_IN_USE);
    // The monitor's ports lie below its key and go with it, so one printer on any of them is
    // enough to refuse; ports that no printer uses do not hold it back.
    for (const auto& port : LoadPorts()) {
        if (!NamesEqualNoCase(port.monitor, stored)) continue;
        for (const auto& printer : LoadPrinters())
            if (NamesEqualNoCase(printer.port, port.name)) return Fail(ERROR_PRINT_MONITOR_IN_USE);
    }
    std::u16string path = MonitorsPath() + u"\\" + stored;
    LONG rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    return rc == ERROR_SUCCESS ? TRUE : Fail(static_cast<DWORD>(rc));
}

}  // namespace

// Adds a port below a monitor's key, making that key if needed; the monitor need not be installed.
// It returns a Win32 code directly instead of setting the last error as the templates above do.
// The existence test must precede CreateKey, which also succeeds on a key that is already there.
DWORD AddPort(std::u16string_view port, std::u16string_view monitor,
              std::u16string_view description, DWORD portType) {
    if (!ValidName(port) || !ValidName(monitor)) return ERROR_INVALID_PARAMETER;
    if (PortExists(port)) return ERROR_ALREADY_EXISTS;
    Key key;
    LONG rc = CreateKey(
        MonitorsPath() + u"\\" + std::u16string(monitor) + u"\\Ports\\" + std::u16string(port),
        key);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    WriteString(key.get(), u"Description", description);
    return static_cast<DWORD>(WriteDword(key.get(), u"Port Type", portType));
}

// Finds the monitor that holds the port, since callers give just the port's name, and deletes the
// key by its stored spelling. It returns at the first match, so one call removes at most one port.
// The monitor's key stays even when its last port goes.
DWORD DeletePort(std::u16string_view port) {
    for (const auto& p : LoadPorts()) {
        if (NamesEqualNoCase(p.name, port)) {
            std::u16string path = MonitorsPath() + u"\\" + p.monitor + u"\\Ports\\" + p.name;
            return static_cast<DWORD>(RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str()));
        }
    }
    return ERROR_UNKNOWN_PORT;
}

}  // namespace plat::spool

using namespace plat::spool;

// The character type and both record types must be of one width: the template fills the records
// with texts of type Ch. The same holds for the pairs below.
BOOL WINAPI EnumPortsA(LPSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
    return EnumPortsT<char, PORT_INFO_1A, PORT_INFO_2A>(pName, Level, pPort, cbBuf, pcbNeeded,
                                                        pcReturned);
}
BOOL WINAPI EnumPortsW(LPWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded,
                       LPDWORD pcReturned) {
    return EnumPortsT<WCHAR, PORT_INFO_1W, PORT_INFO_2W>(pName, Level, pPort, cbBuf, pcbNeeded,
                                                         pcReturned);
}
// One record type is enough here, as AddDriverT accepts level 3 alone.
BOOL WINAPI AddPrinterDriverA(LPSTR pName, DWORD Level, LPBYTE pDriverInfo) {
    return AddDriverT<char, DRIVER_INFO_3A>(pName, Level, pDriverInfo);
}
BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo) {
    return AddDriverT<WCHAR, DRIVER_INFO_3W>(pName, Level, pDriverInfo);
}
BOOL WINAPI EnumPrinterDriversA(LPSTR pName, LPSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumDriversT<char, DRIVER_INFO_1A, DRIVER_INFO_3A>(
        pName, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned);
}
BOOL WINAPI EnumPrinterDriversW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                                DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumDriversT<WCHAR, DRIVER_INFO_1W, DRIVER_INFO_3W>(
        pName, pEnvironment, Level, pDriverInfo, cbBuf, pcbNeeded, pcReturned);
}
// Takes the level 2 record, the one that carries the environment and library name beside the
// monitor's name.
BOOL WINAPI AddMonitorA(LPSTR pName, DWORD Level, LPBYTE pMonitors) {
    return AddMonitorT<char, MONITOR_INFO_2A>(pName, Level, pMonitors);
}
BOOL WINAPI AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors) {
    return AddMonitorT<WCHAR, MONITOR_INFO_2W>(pName, Level, pMonitors);
}
BOOL WINAPI EnumMonitorsA(LPSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumMonitorsT<char, MONITOR_INFO_1A, MONITOR_INFO_2A>(pName, Level, pMonitors, cbBuf,
                                                                 pcbNeeded, pcReturned);
}
BOOL WINAPI EnumMonitorsW(LPWSTR pName, DWORD Level, LPBYTE pMonitors, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned) {
    return EnumMonitorsT<WCHAR, MONITOR_INFO_1W, MONITOR_INFO_2W>(pName, Level, pMonitors, cbBuf,
                                                                  pcbNeeded, pcReturned);
}
// The template reads these texts without writing to them, though the Windows signature takes them
// as writable pointers.
BOOL WINAPI DeletePrinterDriverA(LPSTR pName, LPSTR pEnvironment, LPSTR pDriverName) {
    return DeleteDriverT<char>(pName, pEnvironment, pDriverName);
}
BOOL WINAPI DeletePrinterDriverW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pDriverName) {
    return DeleteDriverT<WCHAR>(pName, pEnvironment, pDriverName);
}
BOOL WINAPI DeleteMonitorA(LPSTR pName, LPSTR pEnvironment, LPSTR pMonitorName) {
    return DeleteMonitorT<char>(pName, pEnvironment, pMonitorName);
}
BOOL WINAPI DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName) {
    return DeleteMonitorT<WCHAR>(pName, pEnvironment, pMonitorName);
}
