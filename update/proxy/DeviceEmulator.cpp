// The emulated device's thread and its answers.
#include "DeviceEmulator.h"

#include <Tracelor.h>

#include <memory>

#include "FirmwareImage.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "PhaseInfo.h"
#include "TraceModule.h"
#include "Utility.h"
#include "WhoAreYouAnswer.h"

namespace {

// How long the destructor waits before it logs a late thread; it goes on waiting after that.
constexpr DWORD kStopWaitMs = 10000;

// The zeroed buffer yields an empty text when the system has no message for the error. Inserts are
// ignored because no arguments are passed to fill them.
CStringA SystemText(DWORD error) {
    char text[2048] = {};
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
                     text, sizeof(text), nullptr);
    return CStringA(text);
}

// An update-mode answer of the type and code, its payload made for them.
template <typename Message = CDeviceMessage>
std::unique_ptr<Message> MakeAnswer(BYTE type, BYTE code) {
    // Type and code must be set before CreatePayload, which picks the payload from them; the
    // caller may then cast it to the matching class.
    auto answer = std::make_unique<Message>();
    answer->SetType(type);
    answer->SetCode(code);
    answer->CreatePayload();
    return answer;
}

// Both modes report the same device type and versions; only the message class around the record
// differs.
template <typename Message>
std::unique_ptr<Message> Identification() {
    auto answer = MakeAnswer<Message>(WHO_ARE_YOU, ACK);
    if (auto* record = dynamic_cast<CWhoAreYouAnswer*>(answer->GetPayload())) {
        record->SetDeviceType(CDeviceEmulator::kDeviceType);
        record->SetBootloaderVersion(CDeviceEmulator::kBootloaderVersion);
        record->SetFirmwareVersion(CDeviceEmulator::kFirmwareVersion);
    }
    return answer;
}

}  // namespace

// A null name is replaced so that the traces have a string to print.
CDeviceEmulator::CDeviceEmulator(const char* name) : m_name(name != nullptr ? name : "") {
    // The thread may run before this constructor returns, so whatever Run uses must be initialised
    // by now.
    m_thread.Reset(::CreateThread(nullptr, 0, &CDeviceEmulator::ThreadProc, this, 0, &m_threadId));
    if (!m_thread.IsValid()) {
        m_thread.Reset(nullptr);
        // The object stays usable without its thread, but requests then get no answer and the
        // destructor has nothing to wait for.
        ErrorPrintfA(kDeviceUpdateModule, "Emulator %s: Could not create Emulator thread : %s",
                     GetName(), SystemText(::GetLastError()).GetString());
    }
}

CDeviceEmulator::~CDeviceEmulator() {
    if (!m_thread.IsValid()) return;
    // The flag goes up before the wake-up. In the reverse order the thread could wake, find the
    // flag still down and wait again, and the destructor would never return.
    m_stop = true;
    m_input.Wake();
    if (::WaitForSingleObject(m_thread.Get(), kStopWaitMs) != WAIT_OBJECT_0) {
        ErrorPrintfA(kDeviceUpdateModule, "Emulator %s: Emulator thread was not closed properly",
                     GetName());
        // The thread still uses the queues; they may only go once it has
        // ended, and every wait of it ends on the stop flag.
        ::WaitForSingleObject(m_thread.Get(), INFINITE);
    }
}

DWORD WINAPI CDeviceEmulator::ThreadProc(LPVOID self) {
    static_cast<CDeviceEmulator*>(self)->Run();
    return 0;
}

// Takes one message at a time, so answers keep the order of the requests. Each return from GetMsg
// counts towards kMaxCommands, even one without a message, and once the limit is reached the
// thread ends and later requests stay unanswered.
void CDeviceEmulator::Run() {
    for (int handled = 0; handled < kMaxCommands; ++handled) {
        // The message taken from the queue is owned here and freed at the end of the round, so
        // handlers must not keep pointers into it.
        std::unique_ptr<CDeviceMessage> message(m_input.GetMsg());
        if (message) Handle(*message);
        // Checked after handling, so a request taken just before the stop is still processed,
        // though an upload breaks off between phases.
        if (m_stop) return;
    }
    ErrorPrintfA(kDeviceUpdateModule,
                 "Emulator %s: emulator received too many commands, it has been killed ",
                 GetName());
}

