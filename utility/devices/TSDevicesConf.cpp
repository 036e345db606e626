/*
 * Keeps the list of configured devices usable from several threads and programs, guarding it with
 * a named system mutex. Callers receive new CTSDeviceInfo handles, which hold a share of the list
 * and a device ID instead of a pointer to the entry. A handle looks its device up again on each
 * access, so it survives moved entries and answers with a default once the entry is gone. Adding a
 * LAN device also starts a thread that installs its printer, and the configuration's destructor
 * waits for such threads. Selecting a device additionally writes its connection to the scanner's
 * settings file.
 */
#include "TSDevicesConf.h"

#include <Tracelor.h>

#include <condition_variable>
#include <mutex>

#include "LANHelper.h"
#include "LanPrinterInstaller.h"
#include "Settings.h"
#include "TraceLine.h"
#include "Utility.h"

namespace {

constexpr LPCTSTR kRule = _T("***********************************************\n");

// Creates the named mutex or opens the existing one, so the separate handles all lead to the same
// lock. The caller owns the handle and has to close it. The mutex belongs to a thread, which may
// enter it repeatedly; AddDevice relies on this when it uses a device handle while holding the
// list.
HANDLE OpenListMutex() {
    return CreateMutex(nullptr, FALSE, CUtility::AddPrefixToStr(CTSDevicesConf::kMutexName));
}

// The list's mutex held for one scope.
class Held {
public:
    // Waits without a time limit. With a null handle, both this and the destructor do nothing.
    explicit Held(HANDLE mutex) : m_hMutex(mutex) {
        if (m_hMutex) WaitForSingleObject(m_hMutex, INFINITE);
    }
    ~Held() {
        if (m_hMutex) ReleaseMutex(m_hMutex);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    HANDLE m_hMutex;
};

bool IsLan(const CString& connectionType) { return connectionType.CompareNoCase(_T("LAN")) == 0; }

}  // namespace

// The printer installations under way, so that the configuration outlives them.
struct CTSDevicesConf::Installs {
    // The mutex guards the count, and the condition is signalled after a worker has lowered it.
    // The configuration and its workers share this object, so a worker can still signal when the
    // waiting destructor has already gone on.
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};

namespace {

// What AddDevice hands to the worker. The worker deletes both the job and its device handle; if no
// thread starts, AddDevice does. The last field holds an Installs with its type erased, and
// AddLanPrinter casts it back, so nothing else may be stored there.
struct LanPrinterJob {
    CTSDeviceInfo* device;
    CString portName;
    std::shared_ptr<void> installs;
};

}  // namespace

// ---- CTSDevicesConf

CTSDevicesConf::CTSDevicesConf()
    : m_pList(std::make_shared<DevicesConf>()),
      m_hMutex(OpenListMutex()),
      m_pInstalls(std::make_shared<Installs>()) {}

// Makes a deep copy with new DeviceInfo objects, so later changes to one list do not show in the
// other. The install count starts at zero: the copy does not wait for installations begun by the
// source.
CTSDevicesConf::CTSDevicesConf(const CTSDevicesConf& source)
    : m_pList(std::make_shared<DevicesConf>()),
      m_hMutex(OpenListMutex()),
      m_pInstalls(std::make_shared<Installs>()) {
    // This object's own handle protects the source's list as well, because both handles name the
    // same mutex.
    Held held(m_hMutex);
    const DevicesConf& from = *source.m_pList;
    for (int i = 0; i < from.GetCount(); ++i) {
        const DeviceInfo* device = from.GetDevice(i);
        if (!device) continue;
        auto copy = std::make_unique<DeviceInfo>();
        *copy = *device;
        m_pList->Add(copy.release());
    }
    m_pList->SetCurDevID(from.GetCurDevID());
    m_pList->SetWarningAlreadyDisplayed(from.GetWarningAlreadyDisplayed());
    m_pList->SetMaxDevicesAmount(from.GetMaxDevicesAmount());
    m_pList->SetPdfEnabled(from.GetPdfEnabled());
    m_pList->SetMailEnabled(from.GetMailEnabled());
}

// Blocks until the last printer installation has ended. The destroying thread must not hold the
// list's mutex: a worker needs it to read its device, and the two would wait for each other
// forever.
CTSDevicesConf::~CTSDevicesConf() {
    {
        std::unique_lock<std::mutex> lock(m_pInstalls->lock);
        m_pInstalls->ended.wait(lock, [this] { return m_pInstalls->running == 0; });
    }
    if (m_hMutex) CloseHandle(m_hMutex);
}

bool CTSDevicesConf::Load() {
    Held held(m_hMutex);
    return m_pList->Load();
}

void CTSDevicesConf::Save() {
    Held held(m_hMutex);
    m_pList->Save();
}

int CTSDevicesConf::GetCount() {
    Held held(m_hMutex);
    return m_pList->GetCount();
}

// Returns a new object that the caller must delete, or null for a null device. Call it with the
// mutex held, since it reads the entry. The result shares ownership of the list and can outlive
// this configuration.
CTSDeviceInfo* CTSDevicesConf::Handle(const DeviceInfo* device) const {
    return device ? new CTSDeviceInfo(m_pList, device->GetID()) : nullptr;
}

CTSDeviceInfo* CTSDevicesConf::AddDevice() {
    Held held(m_hMutex);
    return Handle(m_pList->AddDevice());
}

// Adds the given entry and, for a LAN device, has a background thread install its printer. The
// mutex is held until the return, so the worker cannot read its device before the entry is
// complete with its port name.
CTSDeviceInfo* CTSDevicesConf::AddDevice(DeviceInfo* device) {
    if (!device) return nullptr;
    Held held(m_hMutex);
    if (m_pList->AddWithUniqueId(device) < 0) return nullptr;
    // Made only after the entry is in the list, so that the handle takes the ID the entry has
    // there.
    CTSDeviceInfo* handle = Handle(device);
    if (IsLan(device->GetConnectionType())) {
        CString portName;
        {
            CLanPrinterInstaller installer;
            portName = CLanPrinterInstaller::NewPortName();
        }
        // The port name is stored in the entry because RemovePrinterOf later finds the printer by
        // it.
        handle->SetPrinterPortName(portName);
        // The worker gets its own copy of the handle, as the caller may delete the returned one at
        // any moment.
        auto* job = new LanPrinterJob{new CTSDeviceInfo(*handle), portName, m_pInstalls};
        {
            std::lock_guard<std::mutex> lock(m_pInstalls->lock);
            // Counted before the thread starts. If the worker did the counting, the destructor
            // could still see zero while a thread was on its way.
            ++m_pInstalls->running;
        }
        // When no thread can be started, the job is dropped and the count taken back. The device
        // stays in the list and its handle is still returned.
        if (!AfxBeginThread(&CTSDevicesConf::AddLanPrinter, job, THREAD_PRIORITY_LOWEST)) {
            delete job->device;
            delete job;
            std::lock_guard<std::mutex> lock(m_pInstalls->lock);
            --m_pInstalls->running;
        }
    }
    return handle;
}

// Runs on the worker thread and takes over the job. It holds the list's mutex only briefly inside
// each getter and not while it resolves the host name, so other users of the list are not kept
// waiting for the network.
UINT CTSDevicesConf::AddLanPrinter(LPVOID param) {
    auto* job = static_cast<LanPrinterJob*>(param);
    if (!job) return 0;
    TraceLine(_T("%sCTSDevicesConf::AddLanPrinter : entering\n%s"), kRule, kRule);
    // If the device has been deleted in the meantime, these getters return empty strings.
    const CString network = job->device->GetNetbiosOrIP();
    const CString netbios2 = job->device->GetNetbiosName2();
    const CString address = CLANHelper::ResolveHostName(network);
    {
        // The inner scope destroys the installer before the installation is reported as ended.
        CLanPrinterInstaller installer;
        installer.SetPortName(job->portName);
        installer.Install(address, network, netbios2);
    }
    delete job->device;
    // The shared state is taken out of the job before the job is deleted, since the count still
    // has to be lowered through it.
    auto installs = std::static_pointer_cast<Installs>(job->installs);
    delete job;
    TraceLine(_T("%sCTSDevicesConf::AddLanPrinter : DONE\n%s"), kRule, kRule);
    {
        std::lock_guard<std::mutex> lock(installs->lock);
        // Comes after the device handle and the job are gone: once the count reaches zero, the
        // configuration may be destroyed.
        --installs->running;
    }
    installs->ended.notify_all();
    return 0;
}

// Finds the printer by the port name kept in the device's entry. An empty name, also the answer
// for an entry that is gone, means there is nothing to remove. A failed removal is only traced, so
// DeleteAt still deletes the device.
void CTSDevicesConf::RemovePrinterOf(CTSDeviceInfo& device) {
    TraceLine(_T("%sCTSDevicesConf::RemoveLanPrinter : Begining\n%s"), kRule, kRule);
    const CString port = device.GetPrinterPortName();
    if (!port.IsEmpty()) {
        CLanPrinterInstaller installer;
        if (installer.RemovePrinter(port, false, true))
            TraceLine(_T("The Printer using the Port %s is deleted"), port.GetString());
        else
            TraceLine(
                _T("An error occured when attempting to remove the Printer using the Port %s"),
                port.GetString());
    }
    TraceLine(_T("%sCTSDevicesConf::RemoveLanPrinter : DONE\n%s"), kRule, kRule);
}

// Has the form of a thread function and no object to work with, so it opens its own handle to the
// mutex. It holds the mutex during the whole removal. The device passed in is not freed here and
// must stay alive until the return.
UINT CTSDevicesConf::RemoveLanPrinter(LPVOID param) {
    HANDLE mutex = OpenListMutex();
    {
        Held held(mutex);
        auto* device = static_cast<CTSDeviceInfo*>(param);
        if (device) {
            RemovePrinterOf(*device);
        } else {
            TraceLine(_T("%sCTSDevicesConf::RemoveLanPrinter : Begining\n%s"), kRule, kRule);
            TraceLine(_T("%sCTSDevicesConf::RemoveLanPrinter : DONE\n%s"), kRule, kRule);
        }
    }
    if (mutex) CloseHandle(mutex);
    return 0;
}

// The ID has to match exactly, including case. The caller owns the result, which is null for an
// unknown ID.
CTSDeviceInfo* CTSDevicesConf::GetDevice(LPCTSTR id) {
    if (!id) return nullptr;
    Held held(m_hMutex);
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        const DeviceInfo* device = m_pList->GetDevice(i);
        if (device && device->GetID() == id) return Handle(device);
    }
    return nullptr;
}

