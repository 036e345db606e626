/*
 * Keeps the agent's device controls in step with the printers installed at the spooler. Two
 * containers work as a pair: m_index finds a control by printer name through a raw pointer, while
 * m_controls owns it, and Add and Take change them together. Synchronise drives the list: it
 * fetches the family's printer names, takes out the controls whose printer has gone, reports link
 * changes to those that stay and builds controls for new names. The window and suspend calls only
 * walk the list, through the read-only m_map.
 */
#include "Printers.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>
#include <vector>

#include "Devices.h"
#include "LanDevice.h"
#include "Trace.h"

namespace {

// Compared whole and case-sensitively with the spooler's driver name, so a printer whose driver is
// not spelled exactly like one of these never enters the list.
constexpr const char* kFamilyDrivers[] = {"Tessaro Alpha", "Tessaro Beta", "Tessaro Gamma",
                                          "Tessaro Gamma WiFi"};

bool IsFamilyDriver(LPCSTR driver) {
    if (driver == nullptr) return false;
    for (const char* name : kFamilyDrivers) {
        if (std::strcmp(driver, name) == 0) return true;
    }
    return false;
}

}  // namespace

CPrinters::CPrinters(CDeviceControlParts parts) : m_parts(std::move(parts)) {}

CPrinters::~CPrinters() {
    // The controls go in the list's order.
    POSITION pos = m_index.GetStartPosition();
    // GetNextAssoc moves pos to the following entry before Take removes the current one, so
    // removing inside the walk does not upset it. The name is a local copy and outlives the
    // removed key.
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        m_index.GetNextAssoc(pos, name, control);
        Take(name).reset();
    }
}

// A null control is ignored and leaves an existing entry in place. Otherwise the old control under
// that name is destroyed before the new one is listed.
void CPrinters::Add(LPCSTR printer, std::unique_ptr<CDeviceControl> control) {
    if (control == nullptr) return;
    Take(printer).reset();
    // The raw pointer is read before the move on the next line empties control. It stays valid
    // afterwards, because moving a unique_ptr or growing the vector does not move the object
    // itself.
    m_index.SetAt(printer, control.get());
    m_controls.push_back(std::move(control));
}

// Looks the name up in the index, then searches the vector for the owner of that same pointer.
// Afterwards neither container refers to the control, so the caller decides when it dies; dropping
// the result deletes it.
std::unique_ptr<CDeviceControl> CPrinters::Take(LPCSTR printer) {
    CDeviceControl* control = nullptr;
    if (!m_index.Lookup(printer, control)) return nullptr;
    m_index.RemoveKey(printer);
    auto owner = std::find_if(m_controls.begin(), m_controls.end(),
                              [control](const auto& owned) { return owned.get() == control; });
    if (owner == m_controls.end()) return nullptr;
    // Ownership has to leave the vector before the erase, which would otherwise destroy the
    // control.
    std::unique_ptr<CDeviceControl> taken = std::move(*owner);
    m_controls.erase(owner);
    return taken;
}

// Asks the spooler twice, first for the size and then for the data, and keeps the printers that
// have a name and a driver of the family. The list is emptied first, so old names never mix with
// new ones.
DWORD CPrinters::GetPrinterNames(CStringList& names) {
    names.RemoveAll();
    DWORD needed = 0, count = 0;
    // With no buffer this call is expected to fail with ERROR_INSUFFICIENT_BUFFER and to set
    // needed; another error ends the method.
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &count)) {
        DWORD error = GetLastError();
        if (error != ERROR_INSUFFICIENT_BUFFER) {
            Trace("CPrinters::GetPrinterNames() : EnumPrinters() failed. GetLastError() = %d\n",
                  error);
            return error;
        }
    }
    // Nothing to fetch means no local printers, which is a success with an empty list.
    if (needed == 0) return ERROR_SUCCESS;
    std::vector<BYTE> buffer;
    try {
        buffer.assign(needed, 0);
    } catch (const std::bad_alloc&) {
        Trace("CPrinters::GetPrinterNames() : Unable to allocate pBuffer. Required size = %d\n",
              needed);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    if (!EnumPrintersA(PRINTER_ENUM_LOCAL, nullptr, 2, buffer.data(), needed, &needed, &count)) {
        Trace("CPrinters::GetPrinterNames() : EnumPrinters() failed. GetLastError() = %d\n",
              GetLastError());
        return ERROR_SUCCESS;
    }
    // Never trust a count beyond what the answer can hold.
    count = std::min<DWORD>(count, static_cast<DWORD>(buffer.size() / sizeof(PRINTER_INFO_2A)));
    // The name and driver pointers in these records lead into buffer, which is freed on return, so
    // the list receives CString copies.
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2A*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        if (printers[i].pPrinterName && IsFamilyDriver(printers[i].pDriverName))
            names.AddTail(CString(printers[i].pPrinterName));
    }
    return ERROR_SUCCESS;
}

