#include "MachineSettings.h"

#include "machine/Root.h"

namespace plat::testing {

SavedSettings::SavedSettings(std::initializer_list<const char*> keys) {
    // An unset setting reads as empty, and an empty one is unset.
    for (const char* key : keys) saved_.emplace_back(key, GetSetting(key, ""));
}

SavedSettings::~SavedSettings() {
    for (const auto& [key, value] : saved_) SetSetting(key, value);
}

}  // namespace plat::testing
