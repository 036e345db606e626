// A variable of the process's environment set (or removed) for a scope, and put
// back as it was when the scope ends.
#pragma once

#include <optional>
#include <string>

namespace plat::testing {

class ScopedEnvironment {
public:
    // value nullptr: the variable is removed.
    ScopedEnvironment(std::string name, const char* value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

}  // namespace plat::testing
