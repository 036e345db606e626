// What a Flashwick run showed and left behind: the boxes it put up and the trace
// log, as text the tests compare.
#pragma once

#include <afxwin.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "machine/Prompts.h"
#include "machine/Trace.h"
#include "machine/Unicode.h"

namespace flashwick_test {

inline std::string Utf8(const CString& text) { return plat::Utf16ToUtf8(text.GetString()); }

inline std::string TraceLog() {
    std::ifstream log(plat::TraceLogPath());
    return {std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>()};
}

// The boxes shown, each as its caption and text.
inline std::vector<std::string> Boxes() {
    std::vector<std::string> shown;
    for (const plat::PromptRecord& box : plat::PromptRecords())
        shown.push_back(plat::Utf16ToUtf8(box.caption) + ": " + plat::Utf16ToUtf8(box.text));
    return shown;
}

}  // namespace flashwick_test
