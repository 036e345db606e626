// The table of programs the layer plays itself, filled by the rooms that play them.
#include <map>
#include <mutex>

#include "plat/Paths.h"
#include "plat/ProcessHook.h"

namespace plat {

namespace {

struct Table {
    std::mutex lock;
    // Keyed by the upper-cased name.
    std::map<std::u16string, EmulatedProgram> programs;
};

Table& Programs() {
    static Table table;
    return table;
}

std::u16string Key(std::u16string_view name) {
    std::u16string key;
    for (char16_t c : name) key.push_back(UpcaseChar(c));
    return key;
}

// The file name of a program path without its folder and without ".exe".
std::u16string_view BareName(std::u16string_view program) {
    size_t slash = program.find_last_of(u"\\/:");
    if (slash != std::u16string_view::npos) program.remove_prefix(slash + 1);
    if (program.size() > 4 && NamesEqualNoCase(program.substr(program.size() - 4), u".exe"))
        program.remove_suffix(4);
    return program;
}

}  // namespace

void RegisterEmulatedProgram(std::u16string_view name, EmulatedProgram program) {
    Table& t = Programs();
    std::lock_guard<std::mutex> guard(t.lock);
    t.programs[Key(name)] = std::move(program);
}

std::optional<DWORD> RunEmulatedProgram(std::u16string_view program,
                                        const std::vector<std::u16string>& args,
                                        std::u16string_view directory) {
    EmulatedProgram run;
    {
        Table& t = Programs();
        std::lock_guard<std::mutex> guard(t.lock);
        auto it = t.programs.find(Key(BareName(program)));
        if (it == t.programs.end()) return std::nullopt;
        run = it->second;
    }
    // Run outside the lock: the program may start others.
    return run(args, directory);
}

}  // namespace plat
