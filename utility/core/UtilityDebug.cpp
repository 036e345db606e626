// CUtility: the library's debug outputs for callers.
#include <memory>

#include "BasewerkLibrary.h"
#include "Debug.h"
#include "DebugTracelor.h"
#include "Utility.h"

// Hangs a caller's debug module under the library's utility output, or makes a new named output.
// Registration attempts both parent and name even if one fails; GetDebugOutput releases its object
// to the caller, who then owns it.
bool CUtility::RegisterDebugModule(CDebugModule* module, CString name) {
    CDebug* utility = CBasewerkLibrary::GetUtilityOutput();
    if (!module || !utility) return false;
    const bool parent = module->SetDebugParent(utility);
    const bool named = module->SetModuleName(name);
    return parent && named;
}

CDebug* CUtility::GetDebugOutput(CString moduleName) {
    auto output = std::make_unique<CDebugTracelor>();
    std::unique_ptr<char[]> name(StrToMBCS(moduleName));
    output->SetModuleName(name.get());
    return output.release();
}
