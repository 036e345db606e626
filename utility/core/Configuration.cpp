/*
 * Remembers the latest target text; a null target still wipes what an earlier call left.
 */
#include "Configuration.h"

CConfiguration::CConfiguration() = default;

CConfiguration::~CConfiguration() = default;

int CConfiguration::ConnectTo(LPCTSTR target) {
    m_target = target != nullptr ? CString(target) : CString();
    m_detail.Empty();
    return target != nullptr ? 1 : 0;
}