// Reads the Port value under the printer's registry key, again size first and then data. On
// failure port keeps its old content and the registry's error code is returned.
DWORD CPrinters::GetPort(LPCSTR printer, CString& port) {
    CString key;
    key.Format("SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\%s", printer);
    HKEY hKey = nullptr;
    LONG rc = RegOpenKeyExA(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &hKey);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    DWORD size = 0, type = 0;
    rc = RegQueryValueExA(hKey, "Port", nullptr, &type, nullptr, &size);
    std::vector<char> text;
    if (rc == ERROR_SUCCESS) {
        // The additional zero byte ends the text even if the registry holds it without a
        // terminator.
        text.assign(size + 1, '\0');
        rc = RegQueryValueExA(hKey, "Port", nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                              &size);
    }
    RegCloseKey(hKey);
    if (rc != ERROR_SUCCESS) return static_cast<DWORD>(rc);
    // Stops at the first zero byte or at the stored size. A value "LPT1:" stored with its
    // terminator has size 6 and gives a text of 5 characters.
    port = CString(text.data(),
                   static_cast<int>(strnlen(text.data(), std::min<size_t>(size, text.size()))));
    return ERROR_SUCCESS;
}

// If the names cannot be fetched the list is left as it is. Otherwise a first pass removes and a
// second pass relinks or adds.
void CPrinters::Synchronise(CDevices& devices) {
    CStringList names;
    DWORD rc = GetPrinterNames(names);
    if (rc != ERROR_SUCCESS) {
        Trace("CPrinters::Synchronise() : GetPrinterNames() failed. GetLastError() = %d\n", rc);
        return;
    }

    // A request that pumps this thread's messages may be running for any control:
    // none is deleted or relinked under it. The printers that went stay listed until
    // a synchronisation outside the request removes them.
    const BOOL inRequest = CLanDevice::IsInPumpingRequest();
    if (inRequest) Trace("CPrinters::Synchronise() : inside a request, removals deferred\n");

    POSITION pos = m_index.GetStartPosition();
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        m_index.GetNextAssoc(pos, name, control);
        if (names.Find(name) == nullptr && !inRequest) OnRemovePrinter(Take(name));
    }

    // During a request, listed printers are skipped, but a new printer is still added, since that
    // touches no existing control.
    for (pos = names.GetHeadPosition(); pos;) {
        const CString& name = names.GetNext(pos);
        CDeviceControl* control = nullptr;
        if (m_index.Lookup(name, control)) {
            if (inRequest) continue;
            BOOL connected = control->IsConnected();
            CString link;
            BOOL hasLink = devices.GetLink(control->GetPortName(), link);
            // Only a difference between the control's state and the link lookup leads to a call;
            // when both agree, the control is left alone.
            if (connected && !hasLink)
                control->OnDisconnected();
            else if (!connected && hasLink)
                control->OnConnected(link);
            continue;
        }
        std::unique_ptr<CDeviceControl> added = OnAddPrinter(name, devices);
        // The name stays out of the index, so the next synchronisation tries this printer again.
        if (added == nullptr) {
            Trace("CPrinters::Synchronise() : OnAddPrinter() returns NULL\n");
            continue;
        }
        Add(name, std::move(added));
    }
}

