/*
 * Steers a device through two pairs of channel and control, one for normal mode and one for update
 * mode; m_bNormalMode chooses the pair that serves a call. Connecting builds new channels, tries
 * to open the normal-mode one first and binds the controls to them. Identification, upload and
 * reboot then go through the current control. The get-ready thread works on the same state and
 * switches to update mode by opening that channel. The connecting, opening and binding helpers
 * take no lock themselves, so their callers must hold the mutex.
 */
#include "DeviceProxy.h"

#include <Tracelor.h>

#include "Channel.h"
#include "ChannelEmu.h"
#include "ChannelFU.h"
#include "ChannelNO.h"
#include "ChannelUsbNo.h"
#include "DeviceControlFU.h"
#include "DeviceControlNO.h"
#include "DeviceEmulator.h"
#include "TraceModule.h"
#include "Utility.h"

namespace {

// Counts the proxies of the process, for their mutexes' names.
std::atomic<int> g_proxyCount{0};
// The tick count of the last device change any proxy of the process accepted
// (0: none yet).
std::atomic<DWORD> g_lastDeviceChange{0};

constexpr DWORD kDeviceChangeQuietMs = 500;
constexpr DWORD kGetReadyRetryMs = 500;
constexpr DWORD kGetReadyStopMs = 10000;

// The proxy's mutex, held for one scope.
class COwnership {
public:
    // The two methods come in as member pointers because they are protected: the macro names them
    // inside a member of the proxy, where access is allowed, while this class could not call them
    // by name.
    COwnership(CDeviceProxy* proxy, const char* who, void (CDeviceProxy::*take)(const char*),
               void (CDeviceProxy::*release)(const char*))
        : m_proxy(proxy), m_who(who), m_release(release) {
        (m_proxy->*take)(m_who);
    }
    ~COwnership() { (m_proxy->*m_release)(m_who); }
    COwnership(const COwnership&) = delete;
    COwnership& operator=(const COwnership&) = delete;

private:
    CDeviceProxy* m_proxy;
    const char* m_who;
    void (CDeviceProxy::*m_release)(const char*);
};

}  // namespace

// Holds the proxy's mutex for the rest of the scope, naming the operation.
#define DEVICE_OWNERSHIP(who)                                            \
    COwnership ownership_(this, who, &CDeviceProxy::TakeDeviceOwnership, \
                          &CDeviceProxy::ReleaseDeviceOwnership)

CDeviceProxy::CDeviceProxy() {
    CString name;
    // The counter keeps the names of one process apart, and the tick count makes a clash with
    // another process unlikely.
    name.Format(_T("DeviceProxyMutex-%i-%i"), g_proxyCount.fetch_add(1),
                static_cast<int>(::GetTickCount()));
    m_hMutex.Reset(::CreateMutex(nullptr, FALSE, CUtility::AddPrefixToStr(name)));
    if (m_hMutex.IsValid())
        TracePrintfA(kDeviceUpdateModule,
                     "DeviceProxy mutex creation succeded. Name: \"mutexName\"");
    else
        ErrorPrintfA(kDeviceUpdateModule,
                     "NOT GOOD... DeviceProxy mutex creation failled. GetLastError()==%i",
                     static_cast<int>(::GetLastError()));
    InitDeviceInfo();
}

CDeviceProxy::~CDeviceProxy() {
    // The get-ready thread must end first, as it uses the controls and channels freed below.
    CancelGetReadyForUpdate();
    DisconnectFromDevice();
    // The controls first: an upload control waits for its thread, which uses its
    // channel.
    m_pFUControl.reset();
    m_pNOControl.reset();
    m_pFUChannel.reset();
    m_pNOChannel.reset();
}

void CDeviceProxy::TakeDeviceOwnership(const char* who) {
    // A Windows mutex can be taken again by the thread that owns it, but needs one release for
    // each take.
    if (m_hMutex.IsValid()) ::WaitForSingleObject(m_hMutex.Get(), INFINITE);
    TracePrintfA(kDeviceUpdateModule, "---->>> %s took ownership of the device", who);
}

void CDeviceProxy::ReleaseDeviceOwnership(const char* who) {
    TracePrintfA(kDeviceUpdateModule, "----<<< %s releases ownership of the device", who);
    if (m_hMutex.IsValid()) ::ReleaseMutex(m_hMutex.Get());
}

void CDeviceProxy::SetUseEmulator(bool use) {
    DEVICE_OWNERSHIP("CDeviceProxy::SetUseEmulator");
    m_bUseEmulator = use;
}

