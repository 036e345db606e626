// Reading the job-language identification replies of a network printer. A reply
// comes from the network: it is read only within its bytes (up to its first zero
// byte), and what is taken from it is bounded by it.
#pragma once

#include <afx.h>

#include "BasewerkApi.h"

// The text between the reply's first and second double quote (to the end of the
// reply without a second one), from the system code page. False when the reply
// has no double quote.
BASEWERK_API bool PjlQuotedText(const char* reply, CString& out);

// The entries of the "LANGUAGES [n ...]" list of a configuration reply: after the
// count, n times the text that follows the next CR LF TAB up to its CR LF (at most
// kPjlMaxLanguageBytes of it). The list ends early where no further entry is
// found; no list, no "[" or a count of 0 gives no entries. `out` is emptied first.
inline constexpr int kPjlMaxLanguageBytes = 255;
BASEWERK_API void PjlLanguageList(const char* reply, CStringArray& out);
