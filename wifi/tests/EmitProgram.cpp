// A console program for the command runner's tests: writes the given number of
// bytes (a..z repeated) to its standard output, then the optional text to its
// standard error.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    unsigned long count = std::strtoul(argv[1], nullptr, 10);
    std::string block(65536 + 26, 0);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<char>('a' + i % 26);
    for (unsigned long sent = 0; sent < count;) {
        size_t part = count - sent < 65536 ? count - sent : 65536;
        ssize_t n = ::write(1, block.data() + sent % 26, part);
        if (n <= 0) return 3;
        sent += static_cast<unsigned long>(n);
    }
    if (argc > 2 && ::write(2, argv[2], std::strlen(argv[2])) < 0) return 4;
    return 0;
}