void CDeviceProxy::SetNOChannelType(CHANNEL_TYPE type) { m_noChannelType = type; }

DeviceError CDeviceProxy::ConnectToDevice() {
    DEVICE_OWNERSHIP("CDeviceProxy::ConnectToDevice");
    return DoConnectToDevice();
}

void CDeviceProxy::DisconnectFromDevice() {
    DEVICE_OWNERSHIP("CDeviceProxy::DisconnectFromDevice");
    DoDisconnectFromDevice();
}

DeviceError CDeviceProxy::DoConnectToDevice() {
    const DeviceError result = m_bUseEmulator ? SetUpDeviceEmulator(true) : OpenDrivers();
    // The controls are made once and kept across reconnections, even when connecting failed. The
    // channels are replaced each time, so binding has to follow on every path.
    if (!m_pFUControl) m_pFUControl = std::make_unique<CDeviceControlFU>();
    if (!m_pNOControl) m_pNOControl = std::make_unique<CDeviceControlNO>();
    BindControls();
    return result;
}

void CDeviceProxy::DoDisconnectFromDevice() {
    // Closing keeps the channel objects, so the controls' pointers to them stay valid until
    // DeleteChannels.
    if (m_pNOChannel) m_pNOChannel->Close();
    if (m_pFUChannel) m_pFUChannel->Close();
}

void CDeviceProxy::BindControls() {
    if (m_pFUControl) m_pFUControl->SetChannel(m_pFUChannel.get());
    if (m_pNOControl) m_pNOControl->SetChannel(m_pNOChannel.get());
}

void CDeviceProxy::DeleteChannels() {
    // The controls must not keep a channel that is about to go.
    if (m_pFUControl) m_pFUControl->SetChannel(nullptr);
    if (m_pNOControl) m_pNOControl->SetChannel(nullptr);
    m_pNOChannel.reset();
    m_pFUChannel.reset();
}

DeviceError CDeviceProxy::OpenDrivers() {
    // The old channels go before the type is looked at, so with CT_NONE both stay null and the
    // controls are then bound to null.
    DeleteChannels();
    switch (m_noChannelType.load()) {
        case CT_COM:
            m_pNOChannel = std::make_unique<CChannelNO>();
            break;
        case CT_USB:
            m_pNOChannel = std::make_unique<CChannelUsbNo>();
            break;
        default:
            return DE_NO_DEVICE;
    }
    m_pFUChannel = std::make_unique<CChannelFU>();
    // When normal mode fails, its error is dropped and the update channel's result is returned:
    // DE_SEVERAL_DEVICES from the first and DE_NO_DEVICE from the second gives DE_NO_DEVICE.
    if (openNOChanel() != DE_OK) return openFUChanel();
    return DE_OK;
}

DeviceError CDeviceProxy::SetUpDeviceEmulator(bool) {
    auto normal = std::make_unique<CDeviceEmulator>("NOMode");
    auto update = std::make_unique<CDeviceEmulator>("FUMode");
    DeleteChannels();
    m_pNOChannel = std::make_unique<CChannelEmu>(normal.release());
    m_pFUChannel = std::make_unique<CChannelEmu>(update.release());
    // Only the normal-mode channel is opened here; the update-mode one is opened later by
    // openFUChanel, as with a real device.
    return openNOChanel();
}

DeviceError CDeviceProxy::openNOChanel() {
    if (!m_pNOChannel) return DE_NO_DEVICE;
    // There are three cases: a closed channel is opened, an open one in update mode only has the
    // mode flag changed, and an open one in normal mode needs nothing.
    if (!m_pNOChannel->IsOpen()) {
        const DeviceError error = m_pNOChannel->Open();
        if (error != DE_OK) return error;
        // The other channel is closed only after this one has opened, so a failed attempt leaves
        // both the mode and the other channel as they were. openFUChanel mirrors this order.
        if (m_pFUChannel) m_pFUChannel->Close();
    } else if (m_bNormalMode) {
        return DE_OK;
    }
    TracePrintfA(kDeviceUpdateModule, "CDeviceProxy switch to NO mode");
    m_bNormalMode = true;
    return DE_OK;
}

