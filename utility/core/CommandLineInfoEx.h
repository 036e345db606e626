// CCommandLineInfoEx: collects every command-line argument into one of two
// dictionaries, the flags (without their "/" or "-") and the parameters, each
// with "TRUE" for the line's last argument and "FALSE" otherwise.
#pragma once

#include <afxwin.h>

#include <memory>

#include "BasewerkApi.h"
#include "Dictionary.h"

class BASEWERK_API CCommandLineInfoEx : public CCommandLineInfo {
public:
    CCommandLineInfoEx();
    CCommandLineInfoEx(const CCommandLineInfoEx&) = delete;
    CCommandLineInfoEx& operator=(const CCommandLineInfoEx&) = delete;
    ~CCommandLineInfoEx() override;

    // The framework's own handling of arguments is left out on purpose.
    void ParseParam(LPCTSTR param, BOOL isFlag, BOOL isLast) override;

    // Owned by this object.
    CDictionary* GetFlags();
    CDictionary* GetParams();

private:
    std::unique_ptr<CDictionary> m_flags;
    std::unique_ptr<CDictionary> m_params;
};
