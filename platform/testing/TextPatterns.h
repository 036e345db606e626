// Regular expressions (ECMAScript syntax) over test output: stamps, times and
// counters that vary from run to run. The expression engine is compiled once here,
// not in every test that checks a line.
#pragma once

#include <string>
#include <vector>

namespace plat::testing {

// Whether the whole text matches the pattern; the whole match and its groups.
bool RegexMatch(const std::string& text, const std::string& pattern,
                std::vector<std::string>* groups = nullptr);
// Whether some part of the text matches; the first match and what follows it.
bool RegexSearch(const std::string& text, const std::string& pattern, std::string* match = nullptr,
                 std::string* suffix = nullptr);
// Every match replaced by the replacement ($1 and the like refer to groups).
std::string RegexReplace(const std::string& text, const std::string& pattern,
                         const std::string& replacement);
// Every match in order, each as the whole match followed by its groups.
std::vector<std::vector<std::string>> RegexFindAll(const std::string& text,
                                                   const std::string& pattern);

}  // namespace plat::testing
