// A tag script file read as a whole: its header section, its data section and
// its script sections, read by one factory.
#pragma once

#include <afx.h>

#include <memory>

#include "BasewerkApi.h"

class CDictionary;
class CScript;
class CScriptArray;
class CScriptFactory;

class BASEWERK_API CScriptSequencer : public CObject {
    DECLARE_DYNAMIC(CScriptSequencer)

public:
    CScriptSequencer();
    CScriptSequencer(const CScriptSequencer&) = delete;
    CScriptSequencer& operator=(const CScriptSequencer&) = delete;
    ~CScriptSequencer() override;

    // Reads the factory's file again and appends its sections.
    virtual void Build();
    // Null outside the list.
    virtual CScript* Scripts(int index);
    virtual int GetCount();
    virtual CScript* GetData();
    virtual CScriptFactory* GetFactory();
    virtual CScript* GetHeader();
    virtual CScriptArray* GetScripts();
    // A dictionary kept for the owner; the sequencer never reads it.
    virtual CDictionary* GetVirtualData();

private:
    std::unique_ptr<CScript> m_pHeader;
    std::unique_ptr<CScript> m_pData;
    std::unique_ptr<CScriptFactory> m_pFactory;
    std::unique_ptr<CScriptArray> m_pScripts;
    std::unique_ptr<CDictionary> m_pVirtualData;
};

class BASEWERK_API CScriptManager : public CScriptSequencer {
    DECLARE_DYNAMIC(CScriptManager)

public:
    CScriptManager();
    ~CScriptManager() override;
};
