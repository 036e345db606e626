// The normal-mode answer to the identification command: a 16-bit count, then
// the identification as an update-mode message (WHO_ARE_YOU, ACK and the
// record).
#pragma once

#include "DeviceMessage.h"

class CNoWhoAreYouAnswer : public CDeviceMessage {
public:
    // The count in front is the serial channel's business: it is written as 0
    // and skipped when read.
    void Serialize(CArchive& ar) override;
    int GetKind() const override { return MK_NO_WHO_ARE_YOU_ANSWER; }
};
