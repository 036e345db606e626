/*
 * Holds search terms in a dictionary it owns, with the joining word as the key and the whole
 * key=pattern text as the value. Search splits each text, asks the source for the data under that
 * key and compares it with the pattern.
 */
#include "FetchSpecification.h"

#include <memory>

CFetchSpecification::CFetchSpecification(LPCTSTR term) : m_terms(new CDictionary) { Start(term); }

CFetchSpecification::CFetchSpecification(const CFetchSpecification& other)
    : m_terms(new CDictionary) {
    m_terms->Copy(other.m_terms);
}

CFetchSpecification& CFetchSpecification::operator=(const CFetchSpecification& other) {
    if (this != &other) {
        // The copy is finished before the old terms are deleted, so an exception while copying
        // leaves this object as it was.
        auto terms = std::make_unique<CDictionary>();
        terms->Copy(other.m_terms);
        delete m_terms;
        m_terms = terms.release();
    }
    return *this;
}

CFetchSpecification::~CFetchSpecification() { delete m_terms; }

void CFetchSpecification::Start(LPCTSTR term) {
    m_terms->DeleteAll();
    m_terms->Add(_T("START"), term);
}

void CFetchSpecification::And(LPCTSTR term) { m_terms->Add(_T("AND"), term); }

void CFetchSpecification::Or(LPCTSTR term) { m_terms->Add(_T("OR"), term); }

void CFetchSpecification::Xor(LPCTSTR term) { m_terms->Add(_T("XOR"), term); }

bool CFetchSpecification::Search(CFetchCapabilities* source) {
    const int count = m_terms->GetCount();
    if (count == 0 || source == nullptr) {
        return false;
    }
    bool found = false;
    for (int i = 0; i < count; ++i) {
        // Split as the dictionary splits a key=value text.
        const CString text = m_terms->GetItem(i)->GetValue();
        CDictionaryItem split(text.GetString());
        const CString key = split.GetKey();
        const CString pattern = split.GetValue();
        const CString value = source->FetchData(key);
        if (CompareStringW(pattern, value)) {
            found = true;
        }
    }
    return found;
}

void CFetchSpecification::Serialize(CArchive& ar) { m_terms->Serialize(ar); }

bool CFetchSpecification::CompareStringW(LPCTSTR pattern, LPCTSTR value) {
    if (pattern == nullptr || value == nullptr) {
        return false;
    }
    CString wanted(pattern);
    CString given(value);
    // "AB*" becomes AB with n = 2, so ABCD is cut to AB and matches; "*CD" keeps the last two
    // characters instead. A lone star gives n = 0 and matches any value. A value shorter than n is
    // not cut, and the length test rejects it.
    const int star = wanted.Find(_T('*'));
    if (star >= 0) {
        wanted.Remove(_T('*'));
        const int n = wanted.GetLength();
        if (given.GetLength() > n) {
            given = star == 0 ? given.Right(n) : given.Left(n);
        }
    }
    if (wanted.GetLength() != given.GetLength()) {
        return false;
    }
    if (wanted.Find(_T('?')) < 0) {
        return wanted == given;
    }
    // The lengths are equal here, so one index serves both strings.
    for (int i = 0; i < wanted.GetLength(); ++i) {
        if (wanted[i] != _T('?') && wanted[i] != given[i]) {
            return false;
        }
    }
    return true;
}
