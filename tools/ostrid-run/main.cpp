// ostrid-run SCRIPT: runs the script's calls on the set-up stand-in and prints
// each call and its result; "-" reads the script from standard input. Exit code 0
// when every statement ran and every expectation held.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "installer/SetupSession.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: ostrid-run SCRIPT|-\n";
        return 2;
    }
    std::ostringstream script;
    if (std::string(argv[1]) == "-") {
        script << std::cin.rdbuf();
    } else {
        std::ifstream in(argv[1]);
        if (!in) {
            std::cerr << "ostrid-run: cannot read " << argv[1] << "\n";
            return 2;
        }
        script << in.rdbuf();
    }
    std::string report;
    const int result = plat::installer::RunScript(script.str(), report);
    std::cout << report;
    return result;
}
