// What the description tests share: the fixtures copied into the test's machine
// root, the dictionary as pairs, and access to the elements' sub-object lists.
#pragma once

#include <afx.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Dictionary.h"
#include "LocalizeApp.h"
#include "machine/Root.h"

using Pairs = std::vector<std::pair<std::string, std::string>>;

inline std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

inline Pairs PairsOf(CDictionary& list) {
    Pairs pairs;
    for (int i = 0; i < list.GetCount(); ++i)
        pairs.emplace_back(Narrow(list.GetItem(i)->GetKey()), Narrow(list.GetItem(i)->GetValue()));
    return pairs;
}

// The fixture folder data/<area> as C:\<area> of the machine root; the Windows
// path of one of its files.
inline CString Fixture(const char* area, const char* file) {
    const std::filesystem::path target = std::filesystem::path(plat::RootPath()) / "c" / area;
    if (!std::filesystem::exists(target))
        std::filesystem::copy(std::filesystem::path(CONFIG_TEST_DATA) / area, target,
                              std::filesystem::copy_options::recursive);
    return CString(_T("C:\\")) + CString(area) + _T("\\") + CString(file);
}

// A dialog whose sub-objects can be reached by the names a file gave them.
class CInspectedDialog : public CLocalizeDialog {
public:
    explicit CInspectedDialog(LPCTSTR name) : CLocalizeDialog(name) {}
    CInspectedDialog(const CInspectedDialog& source) : CLocalizeDialog(source) {}
    using CLocalizeElement::GetCustomObject;
    using CLocalizeElement::GetCustomObjects;
    using CLocalizeElement::GetCustomParams;
};
