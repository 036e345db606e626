// The update-mode message, its payload factory and the message factory.
#include "DeviceMessage.h"

#include <new>

#include "EmptyPayload.h"
#include "FirmwareImage.h"
#include "MessageWire.h"
#include "NoAnswerMessage.h"
#include "NoCommandMessage.h"
#include "NoWhoAreYouAnswer.h"
#include "PhaseInfo.h"
#include "WhoAreYouAnswer.h"

// The code forms the high byte and the type the low byte: ACK (16) with WHO_ARE_YOU (1) gives
// 0x1001, IAK (48) with UPDATE_FW (3) gives 0x3003. Pairs without a case get the empty payload, so
// null here means only that memory ran out.
CMessagePayload* CreatePayload(WORD key) {
    switch (key) {
        case (REQUEST << 8) | UPDATE_FW:
            return new (std::nothrow) CFirmwareImage;
        case (ACK << 8) | WHO_ARE_YOU:
            return new (std::nothrow) CWhoAreYouAnswer;
        case (PHASE_REPORT << 8) | GET_READY_FOR_UPDATE:
            return new (std::nothrow) CGetReadyPhaseInfo;
        case (IAK << 8) | UPDATE_FW:
            return new (std::nothrow) CPhaseInfo;
        default:
            return new (std::nothrow) CEmptyPayload;
    }
}

CDeviceMessage* CreateMessage(int kind) {
    switch (kind) {
        case MK_DEVICE_MESSAGE:
            return new (std::nothrow) CDeviceMessage;
        case MK_NO_COMMAND:
            return new (std::nothrow) CNoCommandMessage;
        case MK_NO_ANSWER:
            return new (std::nothrow) CNoAnswerMessage;
        case MK_NO_WHO_ARE_YOU_ANSWER:
            return new (std::nothrow) CNoWhoAreYouAnswer;
        default:
            return nullptr;
    }
}

CDeviceMessage::CDeviceMessage() = default;

CDeviceMessage::~CDeviceMessage() = default;

CMessagePayload* CDeviceMessage::CreatePayload() {
    // The old payload is freed before the new one is made, so a failed allocation leaves the
    // message with none.
    m_payload.reset();
    m_payload.reset(::CreatePayload(GetPayloadKey()));
    return m_payload.get();
}

void CDeviceMessage::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The getters narrow the DWORD members to one byte each, which keeps the header at four
        // bytes.
        ar << GetType() << GetCode();
        CMessageWire::WriteWord(ar, 0);
        if (m_payload) m_payload->Serialize(ar);
        return;
    }
    m_type = CMessageWire::ReadByte(ar);
    m_code = CMessageWire::ReadByte(ar);
    CMessageWire::Skip(ar, sizeof(WORD));
    // Type and code must be read by now, because they form the key. The check keeps the next line
    // from using a null payload.
    if (CreatePayload() == nullptr) AfxThrowMemoryException();
    m_payload->Serialize(ar);
}
