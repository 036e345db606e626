// Helpers of the string-table and language tests: fixtures copied into the test's
// machine root, texts shown in either width, and the library's debug lines.
#pragma once

#include <afx.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../../core/tests/CollectionsTestSupport.h"
#include "../../core/tests/FilesTestSupport.h"
#include "Debug.h"

// Copies data/strings/<name> to the Windows path (below C:\ in the machine root).
inline void CopyFixture(const char* name, const CString& windowsPath) {
    const std::filesystem::path target = HostPath(windowsPath);
    std::filesystem::create_directories(target.parent_path());
    std::filesystem::copy_file(std::filesystem::path(CONFIG_TEST_DATA) / "strings" / name, target,
                               std::filesystem::copy_options::overwrite_existing);
}

// Keeps what the library prints on its debug interface while it is installed.
class DebugLines : public CDebug {
public:
    DebugLines() : m_previous(CDebug::GetDebugItf()) { CDebug::SetDebugItf(this); }
    ~DebugLines() override { CDebug::ResetStatics(m_previous); }
    std::vector<std::string> lines;
    std::vector<DEBUG_LEVEL> levels;

protected:
    bool PrintFormatted(DEBUG_LEVEL level, CString text) override {
        lines.push_back(Shown(text));
        levels.push_back(level);
        return true;
    }

private:
    CDebug* m_previous;
};

// Sets the XML kernel for one scope.
class KernelScope {
public:
    explicit KernelScope(CXMLDocumentAbstract::XMLKernel kernel)
        : m_previous(CXMLDocumentAbstract::GetXMLKernel()) {
        CXMLDocumentAbstract::SetXMLKernel(kernel);
    }
    ~KernelScope() { CXMLDocumentAbstract::SetXMLKernel(m_previous); }
    KernelScope(const KernelScope&) = delete;
    KernelScope& operator=(const KernelScope&) = delete;

private:
    CXMLDocumentAbstract::XMLKernel m_previous;
};