DeviceError CDeviceProxy::openFUChanel() {
    if (!m_pFUChannel) return DE_NO_DEVICE;
    if (!m_pFUChannel->IsOpen()) {
        const DeviceError error = m_pFUChannel->Open();
        if (error != DE_OK) return error;
        if (m_pNOChannel) m_pNOChannel->Close();
    } else if (!m_bNormalMode) {
        return DE_OK;
    }
    TracePrintfA(kDeviceUpdateModule, "CDeviceProxy switch to FU mode");
    m_bNormalMode = false;
    return DE_OK;
}

CDeviceControl* CDeviceProxy::GetCurDevControl() {
    // Null until the first connection attempt has created the controls.
    return m_bNormalMode ? m_pNOControl.get() : m_pFUControl.get();
}

void CDeviceProxy::InitDeviceInfo() {
    m_strDeviceType.Empty();
    m_strFirmware.Empty();
    m_strBootloader.Empty();
    m_ulDeviceType = 0;
    m_ulBootloader = 0;
    m_ulFirmware = 0;
    m_opCode = 0;
}

DeviceError CDeviceProxy::CallWhoAreYou() {
    DEVICE_OWNERSHIP("CDeviceProxy::CallWhoAreYou");
    // The controls are missing only before the first connection attempt. After that, a failed
    // connection is noticed by the question below failing.
    if (!GetCurDevControl()) {
        const DeviceError error = DoConnectToDevice();
        if (error != DE_OK) return error;
    }
    auto ask = [this] {
        CDeviceControl* control = GetCurDevControl();
        return control &&
               control->WhoAreYou(m_strDeviceType, m_strFirmware, m_strBootloader, m_ulDeviceType,
                                  m_ulBootloader, m_ulFirmware, m_opCode);
    };
    if (ask()) return DE_OK;
    // Reconnecting replaces both channels and tries normal mode first again, so a device that has
    // changed its mode since the last call can still be found by the second question.
    DoDisconnectFromDevice();
    const DeviceError error = DoConnectToDevice();
    if (error != DE_OK) {
        InitDeviceInfo();
        return error;
    }
    if (ask()) return DE_OK;
    // Clears the values so that the getters don't go on giving an earlier identification.
    InitDeviceInfo();
    return DE_NOT_REACHABLE;
}

const CString& CDeviceProxy::GetDeviceType() { return m_strDeviceType; }
const CString& CDeviceProxy::GetFirmwareVersion() { return m_strFirmware; }
const CString& CDeviceProxy::GetBootloaderVersion() { return m_strBootloader; }
DWORD CDeviceProxy::GetULDeviceType() { return m_ulDeviceType; }
DWORD CDeviceProxy::GetULBootloaderVersion() { return m_ulBootloader; }
DWORD CDeviceProxy::GetULMainFWVersion() { return m_ulFirmware; }
WORD CDeviceProxy::GetOpCode() { return m_opCode; }

bool CDeviceProxy::CallGetReadyForUpdate(FWGRFUObserver* observer) {
    DEVICE_OWNERSHIP("CDeviceProxy::CallGetReadyForUpdate");
    if (m_hGetReadyThread.IsValid()) {
        // A timeout of 0 only tests whether the thread still runs. The handle of a finished one is
        // closed here, so a new request can follow without a cancel.
        if (::WaitForSingleObject(m_hGetReadyThread.Get(), 0) == WAIT_TIMEOUT) return false;
        m_hGetReadyThread.Close();
    }
    // The flag may still be set from an earlier cancel, which would end the new thread's loop
    // after one failed attempt.
    m_bCancel = false;
    m_pGetReadyObserver = observer;
    // This call still holds the mutex, so the new thread waits at its first take until the handle
    // has been stored and the call has returned.
    m_hGetReadyThread.Reset(::CreateThread(nullptr, 0, GRFU_ThreadProc, this, 0, nullptr));
    return m_hGetReadyThread.IsValid();
}

