/*
 * Sends typed requests to the boot loader over the bound channel and judges the answers.
 * Identification and reboot run on the caller's thread, while an upload gets a second thread that
 * sends the image and then reads acknowledgements until one ends it. Both threads share the image,
 * length and observer fields, which belong to the running upload as long as m_uploading is set.
 * The outcome is to be asked for after the observer's finished call.
 */
#include "DeviceControlFU.h"

#include <Tracelor.h>

#include <memory>

#include "Channel.h"
#include "DeviceMessage.h"
#include "FirmwareImage.h"
#include "PhaseInfo.h"
#include "WhoAreYouAnswer.h"

namespace {

// A request of the given type, code 0, with the payload its type selects.
CDeviceMessage* NewRequest(BYTE type) {
    // The caller owns the result until it passes it to the channel's Write, which takes it over.
    // Type and code are set first because CreatePayload works from them.
    auto* request = new CDeviceMessage;
    request->SetType(type);
    request->SetCode(0);
    request->CreatePayload();
    return request;
}

}  // namespace

CDeviceControlFU::~CDeviceControlFU() { WaitForUploadThread(); }

// Must not run on the upload thread, which would then wait for itself forever; so an observer
// can't call StartFWUpload or destroy the control from inside its callbacks.
void CDeviceControlFU::WaitForUploadThread() {
    if (m_thread.IsValid()) ::WaitForSingleObject(m_thread.Get(), INFINITE);
    m_thread.Close();
}

bool CDeviceControlFU::WhoAreYou(CString& deviceType, CString& firmware, CString& bootloader,
                                 DWORD& ulDeviceType, DWORD& ulBootloader, DWORD& ulFirmware,
                                 WORD& opCode) {
    // The read is prepared before the request goes out; normal mode does it the other way round,
    // after writing.
    if (!m_channel || !m_channel->PrepareRead()) return false;
    CDeviceMessage answer;
    // A failed write skips the read, and the answer then stays as constructed and is refused
    // below.
    const bool answered = m_channel->Write(NewRequest(WHO_ARE_YOU)) && m_channel->Read(&answer);
    const auto* record = dynamic_cast<const CWhoAreYouAnswer*>(answer.GetPayload());
    if (!answered || answer.GetType() != WHO_ARE_YOU || answer.GetCode() != ACK || !record) {
        TracePrintfA(kDeviceUpdateModule, "FU mode. CallWhoAreYou -> FAILED");
        return false;
    }
    TracePrintfA(kDeviceUpdateModule, "FU mode. CallWhoAreYou -> OK");
    CopyIdentification(*record, deviceType, firmware, bootloader, ulDeviceType, ulBootloader,
                       ulFirmware, opCode);
    return true;
}

bool CDeviceControlFU::GetReadyForUpdate() { return m_channel != nullptr; }

// The channel is closed only once the request was written; after a failed write it stays as it
// was.
bool CDeviceControlFU::Reboot() {
    if (!m_channel || !m_channel->Write(NewRequest(REBOOT))) return false;
    m_channel->Close();
    TracePrintfA(kDeviceUpdateModule, "Reboot -> OK");
    return true;
}

// True means only that the thread was started. Success or failure of the transfer itself comes
// later, through Notify_UploadFinished and UploadSucceeded.
bool CDeviceControlFU::StartFWUpload(const BYTE* image, long length, FWUploalObserver* observer) {
    // One upload at a time: a second one would take over the first one's fields.
    // A thread past its finished call only ends.
    if (m_uploading) {
        TracePrintfA(kDeviceUpdateModule, "CDeviceControlFU::StartFWUpload -> failed");
        return false;
    }
    // The flag is cleared shortly before the old thread ends, so that thread may still be inside
    // its finished call. Waiting here also closes its handle before m_thread takes the new one.
    WaitForUploadThread();
    // Flag and fields must be set before CreateThread, since the new thread may read them before
    // that call returns.
    m_uploading = true;
    m_image = image;
    m_length = length;
    m_observer = observer;
    m_thread.Reset(::CreateThread(nullptr, 0, FWUploadThreadProc, this, 0, nullptr));
    // No thread means no finished call, so the state is put back here and the next attempt isn't
    // refused as a second upload.
    if (!m_thread.IsValid()) {
        m_uploading = false;
        m_image = nullptr;
        m_length = 0;
        m_observer = nullptr;
        TracePrintfA(kDeviceUpdateModule, "CDeviceControlFU::StartFWUpload -> failed");
        return false;
    }
    return true;
}

