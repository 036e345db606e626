// A connection of the tests' own: it records its hooks and its destruction in a
// journal, and answers the hooks as told.
#pragma once

#include <string>
#include <vector>

#include "LanDeviceConnection.h"
#include "SystemConnection.h"

// The journal is held by reference and written to even during destruction, so it must outlive the
// connection. Several connections can share one journal; the tag then tells their entries apart
// and the order shows who was called first.
template <class Base>
class CJournalConnection : public Base {
public:
    CJournalConnection(std::vector<std::string>& journal, const char* tag, LPCSTR link = nullptr,
                       const char* name = "CTestConnection")
        : Base(nullptr, link), m_Journal(journal), m_Tag(tag), m_Name(name) {}
    ~CJournalConnection() override {
        // Close runs here, while virtual calls still reach the overrides below; once the base
        // destructor runs they no longer would.
        this->Close();
        m_Journal.push_back(m_Tag + " deleted");
    }

    CString GetName() const override { return m_Name.c_str(); }
    void OnSuspend() override { m_Journal.push_back(m_Tag + " suspend"); }
    BOOL OnQuerySuspend() override {
        m_Journal.push_back(m_Tag + " query");
        return m_Agree;
    }
    DWORD OnResumeSuspend() override {
        m_Journal.push_back(m_Tag + " resume");
        return m_Code;
    }
    DWORD OnQuerySuspendFailed() override {
        m_Journal.push_back(m_Tag + " query failed");
        return m_Code;
    }
    void OnDeviceChange() override { m_Journal.push_back(m_Tag + " device change"); }

    // Public so that a test can change the answers between calls; m_Code serves both
    // OnResumeSuspend and OnQuerySuspendFailed.
    BOOL m_Agree = TRUE;
    DWORD m_Code = 0;

private:
    std::vector<std::string>& m_Journal;
    std::string m_Tag;
    std::string m_Name;
};

using CTestDeviceConnection = CJournalConnection<CLanDeviceConnection>;
using CTestSystemConnection = CJournalConnection<CSystemConnection>;
