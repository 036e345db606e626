// Progress reports: where the device stands in an upload (CPhaseInfo, carried
// by the intermediate acknowledgements) or in getting ready for one
// (CGetReadyPhaseInfo). On the wire: the count 4, the phase and the number of
// phases.
#pragma once

#include "MessagePayload.h"

class CPhaseInfo : public CMessagePayload {
public:
    void Serialize(CArchive& ar) override;

    void SetPhase(WORD phaseId, WORD phaseCount) {
        m_phaseId = phaseId;
        m_phaseCount = phaseCount;
    }
    WORD GetPhaseId() const { return m_phaseId; }
    WORD GetPhaseCount() const { return m_phaseCount; }

private:
    WORD m_phaseId = 0;
    WORD m_phaseCount = 0;
};

class CGetReadyPhaseInfo : public CPhaseInfo {};
