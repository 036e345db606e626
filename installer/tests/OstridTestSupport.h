// What the installer actions' tests share: the run's log read back without its
// time stamps, and Windows paths of the machine root.
#pragma once

#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "machine/Paths.h"
#include "machine/Unicode.h"

namespace ostrid_test {

inline std::string WindowsFolder() {
    char folder[MAX_PATH] = {};
    GetWindowsDirectoryA(folder, MAX_PATH);
    return folder;
}

inline std::string HostPath(const std::string& windowsPath) {
    return plat::WindowsToHostPath(plat::Utf8ToUtf16(windowsPath));
}

// The whole file as bytes; empty when it does not exist.
inline std::string ReadFile(const std::string& windowsPath) {
    std::ifstream in(HostPath(windowsPath), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

inline bool Exists(const std::string& windowsPath) {
    return GetFileAttributesA(windowsPath.c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline void WriteFile(const std::string& windowsPath, const std::string& bytes) {
    std::ofstream out(HostPath(windowsPath), std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The log's lines ("\r\n" ended) as raw lines, and their texts after the stamp.
inline std::vector<std::string> RawLogLines(const std::string& name = "Ostrid.log") {
    std::string bytes = ReadFile(WindowsFolder() + "\\" + name);
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(bytes.substr(start, end - start));
    if (start < bytes.size()) lines.push_back(bytes.substr(start));
    return lines;
}

inline std::vector<std::string> LogLines(const std::string& name = "Ostrid.log") {
    std::vector<std::string> texts;
    for (const std::string& line : RawLogLines(name)) {
        size_t stamp = line.find(" : ");
        texts.push_back(stamp == std::string::npos ? line : line.substr(stamp + 3));
    }
    return texts;
}

// The log a start writes, gone: a test that looks for the log finds only its own.
inline void RemoveLog(const std::string& name = "Ostrid.log") {
    DeleteFileA((WindowsFolder() + "\\" + name).c_str());
}

// The uninstall entries of the machine, below HKEY_LOCAL_MACHINE.
inline constexpr const char* kUninstallKey =
    "software\\microsoft\\windows\\currentversion\\uninstall";

// A command line that starts a program built next to the test with one argument.
inline std::string BuiltProgramCommand(const std::string& program, const std::string& argument) {
    return "\"" + plat::testing::BuiltProgram(program) + "\" " + argument;
}

}  // namespace ostrid_test
