// CFetchSpecification: search terms of the form key=pattern, kept in order with
// the word that joined each, matched against anything that answers FetchData.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"
#include "Dictionary.h"

class BASEWERK_API CFetchSpecification {
public:
    explicit CFetchSpecification(LPCTSTR term);
    CFetchSpecification(const CFetchSpecification& other);
    CFetchSpecification& operator=(const CFetchSpecification& other);
    virtual ~CFetchSpecification();

    // Forgets every earlier term.
    void Start(LPCTSTR term);
    void And(LPCTSTR term);
    void Or(LPCTSTR term);
    void Xor(LPCTSTR term);

    // True when any term matches, whichever word joined it: every term is
    // fetched and compared.
    bool Search(CFetchCapabilities* source);

    virtual void Serialize(CArchive& ar);

protected:
    // Case-sensitive; "*" cuts the value to a prefix (or, leading, a suffix) of
    // the pattern's length without stars, "?" stands for any one character.
    bool CompareStringW(LPCTSTR pattern, LPCTSTR value);

private:
    CDictionary* m_terms;
};