DWORD WINAPI CDeviceProxy::GRFU_ThreadProc(LPVOID param) {
    auto* self = static_cast<CDeviceProxy*>(param);
    constexpr char kWho[] = "CDeviceProxy::GRFU_ThreadProc";
    {
        self->TakeDeviceOwnership(kWho);
        CDeviceControl* control = self->GetCurDevControl();
        // The request goes through whichever control is current. A missing control counts as a
        // refusal.
        const bool ready = control && control->GetReadyForUpdate();
        if (!ready && self->m_pGetReadyObserver)
            self->m_pGetReadyObserver->Notify_GetReadyForUpdate_NOK();
        self->ReleaseDeviceOwnership(kWho);
        if (!ready) return 0;
    }
    // The mutex is held for each attempt only, so other calls, including a cancel, get their turn
    // during the pause. The flag is tested after an attempt, so at least one is made.
    do {
        self->TakeDeviceOwnership(kWho);
        const DeviceError error = self->openFUChanel();
        self->ReleaseDeviceOwnership(kWho);
        if (error == DE_OK) {
            // The mutex has already been released, so other threads can use the proxy while the
            // observer runs.
            if (self->m_pGetReadyObserver) self->m_pGetReadyObserver->Notify_GetReadyForUpdate_OK();
            return 0;
        }
        ::Sleep(kGetReadyRetryMs);
    } while (!self->m_bCancel);
    // Reached only by a cancel, in which case the observer is told nothing.
    return 0;
}

bool CDeviceProxy::CancelGetReadyForUpdate() {
    {
        // The inner scope gives the mutex back before the wait below. The thread may need it to
        // finish its attempt and reach the test of the flag, so waiting while holding it would
        // block both.
        DEVICE_OWNERSHIP("CDeviceProxy::CancelGetReadyForUpdate");
        m_bCancel = true;
    }
    return StopGetReadyThread();
}

bool CDeviceProxy::StopGetReadyThread() {
    // Having no thread counts as success, so the destructor can cancel whether or not one was ever
    // started.
    if (!m_hGetReadyThread.IsValid()) return true;
    const HANDLE thread = m_hGetReadyThread.Get();
    // The limit of 10000 ms covers twenty pauses of 500 ms, so a thread that is merely sleeping
    // ends well within it.
    if (::WaitForSingleObject(thread, kGetReadyStopMs) != WAIT_OBJECT_0) {
        if (!::TerminateThread(thread, 0)) {
            TracePrintfA(kDeviceUpdateModule,
                         "WARNING CalGetReadyForUpdate thread could not be terminated. "
                         "GetLastError() == %i",
                         static_cast<int>(::GetLastError()));
            return false;
        }
        // The thread unwinds at its next wait; it uses this proxy until then.
        ::WaitForSingleObject(thread, kGetReadyStopMs);
    }
    m_hGetReadyThread.Close();
    return true;
}

bool CDeviceProxy::StartFWUpload(const BYTE* image, long length, FWUploalObserver* observer) {
    DEVICE_OWNERSHIP("CDeviceProxy::StartFWUpload");
    CDeviceControl* control = GetCurDevControl();
    // False before the first connection attempt, when no control exists yet.
    return control && control->StartFWUpload(image, length, observer);
}

bool CDeviceProxy::UploadSucceded() {
    CDeviceControl* control = GetCurDevControl();
    return control && control->UploadSucceeded();
}

bool CDeviceProxy::CallReboot() {
    DEVICE_OWNERSHIP("CDeviceProxy::CallReboot");
    CDeviceControl* control = GetCurDevControl();
    return control && control->Reboot();
}

bool CDeviceProxy::OnDeviceChange() {
    DEVICE_OWNERSHIP("CDeviceProxy::OnDeviceChange");
    const DWORD now = ::GetTickCount();
    const DWORD last = g_lastDeviceChange;
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x00000100
    // it is 512, so the call is accepted. With last at 10000, a call at 10400 is ignored and one
    // at 10500 accepted.
    if (last != 0 && now - last < kDeviceChangeQuietMs) return false;
    // Stored before the channels are checked, so a call that then finds no change also starts the
    // quiet time, for every proxy of the process.
    g_lastDeviceChange = now;
    CChannel* current = m_bNormalMode ? m_pNOChannel.get() : m_pFUChannel.get();
    CChannel* other = m_bNormalMode ? m_pFUChannel.get() : m_pNOChannel.get();
    if (!current || !other) return false;
    if (!current->OnDeviceChange()) {
        // A current channel that is open and unchanged settles the matter. The other one is asked
        // only when the current one is closed.
        if (current->IsOpen()) return false;
        if (!other->OnDeviceChange()) return false;
    }
    // Normal mode wins if both channels are open; if neither is, the mode stays as it was and the
    // call still returns true.
    if (m_pNOChannel->IsOpen())
        m_bNormalMode = true;
    else if (m_pFUChannel->IsOpen())
        m_bNormalMode = false;
    TracePrintfA(kDeviceUpdateModule, "CDeviceProxy::OnDeviceChange : switched to %s mode",
                 m_bNormalMode ? "NO" : "FU");
    return true;
}
