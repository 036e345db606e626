// A job's data file as the runner reads it: mapped rather than copied, so that the
// chunks handed to the monitors point into the file's cached pages and the data
// are not copied once more on their way to the port. Where the file cannot be
// mapped, it is read in chunks into a buffer as before.
//
// The mapping is private and writable: a monitor that writes into the buffer it
// was handed changes its own copy of the page, never the file.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "windows.h"

namespace plat::spool {

class SpoolFile {
public:
    SpoolFile() = default;
    ~SpoolFile();
    SpoolFile(const SpoolFile&) = delete;
    SpoolFile& operator=(const SpoolFile&) = delete;

    // Opens the file; false when it cannot be opened.
    bool Open(const std::string& path);

    // The next at most `maxBytes` of the data (never 0 bytes before the end), or an
    // empty chunk at the end. Valid until the next call. False on a read error.
    bool Next(size_t maxBytes, BYTE** data, size_t* size);

private:
    int fd_ = -1;
    BYTE* mapped_ = nullptr;  // the file as long as it was at Open, when it could be mapped
    size_t mappedSize_ = 0;
    static constexpr size_t kWindow = 2 << 20;
    size_t populated_ = 0;      // of the mapping, mapped in ahead of the chunks
    size_t offset_ = 0;         // of the next chunk in the file
    std::vector<BYTE> buffer_;  // the chunk read past the mapping
};

}  // namespace plat::spool
