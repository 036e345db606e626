// The empty payload: the count 0, ignored when read.
#include "EmptyPayload.h"

#include "MessageWire.h"

void CEmptyPayload::Serialize(CArchive& ar) {
    if (ar.IsStoring())
        CMessageWire::WriteDWord(ar, 0);
    else
        CMessageWire::Skip(ar, sizeof(DWORD));
}
