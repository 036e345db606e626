/*
 * Holds the scripts that one factory fills from one file, and hands out pointers to them while
 * keeping ownership. The path is set through GetFactory before Build is called, as Build takes no
 * path itself.
 */
#include "ScriptSequencer.h"

#include "Dictionary.h"
#include "Script.h"
#include "ScriptFactory.h"

IMPLEMENT_DYNAMIC(CScriptSequencer, CObject)

CScriptSequencer::CScriptSequencer()
    : m_pHeader(std::make_unique<CScript>()),
      m_pData(std::make_unique<CScript>()),
      m_pFactory(std::make_unique<CScriptFactory>()),
      m_pScripts(std::make_unique<CScriptArray>()),
      m_pVirtualData(std::make_unique<CDictionary>()) {}

CScriptSequencer::~CScriptSequencer() {
    m_pHeader.reset();
    m_pData.reset();
    m_pFactory.reset();
    m_pScripts.reset();
    m_pVirtualData.reset();
}

void CScriptSequencer::Build() {
    // The targets are not emptied first, so a second Build adds the file's sections again behind
    // those already held.
    m_pFactory->AdvancedBuild(m_pHeader.get(), m_pData.get(), m_pScripts.get());
}

CScript* CScriptSequencer::Scripts(int index) { return m_pScripts->GetScript(index); }

int CScriptSequencer::GetCount() { return m_pScripts->GetCount(); }

CScript* CScriptSequencer::GetData() { return m_pData.get(); }

CScriptFactory* CScriptSequencer::GetFactory() { return m_pFactory.get(); }

CScript* CScriptSequencer::GetHeader() { return m_pHeader.get(); }

CScriptArray* CScriptSequencer::GetScripts() { return m_pScripts.get(); }

CDictionary* CScriptSequencer::GetVirtualData() { return m_pVirtualData.get(); }

// Adds no behaviour to the sequencer, only a run-time class of its own.
IMPLEMENT_DYNAMIC(CScriptManager, CScriptSequencer)

CScriptManager::CScriptManager() = default;

CScriptManager::~CScriptManager() = default;