// Builds a control without listing it; the caller passes it to Add. The owner window is handed
// over as it stands now, so SetOwner has to come before the first synchronisation. A printer
// without a link gets a null link and is still created, whereas a failed port lookup, lack of
// memory or a CExcept from the constructor gives null.
std::unique_ptr<CDeviceControl> CPrinters::OnAddPrinter(LPCSTR printer, CDevices& devices) {
    Trace("CPrinters::OnAddPrinter() : \"%s\"\n", printer);
    CString port;
    DWORD rc = GetPort(printer, port);
    if (rc != ERROR_SUCCESS) {
        Trace("CPrinters::OnAddPrinter() : GetPort() failed. GetLastError() = %d\n", rc);
        return nullptr;
    }
    Trace("CPrinters::OnAddPrinter() : Port = \"%s\"\n", static_cast<LPCSTR>(port));
    CString link;
    BOOL hasLink = devices.GetLink(port, link);
    try {
        return std::make_unique<CDeviceControl>(m_parts, m_pOwner, printer, port,
                                                hasLink ? static_cast<LPCSTR>(link) : nullptr);
    } catch (const std::bad_alloc&) {
        Trace("CPrinters::OnAddPrinter() : Unable to allocate CDeviceControl object\n");
    } catch (const CDeviceControl::CExcept& e) {
        Trace(
            "CPrinters::OnAddPrinter() : Unable to construct CDeviceControl object. "
            "GetLastError() = %d\n",
            e.GetError());
    }
    return nullptr;
}

void CPrinters::OnRemovePrinter(std::unique_ptr<CDeviceControl> control) {
    if (control == nullptr) return;
    Trace("CPrinters::OnRemovePrinter() : \"%s\"\n", control->GetPrinterName());
    control.reset();
}

// Windows are shown in the map's own order, which need not be the spooler's.
void CPrinters::ShowStatusWindows(LPCSTR printer) {
    POSITION pos = m_map.GetStartPosition();
    bool first = true;
    POINT previous{};
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        m_map.GetNextAssoc(pos, name, control);
        if (printer) {
            if (std::strcmp(control->GetPrinterName(), printer) == 0)
                control->ShowWindow(nullptr, SW_SHOW);
            continue;
        }
        // The first window gets no reference position; each later one gets that of the window
        // shown before it. The position is read after showing, so it reflects where that window
        // really ended up.
        control->ShowWindow(first ? nullptr : &previous, SW_SHOW);
        control->GetWindowPosition(&previous);
        first = false;
    }
}

BOOL CPrinters::OnQuerySuspend() {
    Trace("CPrinters::OnQuerySuspend() : m_map.GetCount() = %d\n",
          static_cast<int>(m_map.GetCount()));
    // The loop does not stop at the first busy control, so the trace shows the state of each one.
    // An empty list counts as idle.
    BOOL idle = TRUE;
    POSITION pos = m_map.GetStartPosition();
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        m_map.GetNextAssoc(pos, name, control);
        BOOL controlIdle = control->IsIdle();
        Trace("CPrinters::OnQuerySuspend() : %s : %s\n", static_cast<LPCSTR>(name),
              controlIdle ? "TRUE" : "FALSE");
        if (!controlIdle) idle = FALSE;
    }
    return idle;
}

namespace {
// Runs f on each listed control. f must not remove other entries from the map, because pos already
// refers to the next one while f runs.
template <class F>
void ForEachControl(const CMap<CString, LPCSTR, CDeviceControl*, CDeviceControl*>& map, F f) {
    POSITION pos = map.GetStartPosition();
    while (pos) {
        CString name;
        CDeviceControl* control = nullptr;
        map.GetNextAssoc(pos, name, control);
        f(control);
    }
}
}  // namespace

void CPrinters::OnQuerySuspendFailed(int reason) {
    ForEachControl(m_map, [reason](CDeviceControl* c) { c->OnQuerySuspendFailed(reason); });
}
void CPrinters::OnSuspend() {
    ForEachControl(m_map, [](CDeviceControl* c) { c->OnSuspend(); });
}
void CPrinters::OnResumeSuspend(int reason) {
    ForEachControl(m_map, [reason](CDeviceControl* c) { c->OnResumeSuspend(reason); });
}
