/*
 * Sorts each argument that the framework's parser passes to ParseParam into one of two
 * dictionaries, which live as long as the object.
 */
#include "CommandLineInfoEx.h"

#include "Utility.h"

CCommandLineInfoEx::CCommandLineInfoEx()
    : m_flags(std::make_unique<CDictionary>()), m_params(std::make_unique<CDictionary>()) {}

CCommandLineInfoEx::~CCommandLineInfoEx() = default;

void CCommandLineInfoEx::ParseParam(LPCTSTR param, BOOL isFlag, BOOL isLast) {
    // The base class's ParseParam is not called, so its own fields keep their defaults.
    CDictionary* target = isFlag ? m_flags.get() : m_params.get();
    target->Add(param, CUtility::BoolToStr(static_cast<int>(isLast)));
}

CDictionary* CCommandLineInfoEx::GetFlags() { return m_flags.get(); }

CDictionary* CCommandLineInfoEx::GetParams() { return m_params.get(); }
