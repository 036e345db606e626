// Helpers of the device record tests: fixtures copied into the test's machine
// root, and texts shown in either width.
#pragma once

#include <afx.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "../../core/tests/CollectionsTestSupport.h"
#include "../../core/tests/FilesTestSupport.h"
#include "machine/Root.h"

// Copies data/<name> to the Windows path (below C:\ in the machine root).
inline void CopyDevicesFixture(const char* name, const CString& windowsPath) {
    const std::filesystem::path target = HostPath(windowsPath);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::filesystem::path(DEVICES_TEST_DATA) / name, target,
                               std::filesystem::copy_options::overwrite_existing);
}
