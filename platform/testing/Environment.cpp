/*
 * Changes one environment variable while an object lives and restores it afterwards.
 */
#include "Environment.h"

#include <stdlib.h>

#include <utility>

namespace plat::testing {

ScopedEnvironment::ScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
    // An unset variable leaves before_ without a value, which tells the destructor to remove it
    // rather than set it empty.
    if (const char* now = getenv(name_.c_str())) before_ = now;
    if (value)
        setenv(name_.c_str(), value, 1);
    else
        unsetenv(name_.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
    if (before_)
        setenv(name_.c_str(), before_->c_str(), 1);
    else
        unsetenv(name_.c_str());
}

}  // namespace plat::testing
