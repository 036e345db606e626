// The wizard log the wireless library writes, read back whole (empty when there
// is none).
#pragma once

#include <fstream>
#include <iterator>
#include <string>

#include "machine/Paths.h"

namespace airbrack_test {

inline std::string LogFile() {
    std::ifstream in(plat::WindowsToHostPath(u"C:\\WINDOWS\\CorvaneWizmora.log"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace airbrack_test
