// The normal-mode identification answer's wire form.
#include "NoWhoAreYouAnswer.h"

#include "MessageWire.h"

void CNoWhoAreYouAnswer::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        CMessageWire::WriteWord(ar, 0);
    else
        CMessageWire::Skip(ar, sizeof(WORD));
    CDeviceMessage::Serialize(ar);
}
