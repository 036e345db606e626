// A message of the device protocol. In update mode every exchange is one of
// these: a four-byte header (type, code, two reserved bytes) and the payload
// that the header selects. The normal-mode commands and answers derive from it
// so that channels and the emulator handle every message alike.
#pragma once

#include <afx.h>

#include <memory>

#include "MessagePayload.h"

// What an update-mode message is about (the header's type byte).
enum MessageType : BYTE {
    WHO_ARE_YOU = 1,
    GET_READY_FOR_UPDATE = 2,
    UPDATE_FW = 3,
    REBOOT = 4,
};

// Where a message stands in its exchange (the header's code byte).
enum MessageCode : BYTE {
    REQUEST = 0,
    // The final answer.
    ACK = 16,
    // A phase report while the device gets ready.
    PHASE_REPORT = 32,
    // An intermediate acknowledgement during an upload.
    IAK = 48,
};

// The message classes, as GetKind tells them apart (CreateMessage makes one of
// each).
enum MessageKind {
    MK_DEVICE_MESSAGE = 0,
    MK_NO_COMMAND = 1,
    MK_NO_ANSWER = 2,
    MK_NO_WHO_ARE_YOU_ANSWER = 3,
};

class CDeviceMessage {
public:
    CDeviceMessage();

    // Stores or loads by the archive's direction. Loading always leaves the
    // message with a payload, made for the header that was read. A payload
    // whose length promises more bytes than were received throws the
    // archive's end-of-file exception.
    virtual void Serialize(CArchive& ar);
    virtual int GetKind() const { return MK_DEVICE_MESSAGE; }
    virtual ~CDeviceMessage();

    CDeviceMessage(const CDeviceMessage&) = delete;
    CDeviceMessage& operator=(const CDeviceMessage&) = delete;

    void SetType(BYTE type) { m_type = type; }
    void SetCode(BYTE code) { m_code = code; }
    BYTE GetType() const { return static_cast<BYTE>(m_type); }
    BYTE GetCode() const { return static_cast<BYTE>(m_code); }
    // The payload (owned by the message), or null.
    CMessagePayload* GetPayload() const { return m_payload.get(); }
    // Replaces any payload by the one that the current type and code select
    // and returns it (null when memory runs out).
    CMessagePayload* CreatePayload();

    // The key that selects a payload: (code << 8) | type.
    WORD GetPayloadKey() const { return static_cast<WORD>((GetCode() << 8) | GetType()); }

private:
    DWORD m_type = 255;
    DWORD m_code = 255;
    std::unique_ptr<CMessagePayload> m_payload;
};

// A new, empty message of the kind (MessageKind); null for any other kind.
CDeviceMessage* CreateMessage(int kind);
