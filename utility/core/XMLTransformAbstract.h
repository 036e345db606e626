// An XSLT transformation. Only a kernel that evaluates XSLT implements it;
// CXMLDocumentAbstract::CreateXSLT gives null with every other kernel.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

class CXMLDocumentAbstract;

class BASEWERK_API CXMLTransformAbstract {
public:
    CXMLTransformAbstract() = default;
    CXMLTransformAbstract(const CXMLTransformAbstract&) = delete;
    CXMLTransformAbstract& operator=(const CXMLTransformAbstract&) = delete;

    virtual ~CXMLTransformAbstract() = default;
    virtual void SetInputDoc(CXMLDocumentAbstract* document) = 0;
    virtual void SetOutputDoc(CXMLDocumentAbstract* document) = 0;
    virtual bool LoadStyleSheetFromFile(LPCTSTR path) = 0;
    virtual void AddParam(LPCTSTR name, LPCTSTR value) = 0;
    virtual void reset() = 0;
    virtual bool Transform() = 0;
    virtual CString GetStringResult() = 0;
};