// The output queue takes over the answer, which is why callers release theirs.
void CDeviceEmulator::Answer(CDeviceMessage* answer) { m_output.AddMsg(answer); }

void CDeviceEmulator::Handle(CDeviceMessage& message) {
    switch (message.GetKind()) {
        case MK_NO_COMMAND:
            HandleCommand(message);
            break;
        case MK_DEVICE_MESSAGE:
            HandleUpdateMode(message);
            break;
        default:
            break;
    }
}

void CDeviceEmulator::HandleCommand(const CDeviceMessage& message) {
    // The cast relies on Handle having checked the kind, so this must not be called for other
    // messages.
    const auto& command = static_cast<const CNoCommandMessage&>(message);
    // A command matching neither text gets no answer at all, and the reader is left to time out or
    // fail.
    if (command.Is(kNoWhoAreYouCommand)) {
        TracePrintfA(kDeviceUpdateModule, "Emulator %s: Answering NO mode WHO_ARE_YOU", GetName());
        Answer(Identification<CNoWhoAreYouAnswer>().release());
    } else if (command.Is(kNoGetReadyCommand)) {
        TracePrintfA(kDeviceUpdateModule, "Emulator %s: Answering NO mode GET_READY_FOR_UPDATE",
                     GetName());
        auto answer = std::make_unique<CNoAnswerMessage>();
        // Two bytes without a terminator. CDeviceControlNO::GetReadyForUpdate looks only for the
        // busy text, so the exact wording isn't checked there.
        answer->SetBytes("OK", 2);
        Answer(answer.release());
    }
}

void CDeviceEmulator::HandleUpdateMode(CDeviceMessage& request) {
    // The key holds REQUEST in its high byte and the message type in its low byte, so a known type
    // with another high byte ends in the default branch.
    switch (request.GetPayloadKey()) {
        case (REQUEST << 8) | WHO_ARE_YOU:
            TracePrintfA(kDeviceUpdateModule, "Emulator %s: Answering WHO_ARE_YOU", GetName());
            Answer(Identification<CDeviceMessage>().release());
            break;
        case (REQUEST << 8) | GET_READY_FOR_UPDATE:
            TracePrintfA(kDeviceUpdateModule, "Emulator %s: Answering GET_READY_FOR_UPDATE",
                         GetName());
            Answer(MakeAnswer(GET_READY_FOR_UPDATE, ACK).release());
            break;
        case (REQUEST << 8) | UPDATE_FW: {
            TracePrintfA(kDeviceUpdateModule, "Emulator %s: Answering UPDATE_FW", GetName());
            auto* image = dynamic_cast<CFirmwareImage*>(request.GetPayload());
            // An upload without image bytes saves nothing, yet runs through the phases and is
            // acknowledged like any other.
            if (image != nullptr && image->GetData() != nullptr)
                CUtility::SaveBufferToFile(kImagePath, image->GetData(),
                                           static_cast<int>(image->GetLength()));
            // The upper bound is included, so the reports run from phase 0 to the full count: were
            // kUploadPhases 4, five IAKs would go out, 0 of 4 to 4 of 4.
            for (WORD phase = 0; phase <= kUploadPhases; ++phase) {
                ::Sleep(kPhaseDelayMs);
                // A device being destroyed stops reporting at once.
                if (m_stop) return;
                auto iak = MakeAnswer(UPDATE_FW, IAK);
                // The unchecked cast depends on CreatePayload building a CPhaseInfo for UPDATE_FW
                // with IAK.
                static_cast<CPhaseInfo*>(iak->GetPayload())->SetPhase(phase, kUploadPhases);
                Answer(iak.release());
            }
            // Must come after the last IAK: CDeviceControlFU::Upload returns on the first ACK and
            // would leave later reports unread.
            Answer(MakeAnswer(UPDATE_FW, ACK).release());
            break;
        }
        case (REQUEST << 8) | REBOOT:
            TracePrintfA(kDeviceUpdateModule, "Emulator %s: Answering REBOOT", GetName());
            // Nothing restarts here; the emulator goes on answering both modes.
            // CDeviceControlFU::Reboot closes its channel without reading this answer.
            Answer(MakeAnswer(REBOOT, ACK).release());
            break;
        default:
            TracePrintfA(kDeviceUpdateModule,
                         "Emulator %s: emulator received an unknown message : %u:%u", GetName(),
                         request.GetType(), request.GetCode());
            break;
    }
}
