// Machine settings a test changes, put back as they were when the test is done.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace plat::testing {

// Notes the named settings of the machine root when made and writes them back
// when destroyed (a setting that was unset is unset again), so that a test that
// changes the emulated system leaves the next test of its program the machine it
// found.
class SavedSettings {
public:
    explicit SavedSettings(std::initializer_list<const char*> keys);
    ~SavedSettings();
    SavedSettings(const SavedSettings&) = delete;
    SavedSettings& operator=(const SavedSettings&) = delete;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

}  // namespace plat::testing