CTSDeviceInfo* CTSDevicesConf::GetDevice(int index) {
    Held held(m_hMutex);
    return Handle(m_pList->GetDevice(index));
}

CTSDeviceInfo* CTSDevicesConf::FindDevice(LPCTSTR text) {
    Held held(m_hMutex);
    return Handle(m_pList->FindDevice(text, false));
}

CTSDeviceInfo* CTSDevicesConf::FindDeviceBySerial(LPCTSTR text) {
    Held held(m_hMutex);
    return Handle(m_pList->FindDevice(text, true));
}

// The link is compared with the NetbiosOrIP field, the same one that gives the host name of a LAN
// device. Case matters.
CTSDeviceInfo* CTSDevicesConf::FindDeviceByUsbSymbolicLink(LPCTSTR text) {
    if (!text) return nullptr;
    Held held(m_hMutex);
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        const DeviceInfo* device = m_pList->GetDevice(i);
        if (device && device->GetNetbiosOrIP() == text) return Handle(device);
    }
    return nullptr;
}

// Turns the index into an ID first and removes the printer without holding the mutex throughout.
// If the device was at index 2 and another thread deletes entry 0 meanwhile, the final search
// finds it at 1 and deletes that entry.
void CTSDevicesConf::DeleteAt(int index) {
    std::unique_ptr<CTSDeviceInfo> device(GetDevice(index));
    if (!device) return;
    const CString id = device->GetID();
    // Has to precede the deletion, because the port name is read from the entry through the
    // handle.
    RemovePrinterOf(*device);
    // Another program may have changed the list meanwhile: the device looked at
    // goes, wherever it now is.
    Held held(m_hMutex);
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        const DeviceInfo* entry = m_pList->GetDevice(i);
        if (entry && entry->GetID() == id) {
            m_pList->DeleteAt(i, 1);
            return;
        }
    }
}