// False before the first upload and true while one is running, so the value is an outcome only
// after the finished call.
bool CDeviceControlFU::UploadSucceeded() { return m_uploadResult; }

DWORD WINAPI CDeviceControlFU::FWUploadThreadProc(LPVOID control) {
    auto* self = static_cast<CDeviceControlFU*>(control);
    self->m_uploadResult = true;
    TracePrintfA(kDeviceUpdateModule, "CDeviceControlFU::FWUploadThreadProc START");
    // The result is stored before m_uploading is cleared and the observer told, so a caller
    // reacting to either finds the final value.
    self->m_uploadResult = self->Upload(self->m_channel);
    // The fields are forgotten before the caller hears of the end, so that it may
    // start the next upload at once.
    FWUploalObserver* observer = self->m_observer;
    self->m_image = nullptr;
    self->m_length = 0;
    self->m_observer = nullptr;
    self->m_uploading = false;
    if (observer) observer->Notify_UploadFinished();
    TracePrintfA(kDeviceUpdateModule, "CDeviceControlFU::FWUploadThreadProc END");
    return 0;
}

// Returns true only on a final ACK. A typical run is one write, then several IAKs that each reach
// the observer, then the ACK.
bool CDeviceControlFU::Upload(CChannel* channel) {
    if (!channel || !channel->PrepareRead()) return false;
    // The wire carries a 32-bit length; a negative one, or bytes missing, is no image.
    if (m_length < 0 || (!m_image && m_length > 0)) return false;
    std::unique_ptr<CDeviceMessage> request(NewRequest(UPDATE_FW));
    auto* image = dynamic_cast<CFirmwareImage*>(request->GetPayload());
    if (!image) return false;
    // The length check above keeps this cast in range: -1 would otherwise become 4294967295. A
    // null image with length 0 passes and is sent as an empty image.
    image->SetData(m_image, static_cast<DWORD>(m_length));
    TracePrintfA(kDeviceUpdateModule, "Start Upload");
    if (!channel->Write(request.release())) return false;

    int failedReads = 0;
    for (;;) {
        CDeviceMessage answer;
        if (!channel->Read(&answer)) {
            // A closed channel can't recover by waiting, so it ends the upload at once instead of
            // using up the retries.
            if (!channel->IsOpen()) {
                TracePrintfA(kDeviceUpdateModule, "Lost connection with the device. Giving up.");
                return false;
            }
            // Counted before comparing: with a limit of 6, five failures in a row are retried and
            // the sixth gives up, after about 30 seconds if each read waits its full 5000 ms.
            if (++failedReads >= kMaxFailedReads) {
                TracePrintfA(kDeviceUpdateModule,
                             "Failed to read intermediate acknoledgments (IAK). Giving up.");
                return false;
            }
            TracePrintfA(kDeviceUpdateModule,
                         "Failed to read intermediate acknoledgments (IAK). Trying again");
            continue;
        }
        // Any answer restarts the count, so scattered failures over a long upload don't add up.
        failedReads = 0;
        if (!channel->PrepareRead()) return false;
        const auto* phase = dynamic_cast<const CPhaseInfo*>(answer.GetPayload());
        // Both the code and the payload must fit. An IAK without phase information falls through
        // to the failure at the end of the loop.
        if (answer.GetCode() == IAK && phase) {
            if (m_observer)
                m_observer->Notify_UploadProgress(phase->GetPhaseId(), phase->GetPhaseCount());
            TracePrintfA(kDeviceUpdateModule,
                         "Firmware Upload, received IAK : phaseId = %u, phaseCount = %u",
                         static_cast<unsigned>(phase->GetPhaseId()),
                         static_cast<unsigned>(phase->GetPhaseCount()));
            continue;
        }
        if (answer.GetCode() == ACK) {
            TracePrintfA(kDeviceUpdateModule, "Firmware Upload, received ACK");
            return true;
        }
        TracePrintfA(kDeviceUpdateModule,
                     "CDeviceProxy : Firmware Upload failed, unexpected response from the device");
        return false;
    }
}
