/*
 * Offers std::regex to tests as plain functions on strings. They share Compiled, which keeps one
 * expression per pattern text until the process ends; a malformed pattern throws std::regex_error
 * out of the call.
 */
#include "TextPatterns.h"

#include <map>
#include <mutex>
#include <regex>

namespace plat::testing {
namespace {

// Tests check the same few patterns many times: each is compiled once.
const std::regex& Compiled(const std::string& pattern) {
    static std::mutex lock;
    static std::map<std::string, std::regex> cache;
    std::lock_guard guard(lock);
    auto found = cache.find(pattern);
    // Adding to a std::map does not move its other elements and nothing here erases one, so the
    // returned reference stays valid after the lock is released.
    if (found == cache.end()) found = cache.emplace(pattern, std::regex(pattern)).first;
    return found->second;
}

}  // namespace

bool RegexMatch(const std::string& text, const std::string& pattern,
                std::vector<std::string>* groups) {
    std::smatch m;
    // The whole text must fit: "b" does not match "abc" here, while RegexSearch finds it.
    if (!std::regex_match(text, m, Compiled(pattern))) return false;
    if (groups) {
        groups->clear();
        // Index 0 is the whole match. A group that took no part gives an empty string, so the
        // numbering still follows the pattern.
        for (size_t i = 0; i < m.size(); ++i) groups->push_back(m[i].str());
    }
    return true;
}

bool RegexSearch(const std::string& text, const std::string& pattern, std::string* match,
                 std::string* suffix) {
    std::smatch m;
    if (!std::regex_search(text, m, Compiled(pattern))) return false;
    if (match) *match = m.str();
    if (suffix) *suffix = m.suffix().str();
    return true;
}

std::string RegexReplace(const std::string& text, const std::string& pattern,
                         const std::string& replacement) {
    // Replaces every match, not just the first; $1 in the replacement stands for the first group.
    return std::regex_replace(text, Compiled(pattern), replacement);
}

std::vector<std::vector<std::string>> RegexFindAll(const std::string& text,
                                                   const std::string& pattern) {
    std::vector<std::vector<std::string>> all;
    const std::regex& expression = Compiled(pattern);
    // The iterator keeps a pointer to the expression, which therefore has to outlive the loop, as
    // the cached one does.
    for (auto it = std::sregex_iterator(text.begin(), text.end(), expression);
         it != std::sregex_iterator(); ++it) {
        std::vector<std::string> groups;
        for (size_t i = 0; i < it->size(); ++i) groups.push_back((*it)[i].str());
        all.push_back(std::move(groups));
    }
    return all;
}

}  // namespace plat::testing
