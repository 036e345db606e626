/*
 * Speaks to the running firmware in short text commands, each written first and followed by
 * preparing and reading the answer. Identification needs a complete decoded record, whereas the
 * get-ready request fails on a busy answer but accepts silence. After an accepted get-ready the
 * channel is closed, so it must be opened again before the next exchange.
 */
#include "DeviceControlNO.h"

#include <Tracelor.h>
#include <string.h>

#include "Channel.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "WhoAreYouAnswer.h"

namespace {

// Whether the answer's text, up to its first zero byte or its length, is the
// busy answer.
bool IsBusy(const CNoAnswerMessage& answer) {
    DWORD length = 0;
    const char* text = answer.GetText(length);
    if (!text) return false;
    // The search stops at length, so a text without a zero byte isn't overrun. Lengths must match
    // too: a longer text that merely begins with the busy answer isn't busy.
    const size_t used = strnlen(text, length);
    return used == sizeof kNoBusyAnswer - 1 && memcmp(text, kNoBusyAnswer, used) == 0;
}

}  // namespace

// Callers check m_channel first. The terminating zero isn't sent, and the channel takes over the
// message.
bool CDeviceControlNO::WriteCommand(const char* command) {
    auto* message = new CNoCommandMessage;
    message->SetBytes(command, static_cast<DWORD>(strlen(command)));
    return m_channel->Write(message);
}

bool CDeviceControlNO::WhoAreYou(CString& deviceType, CString& firmware, CString& bootloader,
                                 DWORD& ulDeviceType, DWORD& ulBootloader, DWORD& ulFirmware,
                                 WORD& opCode) {
    if (!m_channel || !WriteCommand(kNoWhoAreYouCommand) || !m_channel->PrepareRead()) return false;
    CNoWhoAreYouAnswer answer;
    const bool answered = m_channel->Read(&answer);
    const auto* record = dynamic_cast<const CWhoAreYouAnswer*>(answer.GetPayload());
    if (!answered || answer.GetCode() != ACK || !record) {
        TracePrintfA(kDeviceUpdateModule, "NO mode. CallWhoAreYou -> FAILED");
        return false;
    }
    TracePrintfA(kDeviceUpdateModule, "NO mode. CallWhoAreYou -> OK");
    CopyIdentification(*record, deviceType, firmware, bootloader, ulDeviceType, ulBootloader,
                       ulFirmware, opCode);
    return true;
}

bool CDeviceControlNO::GetReadyForUpdate() {
    if (!m_channel || !WriteCommand(kNoGetReadyCommand) || !m_channel->PrepareRead()) return false;
    CNoAnswerMessage answer;
    // Only a read that succeeds with the busy text fails here, and it leaves the channel open for
    // another try.
    if (m_channel->Read(&answer) && IsBusy(answer)) {
        TracePrintfA(kDeviceUpdateModule, "GetReadyForUpdate -> FAILED, device busy");
        return false;
    }
    m_channel->Close();
    TracePrintfA(kDeviceUpdateModule, "GetReadyForUpdate -> OK");
    return true;
}

bool CDeviceControlNO::Reboot() { return m_channel != nullptr; }

// Refuses without touching the observer, so no finished call follows.
bool CDeviceControlNO::StartFWUpload(const BYTE*, long, FWUploalObserver*) {
    TracePrintfA(kDeviceUpdateModule, "CDeviceControlNO::StartFWUpload -> failed");
    return false;
}

bool CDeviceControlNO::UploadSucceeded() { return false; }