CString CTSDevicesConf::GetCurDevID() {
    Held held(m_hMutex);
    return m_pList->GetCurDevID();
}

// Searches the product.id files below twain_32 for one that contains this product's ID and derives
// the settings path from its folder. The first match decides; without one the default path is
// used.
CString CTSDevicesConf::ScannerSettingsPath() {
    const CString windows = CUtility::GetWindowsDirectoryW();
    const CString fallback = windows + _T("\\twain_32\\MarlixTwain\\") + CSettings::kFileName;
    const CString product = CUtility::GetProductID();
    // The returned array belongs to this method. Null means that no file was found.
    std::unique_ptr<CStringArray> files(
        CUtility::FindFile(windows + _T("\\twain_32"), _T("product.id")));
    if (!files) return fallback;
    for (INT_PTR i = 0; i < files->GetSize(); ++i) {
        CString text = CUtility::LoadStringFromFile(files->GetAt(i));
        // Line ends are taken out so that the ID is searched for in one unbroken text.
        text.Remove(_T('\r'));
        text.Remove(_T('\n'));
        if (text.Find(product) < 0) continue;
        const CString folder = CUtility::FilePath(files->GetAt(i));
        const int cfg = folder.Find(_T("\\cfg"));
        // A folder outside the data source's "cfg" tree gives no place of its own:
        // the settings stay where the data source looks by default.
        if (cfg < 0) return fallback;
        return folder.Left(cfg + 1) + CSettings::kFileName;
    }
    return fallback;
}

