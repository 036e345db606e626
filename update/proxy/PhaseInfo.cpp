// The phase reports' wire form.
#include "PhaseInfo.h"

#include "MessageWire.h"

void CPhaseInfo::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        CMessageWire::WriteDWord(ar, 4);
        CMessageWire::WriteWord(ar, m_phaseId);
        CMessageWire::WriteWord(ar, m_phaseCount);
        return;
    }
    // The count is fixed; what counts are the two words behind it.
    CMessageWire::Skip(ar, sizeof(DWORD));
    m_phaseId = CMessageWire::ReadWord(ar);
    m_phaseCount = CMessageWire::ReadWord(ar);
}
