// The payload of an update-mode message: the part behind the four-byte header,
// chosen by the header's type and code. Every payload writes itself to an
// archive and reads itself back.
#pragma once

#include <afx.h>

class CMessagePayload : public CObject {
public:
    ~CMessagePayload() override = default;
    void Serialize(CArchive& ar) override = 0;

protected:
    CMessagePayload() = default;
};

// The payload that a header selects by its key (code << 8) | type; any key
// without a payload of its own gets an empty one. Null only when memory runs
// out.
CMessagePayload* CreatePayload(WORD key);