// Selects the device in the list, then passes its connection on to the scanner's settings file.
// The result speaks for the list alone, not for the writing of the file. If the ID is not in the
// list, the file is left untouched.
bool CTSDevicesConf::SetCurDevID(LPCTSTR id) {
    if (!id) {
        ErrorPrintfW("Basewerk", u"TSDevicesConf::SetCurDevID() : ERROR (%s)",
                     u"parameter point is null");
        return false;
    }
    bool result = false;
    {
        // The scope releases the mutex before the semaphore is waited for, so this method does not
        // hold both locks at once and cannot block other list users while it waits for the file.
        Held held(m_hMutex);
        result = m_pList->SetCurDevID(id);
    }
    std::unique_ptr<CTSDeviceInfo> device(GetDevice(id));
    if (!device) return result;
    const CString path = ScannerSettingsPath();
    const CString linkType = device->GetConnectionType();
    const CString network = device->GetNetbiosOrIP();

    CSettings settings;
    // The semaphore is opened, not created; where none exists, the file is handled without
    // waiting. It covers loading, changing and saving together, so that changes by others who use
    // it are not lost in between.
    HANDLE semaphore = OpenSemaphore(SYNCHRONIZE | SEMAPHORE_MODIFY_STATE, FALSE,
                                     CUtility::AddPrefixToStr(CSettings::kSemaphoreName));
    if (semaphore) WaitForSingleObject(semaphore, INFINITE);
    // Loaded first so that the other settings survive when the file is written back.
    settings.LoadFromXMLFile(path);
    // Any connection other than LAN, USB included, is stored as LINK_SERIAL.
    settings.SetLinkType(IsLan(linkType) ? LINK_LAN : LINK_SERIAL);
    settings.SetDevice(network);
    const CString folder = CUtility::FilePath(path);
    if (!folder.IsEmpty() && !CUtility::DirectoryExists(folder)) CUtility::CreateDir(folder);
    settings.SaveToXMLFile(path);
    if (semaphore) {
        ReleaseSemaphore(semaphore, 1, nullptr);
        CloseHandle(semaphore);
    }
    return result;
}

bool CTSDevicesConf::GetWarningNoDeviceSelectedAlreadyDisplayed() {
    Held held(m_hMutex);
    return m_pList->GetWarningAlreadyDisplayed();
}

