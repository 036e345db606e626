// ostrid-run SCRIPT: runs the script's calls on the set-up stand-in and prints
// each call and its result; "-" reads the script from standard input. Exit code 0
// when every statement ran and every expectation held, 2 when the script cannot
// be read (missing, a folder, a read error).
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "installer/SetupSession.h"

namespace {

// The whole of the file; false, with errno, when it cannot be read to its end.
bool ReadAll(std::FILE* file, std::string& text) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    return !std::ferror(file);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ostrid-run SCRIPT|-\n";
        return 2;
    }
    const bool fromInput = std::string(argv[1]) == "-";
    std::string script;
    std::FILE* file = fromInput ? stdin : std::fopen(argv[1], "rb");
    const bool read = file && ReadAll(file, script);
    const int error = errno;
    if (file && !fromInput) std::fclose(file);
    if (!read) {
        std::cerr << "ostrid-run: cannot read " << (fromInput ? "the standard input" : argv[1])
                  << " (" << std::strerror(error) << ")\n";
        return 2;
    }
    std::string report;
    const int result = plat::installer::RunScript(script, report);
    std::cout << report;
    return result;
}
