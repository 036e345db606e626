// Where OutputDebugString goes inside the process: tests capture it here.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "win32/types.h"

namespace plat {

// Whether debugger output goes anywhere now (a capture, standard error or the root's
// debug log). A caller that traces a great deal asks once and skips building its lines
// when nobody reads them.
PLATFORM_API bool DebugOutputWanted();

// Collects every debugger output of the process (as UTF-8) while it lives.
class PLATFORM_API DebugCapture {
public:
    DebugCapture();
    ~DebugCapture();
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    // Everything captured so far, in order, one entry per call.
    std::vector<std::string> Lines() const;
    // All entries joined.
    std::string Text() const;
    void Clear();

    void Append(const std::string& text);

private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

}  // namespace plat
