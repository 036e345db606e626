// The COM side shared by kernel 1's wrappers: the per-thread COM start-up, the
// trace line of module "XML", and whether a wrapper owns a reference to the
// MSXML node it wraps.
#pragma once

#include <afx.h>
#include <comdef.h>
#include <msxml4.h>

#include "BasewerkApi.h"

class BASEWERK_API CXMLAbstract3 {
public:
    CXMLAbstract3() = default;
    CXMLAbstract3(const CXMLAbstract3&) = default;
    CXMLAbstract3& operator=(const CXMLAbstract3&) = default;
    virtual ~CXMLAbstract3() = default;
    virtual MSXML2::IXMLDOMNode* GetPrivateComNode() = 0;
    virtual void SetPrivateComNode(MSXML2::IXMLDOMNode* node) = 0;

    // Set on every wrapper handed out: it releases its node when it goes.
    bool GetReleaseComObject() const { return m_bReleaseComObject; }
    void SetReleaseComObject(bool release) { m_bReleaseComObject = release; }

    static HRESULT InitATL();
    static void DoneATL();
    // One trace line of module "XML", as plain text.
    static void XMLComTrace(LPCTSTR text);

private:
    [[maybe_unused]] int m_nInitialized = 1;  // kept for the layout; nothing reads it
    bool m_bReleaseComObject = false;
};
