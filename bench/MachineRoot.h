// A machine root of the benchmark run's own in the temporary folder: made and
// named in PLATFORM_ROOT when the run starts, removed with everything in it when
// the run ends.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "machine/Root.h"

class BenchMachineRoot {
public:
    explicit BenchMachineRoot(const char* name)
        : path_(
              (std::filesystem::temp_directory_path() / (std::string(name) + "-XXXXXX")).string()) {
        if (!mkdtemp(path_.data())) {
            path_.clear();
            return;
        }
        setenv("PLATFORM_ROOT", path_.c_str(), 1);
        plat::ResetRootCache();
    }
    ~BenchMachineRoot() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    BenchMachineRoot(const BenchMachineRoot&) = delete;
    BenchMachineRoot& operator=(const BenchMachineRoot&) = delete;

    bool Made() const { return !path_.empty(); }

private:
    std::string path_;
};