void CTSDevicesConf::SetWarningNoDeviceSelectedAlreadyDisplayed(bool shown) {
    Held held(m_hMutex);
    m_pList->SetWarningAlreadyDisplayed(shown);
}

int CTSDevicesConf::GetMaxAllowedDevicesAmount() {
    Held held(m_hMutex);
    return m_pList->GetMaxDevicesAmount();
}

bool CTSDevicesConf::IsGlobalPdfEnabled() {
    Held held(m_hMutex);
    return m_pList->GetPdfEnabled();
}

bool CTSDevicesConf::IsGlobalMailEnabled() {
    Held held(m_hMutex);
    return m_pList->GetMailEnabled();
}

// ---- CTSDeviceInfo

CTSDeviceInfo::CTSDeviceInfo() = default;

CTSDeviceInfo::CTSDeviceInfo(std::shared_ptr<DevicesConf> list, LPCTSTR id)
    : m_ID(id ? id : _T("")), m_pList(std::move(list)), m_hMutex(OpenListMutex()) {}

// A copy opens its own mutex handle, because each object closes its handle in the destructor.
CTSDeviceInfo::CTSDeviceInfo(const CTSDeviceInfo& source)
    : m_ID(source.m_ID), m_pList(source.m_pList), m_hMutex(OpenListMutex()) {}

// An existing mutex handle is kept, since all of them lead to the same mutex. One is opened only
// when this object has none.
CTSDeviceInfo& CTSDeviceInfo::operator=(const CTSDeviceInfo& source) {
    if (this == &source) return *this;
    m_ID = source.m_ID;
    m_pList = source.m_pList;
    if (!m_hMutex) m_hMutex = OpenListMutex();
    return *this;
}

CTSDeviceInfo::~CTSDeviceInfo() {
    if (m_hMutex) CloseHandle(m_hMutex);
}

// Lets a caller keep the list unchanged over several calls, which may enter the mutex again on the
// same thread. Each Lock needs one UnLock from that same thread.
void CTSDeviceInfo::Lock() {
    if (m_hMutex) WaitForSingleObject(m_hMutex, INFINITE);
}

void CTSDeviceInfo::UnLock() {
    if (m_hMutex) ReleaseMutex(m_hMutex);
}

// Finds the entry by ID and runs act on it while the mutex is held. Without a list or a matching
// entry, act is not run and the fallback is returned. The result type is taken from the fallback.
// act must not keep the reference, as the entry may be deleted once the mutex is free.
template <class Result, class Act>
Result CTSDeviceInfo::With(Result fallback, Act act) {
    if (!m_pList) return fallback;
    Held held(m_hMutex);
    for (int i = 0; i < m_pList->GetCount(); ++i) {
        DeviceInfo* device = m_pList->GetDevice(i);
        if (device && device->GetID() == m_ID) return act(*device);
    }
    return fallback;
}

// The form for actions without a result: it passes a dummy 0 to reuse the search above. If the
// device is gone, the action is skipped without a sign to the caller.
template <class Act>
void CTSDeviceInfo::With(Act act) {
    With(0, [&act](DeviceInfo& device) {
        act(device);
        return 0;
    });
}

// True only for the moment of the call; another thread can delete the entry right afterwards.
bool CTSDeviceInfo::IsValid() {
    return With(false, [](DeviceInfo&) { return true; });
}

