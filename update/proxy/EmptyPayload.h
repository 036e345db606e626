// The payload of every message that carries nothing: a zero count on the wire.
#pragma once

#include "MessagePayload.h"

class CEmptyPayload : public CMessagePayload {
public:
    void Serialize(CArchive& ar) override;
};