// Generates the getter and setter of one text field, so that Name gives GetName and SetName. The
// getter returns an empty string for a missing device, and the setter stores a null text as an
// empty one.
#define TS_TEXT_ACCESS(Name)                                                 \
    CString CTSDeviceInfo::Get##Name() {                                     \
        return With(CString(), [](DeviceInfo& d) { return d.Get##Name(); }); \
    }                                                                        \
    void CTSDeviceInfo::Set##Name(LPCTSTR text) {                            \
        const CString value(text ? text : _T(""));                           \
        With([&value](DeviceInfo& d) { d.Set##Name(value); });               \
    }

TS_TEXT_ACCESS(ID)
TS_TEXT_ACCESS(Name)
TS_TEXT_ACCESS(SerialNumber)
TS_TEXT_ACCESS(NetbiosOrIP)
TS_TEXT_ACCESS(NetbiosName2)
TS_TEXT_ACCESS(MacAddress)
TS_TEXT_ACCESS(RegisteredPCNetBIOSName)
TS_TEXT_ACCESS(RegisteredPCName)
TS_TEXT_ACCESS(State)
TS_TEXT_ACCESS(ConnectionType)
#undef TS_TEXT_ACCESS

CString CTSDeviceInfo::GetIdentifier() {
    // A USB device is identified by its serial number, any other by its NetbiosOrIP field. Case is
    // ignored, so "usb" counts as well.
    return With(CString(), [](DeviceInfo& d) {
        return d.GetConnectionType().CompareNoCase(_T("USB")) == 0 ? d.GetSerialNumber()
                                                                   : d.GetNetbiosOrIP();
    });
}

WORD CTSDeviceInfo::GetDeviceType() {
    // The cast makes With return a WORD instead of an int. 10000 is the answer when the device is
    // not in the list.
    return With(WORD(10000), [](DeviceInfo& d) { return d.GetDeviceType(); });
}

void CTSDeviceInfo::SetDeviceType(WORD type) {
    With([type](DeviceInfo& d) { d.SetDeviceType(type); });
}

// Here and in the numeric getters below, -1 is the answer when the device is not in the list.
int CTSDeviceInfo::GetMode() {
    return With(-1, [](DeviceInfo& d) { return d.GetScanToConf()->GetMode(); });
}
int CTSDeviceInfo::GetXResolution() {
    return With(-1, [](DeviceInfo& d) { return d.GetScanToConf()->GetXResolution(); });
}
int CTSDeviceInfo::GetYResolution() {
    return With(-1, [](DeviceInfo& d) { return d.GetScanToConf()->GetYResolution(); });
}
int CTSDeviceInfo::GetDelayBeforeAction() {
    return With(-1, [](DeviceInfo& d) { return d.GetScanToConf()->GetDelayBeforeAction(); });
}
ScanToConf::Action CTSDeviceInfo::GetDefaultAction() {
    return With(ScanToConf::UNDEF,
                [](DeviceInfo& d) { return d.GetScanToConf()->GetDefaultAction(); });
}
bool CTSDeviceInfo::IsDuplexEnabled() {
    return With(false, [](DeviceInfo& d) { return d.GetScanToConf()->IsDuplexEnabled(); });
}
void CTSDeviceInfo::SetMode(int mode) {
    With([mode](DeviceInfo& d) { d.GetScanToConf()->SetMode(mode); });
}
void CTSDeviceInfo::SetXResolution(int resolution) {
    With([resolution](DeviceInfo& d) { d.GetScanToConf()->SetXResolution(resolution); });
}
void CTSDeviceInfo::SetYResolution(int resolution) {
    With([resolution](DeviceInfo& d) { d.GetScanToConf()->SetYResolution(resolution); });
}
void CTSDeviceInfo::SetDefaultAction(ScanToConf::Action action) {
    With([action](DeviceInfo& d) { d.GetScanToConf()->SetDefaultAction(action); });
}
void CTSDeviceInfo::SetDelayBeforeAction(int delay) {
    With([delay](DeviceInfo& d) { d.GetScanToConf()->SetDelayBeforeAction(delay); });
}
void CTSDeviceInfo::SetDuplexEnabled(bool enabled) {
    With([enabled](DeviceInfo& d) { d.GetScanToConf()->SetDuplexEnabled(enabled); });
}

// The Add methods extend the device's ScanCapabilities, which are kept apart from the ScanToConf
// values set above.
void CTSDeviceInfo::AddMode(UINT mode) {
    With([mode](DeviceInfo& d) { d.GetScanCapabilities()->AddMode(static_cast<int>(mode)); });
}
void CTSDeviceInfo::AddXResolution(UINT resolution) {
    With([resolution](DeviceInfo& d) {
        d.GetScanCapabilities()->AddXResolution(static_cast<int>(resolution));
    });
}
void CTSDeviceInfo::AddYResolution(UINT resolution) {
    With([resolution](DeviceInfo& d) {
        d.GetScanCapabilities()->AddYResolution(static_cast<int>(resolution));
    });
}
// Adds the whole array under one lock, so other users of the list do not see it half done. The two
// methods for resolutions work the same way.
void CTSDeviceInfo::AddModes(const CUIntArray& modes) {
    With([&modes](DeviceInfo& d) {
        for (INT_PTR i = 0; i < modes.GetSize(); ++i)
            d.GetScanCapabilities()->AddMode(static_cast<int>(modes[i]));
    });
}
void CTSDeviceInfo::AddXResolutions(const CUIntArray& resolutions) {
    With([&resolutions](DeviceInfo& d) {
        for (INT_PTR i = 0; i < resolutions.GetSize(); ++i)
            d.GetScanCapabilities()->AddXResolution(static_cast<int>(resolutions[i]));
    });
}
void CTSDeviceInfo::AddYResolutions(const CUIntArray& resolutions) {
    With([&resolutions](DeviceInfo& d) {
        for (INT_PTR i = 0; i < resolutions.GetSize(); ++i)
            d.GetScanCapabilities()->AddYResolution(static_cast<int>(resolutions[i]));
    });
}
void CTSDeviceInfo::SetCanDoDuplex(bool canDo) {
    With([canDo](DeviceInfo& d) { d.GetScanCapabilities()->SetCanDoDuplex(canDo); });
}
bool CTSDeviceInfo::CanDoDuplex() {
    return With(false, [](DeviceInfo& d) { return d.GetScanCapabilities()->CanDoDuplex(); });
}

namespace {

// Adds at the end and clears nothing: a target holding 1 and a source holding 2 and 3 give 1, 2,
// 3. A caller who wants only the device's values has to pass an empty array.
void Append(const ScanCapabilities::IntArray& from, CUIntArray& to) {
    for (INT_PTR i = 0; i < from.GetSize(); ++i) to.Add(static_cast<UINT>(from[i]));
}

}  // namespace

void CTSDeviceInfo::GetModes(CUIntArray& modes) {
    With([&modes](DeviceInfo& d) { Append(d.GetScanCapabilities()->GetModes(), modes); });
}
void CTSDeviceInfo::GetXResolutions(CUIntArray& resolutions) {
    With([&resolutions](DeviceInfo& d) {
        Append(d.GetScanCapabilities()->GetXResolutions(), resolutions);
    });
}
void CTSDeviceInfo::GetYResolutions(CUIntArray& resolutions) {
    With([&resolutions](DeviceInfo& d) {
        Append(d.GetScanCapabilities()->GetYResolutions(), resolutions);
    });
}

// Copies the entry into the caller's object under the lock. When the device is not found, it
// returns false and leaves that object as it was.
bool CTSDeviceInfo::GetDeviceInfo(DeviceInfo& device) {
    return With(false, [&device](DeviceInfo& d) {
        device = d;
        return true;
    });
}

CString CTSDeviceInfo::GetScanOutPutFormat() {
    return With(CString(), [](DeviceInfo& d) { return d.GetScanOutputFormat(); });
}

// A null or empty text is ignored, so the stored format cannot be cleared this way, unlike the
// fields of TS_TEXT_ACCESS.
void CTSDeviceInfo::SetScanOutPutFormat(LPCTSTR text) {
    if (!text || !*text) return;
    const CString value(text);
    With([&value](DeviceInfo& d) { d.SetScanOutputFormat(value); });
}

CString CTSDeviceInfo::GetPrinterPortName() {
    return With(CString(), [](DeviceInfo& d) { return d.GetPrinterPortName(); });
}

// Ignoring an empty text keeps the stored port name, without which RemovePrinterOf could no longer
// find the printer.
void CTSDeviceInfo::SetPrinterPortName(LPCTSTR text) {
    if (!text || !*text) return;
    const CString value(text);
    With([&value](DeviceInfo& d) { d.SetPrinterPortName(value); });
}
