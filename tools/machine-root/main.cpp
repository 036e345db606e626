// machine-root: makes a machine root and edits its settings and registry, for the
// demo, for scripts and for tests that need a second process on one machine.
#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <windows.h>

#include "JobCommands.h"
#include "MachineSetup.h"
#include "machine/Adapters.h"
#include "machine/Devices.h"
#include "machine/Modems.h"
#include "setupapi.h"
#include "usbprint.h"
#include "machine/Root.h"
#include "machine/Unicode.h"
#include "ErrorText.h"
#include "MachineRootCheck.h"

namespace {

using tool::ErrorText;

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

// This text is data as well as help: HelpEntry looks commands up in it and CheckArguments reads
// the argument counts from it. A command's line starts with exactly two blanks, a line that
// continues an entry with three or more, and two blanks separate the arguments from a description
// on the same line. Changing that layout, or a name in it, changes what the program accepts.
const char kUsageText[] =
    "usage: machine-root [--root DIR] COMMAND\n"
    "  create                          make the root's folders and registry; every\n"
    "                                  other command needs a root made before\n"
    "  set-version 95|98|me|nt4|2000|xp|xpsp2|vista\n"
    "  set-lang LANGID                 user language, e.g. 0x0409\n"
    "  set KEY VALUE                   any machine.conf setting\n"
    "  reg get KEY [NAME]              print a value (the default one without NAME)\n"
    "  reg set KEY NAME TYPE VALUE...  TYPE: REG_SZ REG_EXPAND_SZ REG_MULTI_SZ\n"
    "                                  REG_DWORD REG_QWORD REG_BINARY (hex bytes)\n"
    "  reg list KEY                    subkeys (ending in '\\'), then values\n"
    "  reg delete KEY [NAME]           a value, or the key with everything below it\n"
    "  add-printer NAME PORT [HOST TCPPORT]\n"
    "                                  a printer of the family on a USB port (USB001),\n"
    "                                  or on a TCP/IP port to HOST:TCPPORT\n"
    "  plug-usb-printer [ROOT] VID PID SERIAL FIRMWARE [PORT]\n"
    "                   [--maker NAME] [--model NAME] [--class NAME]\n"
    "                                  plugs an emulated USB printer (ids in hex, port\n"
    "                                  USB001 by default) into the device tree and\n"
    "                                  prints its instance id and interface path; its\n"
    "                                  emulator program runs apart\n"
    "  unplug [ROOT] INSTANCEID        marks the device and its children not present\n"
    "  list-devices                    every device (instance id, present or absent),\n"
    "                                  then the present USB printing interfaces\n"
    "  list-jobs PRINTER               the printer's jobs in queue order: id, status\n"
    "                                  (and the process that has the job in hand),\n"
    "                                  pages printed/spooled, bytes, document, status text\n"
    "  restart-job PRINTER ID          queues the job again, to print from its start\n"
    "                                  (not one being printed: it is left as it is)\n"
    "  delete-job PRINTER ID           removes the job (one being printed goes as soon\n"
    "                                  as its printer lets go of it)\n"
    "  add-adapter GUID DESCRIPTION wired|wifi dhcp|static [IP/MASK]... [gw=GATEWAY]...\n"
    "                                  a network adapter (GUID in braces; replaces one\n"
    "                                  of the same GUID), with ipconfig.exe placed in\n"
    "                                  the system folder\n"
    "  list-adapters                   GUID, kind, DHCP, lease state, description, then\n"
    "                                  one line per address and gateway\n"
    "  clear-adapters                  removes every adapter\n"
    "  add-modem INSTANCEID PORT [DESCRIPTION]\n"
    "                                  a modem on PORT (COM3) under the registry's\n"
    "                                  device enumeration (ROOT\\MDMGEN\\0000) of the\n"
    "                                  NT family; replaces one of the same instance id\n"
    "KEY starts with HKLM, HKCU, HKCR, HKU or HKCC (or their long names).\n";

// The command a usage error is about: the error shows its entry of the help ("reg
// set"; "reg" until the verb is known; none before the command is).
std::string g_command;

// The lines of the help that describe a command (every verb's for "reg"), with the
// line on keys for the reg commands; empty for a command the help does not name.
std::string HelpEntry(std::string_view command) {
    std::string_view help(kUsageText);
    std::string entry, keys;
    bool in = false;
    while (!help.empty()) {
        // Every line of the help has to end with a line feed. Without one find gives npos, npos +
        // 1 is 0, and the loop would stay on the same spot for good.
        std::string_view line = help.substr(0, help.find('\n') + 1);  // with its line feed
        help.remove_prefix(line.size());
        if (line.rfind("KEY ", 0) == 0) keys = line;
        // Continuation lines are dealt with before the test for a new entry, since they begin with
        // two blanks as well. They keep the state of the entry above them.
        if (line.rfind("   ", 0) == 0) {  // the entry's line goes on
            if (in) entry += line;
            continue;
        }
        // The min keeps substr from throwing on a line shorter than two characters. In the test
        // that follows, the command must end at a blank or a line feed: "set" therefore does not
        // match "set-version", while "reg" matches the lines of all its verbs.
        const std::string_view head = line.substr(std::min<size_t>(2, line.size()));
        in = !command.empty() && line.rfind("  ", 0) == 0 && head.rfind(command, 0) == 0 &&
             head.size() > command.size() &&
             (head[command.size()] == ' ' || head[command.size()] == '\n');
        if (in) entry += line;
    }
    // The test is on the first letters, so "reg" and "reg set" both get the line about keys.
    if (!entry.empty() && command.rfind("reg", 0) == 0) entry += keys;
    return entry;
}

// The problem, then the help's entry of the command in hand (or the line that
// says how to call the program): the whole help is --help's.
int Usage(const char* problem) {
    // A null problem prints the help entry alone. The result is the usage exit code, so callers
    // can return the call itself.
    if (problem) std::fprintf(stderr, "machine-root: %s\n", problem);
    const std::string entry = HelpEntry(g_command);
    std::fputs(entry.empty() ? "usage: machine-root [--root DIR] COMMAND (machine-root --help "
                               "lists the commands)\n"
                             : entry.c_str(),
               stderr);
    return kUsage;
}

// Refuses arguments that the first line of the command's entry does not allow
// ("KEY NAME TYPE VALUE...", "NAME PORT [HOST TCPPORT]"), naming those missing or
// the first one too many; kOk when they fit.
int CheckArguments(const std::vector<std::string>& rest) {
    // g_command must be set before this call, because its help line is what the arguments are
    // measured against. Anything but 0 means the error has been printed and the caller should
    // return the value.
    const std::string entry = HelpEntry(g_command);
    if (entry.size() < 2 + g_command.size()) return kOk;
    // Skips the two blanks and the command, so the synopsis starts with the blank before its first
    // word.
    std::string synopsis = entry.substr(2 + g_command.size());
    synopsis = synopsis.substr(0, synopsis.find('\n'));
    // For "reg get" this leaves " KEY [NAME]". For "create" the description's blanks come at once,
    // so nothing is left and every argument is one too many.
    synopsis = synopsis.substr(0, synopsis.find("  "));  // two blanks start the description
    std::vector<std::string> missing;
    size_t at = 0;  // the argument that the word stands for
    for (size_t start = 0; start < synopsis.size();) {
        size_t end = synopsis.find(' ', start + 1);
        if (end == std::string::npos) end = synopsis.size();
        // start stands on the blank before the word, hence the + 1 and the - 1.
        std::string word = synopsis.substr(start + 1, end - start - 1);
        start = end;
        if (word.empty()) continue;
        // An opening bracket with no argument left ends the walk. If one is left, the rest of the
        // bracket becomes required: with "[HOST TCPPORT]" and only a host given, TCPPORT is
        // reported as missing.
        if (word.front() == '[') {
            if (at >= rest.size()) break;  // the optional ones are not given
            word.erase(0, 1);
        }
        // The dots have to go before the closing bracket is looked for: "IP/MASK]..." becomes
        // "IP/MASK]" and then "IP/MASK".
        const bool repeats = word.size() > 3 && word.compare(word.size() - 3, 3, "...") == 0;
        if (repeats) word.resize(word.size() - 3);
        if (!word.empty() && word.back() == ']') word.pop_back();
        // The position moves on even when the argument is missing, so the required words after it
        // are reported as well.
        if (at++ >= rest.size()) missing.push_back(word);
        // A repeating word takes all the arguments that are left, but it still needs at least one
        // unless it stands in brackets.
        if (repeats) at = std::max(at, rest.size());
    }
    if (!missing.empty()) {
        std::string names;
        // Joins the names as in "KEY, NAME and TYPE".
        for (size_t i = 0; i < missing.size(); ++i)
            names += (i == 0 ? "" : i + 1 == missing.size() ? " and " : ", ") + missing[i];
        return Usage((g_command + ": " + names + " missing").c_str());
    }
    // at is now the number of arguments the synopsis has room for, so rest[at] is the first one
    // too many.
    if (at < rest.size()) return Usage((g_command + ": unexpected argument " + rest[at]).c_str());
    return kOk;
}

// Every command but create works on a root that is there: looking at a root, or
// changing something in it, never makes one. kOk, or kFailed once said why.
int NeedRoot() { return tool::MachineRootIsThere("machine-root") ? kOk : kFailed; }

int FailedSettings() {
    std::fprintf(stderr, "machine-root: cannot write %s/machine.conf\n", plat::RootPath().c_str());
    return kFailed;
}

int Failed(const std::string& what, LONG code) {
    std::fprintf(stderr, "machine-root: %s failed (%s)\n", what.c_str(),
                 ErrorText(static_cast<DWORD>(code)).c_str());
    return kFailed;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, so the result does not depend on the locale; other bytes must
        // match exactly.
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// "HKLM\Software\X" -> HKEY_LOCAL_MACHINE and "Software\X".
bool SplitKey(std::string_view path, HKEY* root, std::u16string* subKey) {
    // Each root is known by a short and a long name, and either may be written in any case.
    static const struct {
        const char* shortName;
        const char* longName;
        HKEY key;
    } kRoots[] = {
        {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
        {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
        {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
        {"HKU", "HKEY_USERS", HKEY_USERS},
        {"HKCC", "HKEY_CURRENT_CONFIG", HKEY_CURRENT_CONFIG},
    };
    size_t slash = path.find('\\');
    // Without a backslash slash is npos, so the head is the whole path and the subkey comes out
    // empty. The path then means the root key itself.
    std::string_view head = path.substr(0, slash);
    for (const auto& r : kRoots) {
        if (EqualsIgnoringCase(head, r.shortName) || EqualsIgnoringCase(head, r.longName)) {
            *root = r.key;
            *subKey = slash == std::string_view::npos ? std::u16string()
                                                      : plat::Utf8ToUtf16(path.substr(slash + 1));
            return true;
        }
    }
    return false;
}

std::string TypeName(DWORD type) {
    switch (type) {
        case REG_NONE:
            return "REG_NONE";
        case REG_SZ:
            return "REG_SZ";
        case REG_EXPAND_SZ:
            return "REG_EXPAND_SZ";
        case REG_BINARY:
            return "REG_BINARY";
        case REG_DWORD:
            return "REG_DWORD";
        case REG_DWORD_BIG_ENDIAN:
            return "REG_DWORD_BIG_ENDIAN";
        case REG_MULTI_SZ:
            return "REG_MULTI_SZ";
        case REG_QWORD:
            return "REG_QWORD";
        default:
            // A type without a name is shown by its number, so listing a key does not fail on it.
            return "type " + std::to_string(type);
    }
}

std::string Hex(const std::vector<BYTE>& data) {
    std::string out;
    // Two hex digits and the terminator.
    char buf[3];
    for (BYTE b : data) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// The strings of string data, split at the terminators (one for REG_SZ).
std::vector<std::string> Strings(const std::vector<BYTE>& data) {
    // The division drops an odd byte at the end, which cannot form a whole UTF-16 unit.
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(u'\0', start);
        // Registry data need not end with a terminator; the last string then runs to the end of
        // the data.
        if (end == std::u16string::npos) end = text.size();
        // An empty string marks the end of a list, so "a", "b" and the closing terminator give two
        // strings, and whatever follows is ignored.
        if (end == start) break;
        out.push_back(plat::Utf16ToUtf8(std::u16string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return out;
}

// Lines for a value: one for most types, one per string for REG_MULTI_SZ.
std::vector<std::string> Format(DWORD type, const std::vector<BYTE>& data) {
    switch (type) {
        case REG_SZ:
        case REG_EXPAND_SZ: {
            auto parts = Strings(data);
            // Data without any text still gives one line, an empty one.
            return {parts.empty() ? std::string() : parts.front()};
        }
        case REG_MULTI_SZ:
            return Strings(data);
        case REG_DWORD:
        case REG_DWORD_BIG_ENDIAN:
            // A number whose data has the wrong size is not read as a number; it leaves the switch
            // and is shown in hex.
            if (data.size() == 4) {
                // The bytes 01 02 00 00 are 513 as REG_DWORD and 16908288 as the big-endian type.
                // The top byte is converted before the shift because it would otherwise be shifted
                // into the sign bit of an int.
                DWORD v =
                    type == REG_DWORD
                        ? DWORD(data[0] | data[1] << 8 | data[2] << 16 | DWORD(data[3]) << 24)
                        : DWORD(data[3] | data[2] << 8 | data[1] << 16 | DWORD(data[0]) << 24);
                return {std::to_string(v)};
            }
            break;
        case REG_QWORD:
            if (data.size() == 8) {
                uint64_t v = 0;
                // Goes from the highest byte down, since the lowest one is stored first.
                for (int i = 7; i >= 0; --i) v = (v << 8) | data[i];
                return {std::to_string(v)};
            }
            break;
        default:
            break;
    }
    return {Hex(data)};
}

bool ParseNumber(const std::string& text, uint64_t max, uint64_t* out) {
    // strtoull would accept a minus and wrap "-1" to the largest value, so the sign is refused up
    // front.
    if (text.empty() || text[0] == '-') return false;
    errno = 0;
    char* end = nullptr;
    // Base 0 reads "1033" and "0x409" as the same number, and a leading 0 as octal. Unread text,
    // an overflow or a value above max all give false and leave out unchanged.
    unsigned long long v = std::strtoull(text.c_str(), &end, 0);
    if (errno || !end || *end || v > max) return false;
    *out = v;
    return true;
}

bool ParseHex(const std::string& text, std::vector<BYTE>* out) {
    // Each byte needs two digits, so "abc" is refused, while an empty text gives no bytes and is
    // accepted.
    if (text.size() % 2) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = digit(text[i]);
        int lo = digit(text[i + 1]);
        // The bytes before a bad digit are already in out by now, so a caller must not use it
        // after false.
        if (hi < 0 || lo < 0) return false;
        out->push_back(static_cast<BYTE>(hi << 4 | lo));
    }
    return true;
}

void AppendText(std::vector<BYTE>* data, const std::string& utf8) {
    std::u16string text = plat::Utf8ToUtf16(utf8);
    // The terminator is part of the stored data: "AB" takes 3 units, which is 6 bytes.
    text.push_back(u'\0');
    const BYTE* p = reinterpret_cast<const BYTE*>(text.data());
    data->insert(data->end(), p, p + text.size() * 2);
}

int RegGet(const std::string& path, HKEY root, const std::u16string& subKey, const char* name) {
    HKEY key;
    if (LONG rc = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_QUERY_VALUE, &key)) {
        return Failed("opening " + path, rc);
    }
    // An empty value name stands for the key's default value.
    std::u16string valueName = name ? plat::Utf8ToUtf16(name) : std::u16string();
    DWORD type = 0;
    DWORD size = 0;
    // Without a buffer the call only reports the type and the size, which the loop below uses for
    // its first attempt.
    LONG rc = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, nullptr, &size);
    std::vector<BYTE> data(size);
    // Another process may change the value between the two calls.
    for (int attempt = 0; attempt < 10 && (rc == ERROR_SUCCESS || rc == ERROR_MORE_DATA);
         ++attempt) {
        // When the value has grown, the failed call has put the new size into size, so the next
        // turn asks with a larger buffer. After ten turns the last error is reported.
        data.resize(size);
        rc = RegQueryValueExW(key, valueName.c_str(), nullptr, &type, data.data(), &size);
        if (rc == ERROR_SUCCESS) break;
    }
    // The key is closed before the result is looked at, so a failed read releases it too.
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) return Failed("reading " + path + " " + (name ? name : ""), rc);
    // The value may have shrunk since its size was asked for, so bytes beyond what was really read
    // are cut off.
    data.resize(size);
    for (const auto& line : Format(type, data)) std::printf("%s\n", line.c_str());
    return kOk;
}

int RegSet(const std::string& path, HKEY root, const std::u16string& subKey, const char* name,
           const std::string& typeName, const std::vector<std::string>& args) {
    DWORD type;
    // The data is built completely before the key is created, so a wrong type or value cannot
    // leave a new, empty key behind.
    std::vector<BYTE> data;
    uint64_t number = 0;
    if (EqualsIgnoringCase(typeName, "REG_SZ") || EqualsIgnoringCase(typeName, "REG_EXPAND_SZ")) {
        if (args.size() != 1) return Usage("one text expected");
        type = EqualsIgnoringCase(typeName, "REG_SZ") ? REG_SZ : REG_EXPAND_SZ;
        AppendText(&data, args[0]);
    } else if (EqualsIgnoringCase(typeName, "REG_MULTI_SZ")) {
        type = REG_MULTI_SZ;
        for (const auto& arg : args) {
            // An empty string inside the list would look like its end, and the strings after it
            // would be lost to a reader.
            if (arg.empty()) return Usage("REG_MULTI_SZ strings cannot be empty");
            AppendText(&data, arg);
        }
        // These two zero bytes are one UTF-16 terminator, the one that closes the list after the
        // terminator of its last string.
        data.push_back(0);
        data.push_back(0);
    } else if (EqualsIgnoringCase(typeName, "REG_DWORD") ||
               EqualsIgnoringCase(typeName, "REG_QWORD")) {
        bool dword = EqualsIgnoringCase(typeName, "REG_DWORD");
        type = dword ? REG_DWORD : REG_QWORD;
        if (args.size() != 1 || !ParseNumber(args[0], dword ? 0xFFFFFFFFull : ~0ull, &number)) {
            return Usage("a number expected (decimal or 0x hex)");
        }
        // Writes the low byte first: 0x409 as REG_DWORD becomes 09 04 00 00.
        for (int i = 0; i < (dword ? 4 : 8); ++i) data.push_back(BYTE(number >> (8 * i)));
    } else if (EqualsIgnoringCase(typeName, "REG_BINARY")) {
        type = REG_BINARY;
        if (args.size() != 1 || !ParseHex(args[0], &data)) return Usage("hex bytes expected");
    } else {
        return Usage(("unknown type " + typeName).c_str());
    }
    HKEY key;
    // Creates the key when it is missing and opens it otherwise, so reg set needs no separate step
    // to make one.
    if (LONG rc = RegCreateKeyExW(root, subKey.c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                                  nullptr)) {
        return Failed("creating " + path, rc);
    }
    // An empty name on the command line sets the key's default value.
    std::u16string valueName = plat::Utf8ToUtf16(name);
    LONG rc = RegSetValueExW(key, valueName.c_str(), 0, type, data.data(),
                             static_cast<DWORD>(data.size()));
    RegCloseKey(key);
    return rc ? Failed("setting " + path + " " + name, rc) : kOk;
}

int RegList(const std::string& path, HKEY root, const std::u16string& subKey) {
    HKEY key;
    if (LONG rc = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_READ, &key)) {
        return Failed("opening " + path, rc);
    }
    // A key name has at most 255 characters, so 256 leaves room for the terminator.
    WCHAR name[256];
    LONG rc = ERROR_SUCCESS;
    for (DWORD i = 0; rc == ERROR_SUCCESS; ++i) {
        // The call replaces cch with the length of the name it found, so the full room has to be
        // stated again on each turn.
        DWORD cch = 256;
        rc = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS) {
            std::printf("%s\\\n", plat::Utf16ToUtf8(std::u16string_view(name, cch)).c_str());
        }
    }
    DWORD maxName = 0, maxData = 0;
    // Running out of items is how the subkeys end normally. With another error rc stays as it is,
    // which skips the values and is reported at the end.
    if (rc == ERROR_NO_MORE_ITEMS) {
        rc = RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              &maxName, &maxData, nullptr, nullptr);
    }
    // The reported longest name does not count the terminator, hence the + 1 here and in the count
    // given to each call.
    std::u16string valueName(maxName + 1, u'\0');
    std::vector<BYTE> data(maxData);
    for (DWORD i = 0; rc == ERROR_SUCCESS; ++i) {
        // All three are set anew on each turn, because the call overwrites them with the figures
        // of the value it returns.
        DWORD cch = maxName + 1, type = 0, size = maxData;
        rc = RegEnumValueW(key, i, valueName.data(), &cch, nullptr, &type, data.data(), &size);
        if (rc != ERROR_SUCCESS) break;
        std::string line = cch ? plat::Utf16ToUtf8(valueName.substr(0, cch)) : "(default)";
        line += '\t';
        line += TypeName(type);
        line += '\t';
        // The buffer is sized for the largest value, so only the first size bytes belong to this
        // one.
        auto lines = Format(type, std::vector<BYTE>(data.begin(), data.begin() + size));
        for (size_t n = 0; n < lines.size(); ++n) {
            // The strings of a list are joined by a visible \0, so that each value stays on one
            // line.
            if (n) line += "\\0";
            line += lines[n];
        }
        std::printf("%s\n", line.c_str());
    }
    RegCloseKey(key);
    return rc == ERROR_NO_MORE_ITEMS ? kOk : Failed("listing " + path, rc);
}

int RegDelete(const std::string& path, HKEY root, const std::u16string& subKey, const char* name) {
    // With a name only that value is deleted and the key stays; without one the key goes with
    // everything below it.
    if (name) {
        HKEY key;
        if (LONG rc = RegOpenKeyExW(root, subKey.c_str(), 0, KEY_SET_VALUE, &key)) {
            return Failed("opening " + path, rc);
        }
        std::u16string valueName = plat::Utf8ToUtf16(name);
        LONG rc = RegDeleteValueW(key, valueName.c_str());
        RegCloseKey(key);
        return rc ? Failed("deleting " + path + " " + name, rc) : kOk;
    }
    // An empty subkey means the path named just a root such as HKLM, which is refused before
    // anything is deleted.
    if (subKey.empty()) return Usage("a predefined key cannot be deleted");
    LONG rc = RegDeleteTreeW(root, subKey.c_str());
    return rc ? Failed("deleting " + path, rc) : kOk;
}

int Reg(const std::vector<std::string>& args) {
    if (args.empty()) return Usage("reg: get, set, list or delete missing");
    const std::string& verb = args[0];
    if (verb != "get" && verb != "set" && verb != "list" && verb != "delete")
        return Usage(("unknown reg verb " + verb).c_str());
    // From here on the verb belongs to the command, so the argument check and the usage errors use
    // the help line of this verb alone.
    g_command = "reg " + verb;
    // The indexing below relies on this check: a key is there for each verb, and reg set has a
    // name, a type and at least one value too.
    if (int rc = CheckArguments(std::vector<std::string>(args.begin() + 1, args.end()))) return rc;
    const std::string& path = args[1];
    HKEY root;
    std::u16string subKey;
    if (!SplitKey(path, &root, &subKey)) return Usage(("unknown root key in " + path).c_str());
    bool get = verb == "get", set = verb == "set", list = verb == "list";
    // The root is checked after the arguments, so a typing error is explained even where no root
    // exists, and before the first registry call.
    if (int rc = NeedRoot()) return rc;
    // Three arguments mean that a value name was given; null asks for the default value.
    if (get) return RegGet(path, root, subKey, args.size() == 3 ? args[2].c_str() : nullptr);
    if (set) {
        return RegSet(path, root, subKey, args[2].c_str(), args[3],
                      std::vector<std::string>(args.begin() + 4, args.end()));
    }
    if (list) return RegList(path, root, subKey);
    return RegDelete(path, root, subKey, args.size() == 3 ? args[2].c_str() : nullptr);
}

int Create() {
    std::string root = plat::RootPath();
    HKEY key;
    // Create does not ask for an existing root as the other commands do. This first registry call
    // is the step that brings the registry into being, and the key itself is closed again unused.
    if (LONG rc = RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"SOFTWARE", 0, KEY_READ, &key)) {
        return Failed("making the registry in " + root, rc);
    }
    RegCloseKey(key);
    // The Windows folder (with its system and temporary folders) appears on first use.
    WCHAR folder[MAX_PATH];
    // The calls are made for the folders that appear with them. The paths are not needed, so one
    // buffer takes all three.
    if (!GetWindowsDirectoryW(folder, MAX_PATH) || !GetSystemDirectoryW(folder, MAX_PATH) ||
        !GetTempPathW(MAX_PATH, folder)) {
        return Failed("making the Windows folder in " + root, static_cast<LONG>(GetLastError()));
    }
    plat::net::PlaceIpconfig();  // the system's own commands, where they are built
    std::printf("%s\n", root.c_str());
    return kOk;
}

// A dotted-decimal IPv4 address.
bool IsAddress(const std::string& text) {
    int parts = 0;
    size_t at = 0;
    // Allowing at to equal the size catches a final dot: in "1.2.3." the last part starts at the
    // end, is empty and is refused.
    while (at <= text.size()) {
        size_t dot = text.find('.', at);
        if (dot == std::string::npos) dot = text.size();
        std::string part = text.substr(at, dot - at);
        // The length and digit tests come before stoi, so it gets one to three digits and cannot
        // throw.
        if (part.empty() || part.size() > 3 ||
            part.find_first_not_of("0123456789") != std::string::npos || std::stoi(part) > 255) {
            return false;
        }
        ++parts;
        at = dot + 1;
    }
    return parts == 4;
}

int AddAdapter(const std::vector<std::string>& rest) {
    if (rest.size() < 4) return Usage("add-adapter needs GUID DESCRIPTION KIND DHCP");
    plat::net::Adapter a;
    a.name = rest[0];
    a.description = rest[1];
    // Checks only the braces, that something stands between them, and that no blank or line break
    // occurs. ListAdapters prints its fields with blanks between them, so the name has to be free
    // of them; the description may hold some because it comes last.
    if (a.name.size() < 3 || a.name.front() != '{' || a.name.back() != '}' ||
        a.name.find_first_of(" \n\r") != std::string::npos) {
        return Usage("the adapter's name is a GUID in braces");
    }
    if (a.description.find_first_of("\n\r") != std::string::npos) {
        return Usage("a description cannot hold line breaks");
    }
    if (rest[2] != "wired" && rest[2] != "wifi") return Usage("the kind is wired or wifi");
    if (rest[3] != "dhcp" && rest[3] != "static") return Usage("DHCP is dhcp or static");
    a.wifi = rest[2] == "wifi";
    a.dhcp = rest[3] == "dhcp";
    for (size_t i = 4; i < rest.size(); ++i) {
        const std::string& item = rest[i];
        if (item.rfind("gw=", 0) == 0) {
            if (!IsAddress(item.substr(3))) return Usage(("bad gateway " + item).c_str());
            a.gateways.push_back(item.substr(3));
            continue;
        }
        size_t slash = item.find('/');
        // The mask is written in dotted decimal like the address, so a prefix length such as /24
        // is refused.
        if (slash == std::string::npos || !IsAddress(item.substr(0, slash)) ||
            !IsAddress(item.substr(slash + 1))) {
            return Usage(("bad address " + item + " (IP/MASK)").c_str());
        }
        a.addresses.push_back({item.substr(0, slash), item.substr(slash + 1)});
    }
    // The limit holds for addresses and gateways separately, not for their sum.
    if (a.addresses.size() > plat::net::kMaxAddressesPerAdapter ||
        a.gateways.size() > plat::net::kMaxAddressesPerAdapter) {
        return Usage("too many addresses");
    }
    if (int rc = NeedRoot()) return rc;
    if (plat::net::Adapters().size() >= plat::net::kMaxAdapters) {
        return Usage("the machine has the most adapters it keeps");
    }
    if (!plat::net::AddAdapter(a)) {
        std::fprintf(stderr, "machine-root: cannot write the adapters of %s\n",
                     plat::RootPath().c_str());
        return kFailed;
    }
    return kOk;
}

int AddModem(const std::vector<std::string>& rest) {
    if (rest.size() < 2 || rest.size() > 3) return Usage("add-modem needs INSTANCEID PORT");
    plat::ModemSeed modem;
    modem.instanceId = rest[0];
    modem.portName = rest[1];
    // Without a third argument the description keeps the value that the seed starts with.
    if (rest.size() == 3) modem.description = rest[2];
    if (int rc = NeedRoot()) return rc;
    const DWORD rc = plat::SeedModem(modem);
    // This code is taken as a mistake in the arguments and ends with the usage code 2; the others
    // count as failures and end with 1.
    if (rc == ERROR_INVALID_PARAMETER)
        return Usage("the instance id has no empty part, and no text holds line breaks");
    return rc ? Failed("adding the modem " + rest[0], static_cast<LONG>(rc)) : kOk;
}

int ListAdapters() {
    if (int rc = NeedRoot()) return rc;
    for (const plat::net::Adapter& a : plat::net::Adapters()) {
        std::printf("%s %s %s %s %s\n", a.name.c_str(), a.wifi ? "wifi" : "wired",
                    a.dhcp ? "dhcp" : "static", a.released ? "released" : "leased",
                    a.description.c_str());
        for (const auto& ip : a.addresses) {
            std::printf("  %s/%s\n", ip.address.c_str(), ip.mask.c_str());
        }
        for (const auto& gw : a.gateways) std::printf("  gw=%s\n", gw.c_str());
    }
    return kOk;
}

}  // namespace

// The printing road (language monitor, driver, port monitors) and one printer of
// the family on a USB port, or on a TCP/IP port when a host and port are given.
int AddPrinter(const std::vector<std::string>& args) {
    std::u16string printer = plat::Utf8ToUtf16(args[0]), port = plat::Utf8ToUtf16(args[1]);
    uint64_t number = 0;
    // Four arguments mean a host and a port. The port must be from 1 to 65535, and it is checked
    // before anything is installed.
    if (args.size() == 4 && (!ParseNumber(args[3], 0xFFFF, &number) || number == 0))
        return Usage(("bad port number " + args[3]).c_str());
    if (int rc = NeedRoot()) return rc;
    // The shared printing parts go in first, on each call, and a failure there ends the command
    // before a printer is added.
    if (DWORD rc = demo::InstallPrintingRoad())
        return Failed("installing the printing road", static_cast<LONG>(rc));
    DWORD rc;
    // The argument check has let through either two or four arguments, because a host without a
    // port is refused there. The other branch can therefore rely on args[2] and on the number read
    // above.
    if (args.size() == 2) {
        rc = demo::AddUsbPrinter(printer, port);
    } else {
        rc = demo::AddTcpPrinter(printer, port, plat::Utf8ToUtf16(args[2]),
                                 static_cast<DWORD>(number));
    }
    return rc ? Failed("adding the printer " + args[0], static_cast<LONG>(rc)) : kOk;
}

namespace {

bool ParseHexId(const std::string& text, uint16_t* out) {
    std::string digits =
        text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0 ? text.substr(2) : text;
    // At most four digits are left once the prefix is off. A sign is refused here because it would
    // otherwise end up behind the prefix that is put back below.
    if (digits.empty() || digits.size() > 4 || digits[0] == '-' || digits[0] == '+') return false;
    uint64_t v = 0;
    // The prefix makes ParseNumber read hex in each case: "0010" is 16 here, where a bare leading
    // zero would make it octal 8.
    if (!ParseNumber("0x" + digits, 0xFFFF, &v)) return false;
    *out = static_cast<uint16_t>(v);
    return true;
}

// The device commands also take the root as their first argument.
void TakeRootArgument(std::vector<std::string>* rest, size_t fewest, size_t most) {
    // fewest and most count the arguments without the root, so a root is looked for only when
    // there is room for one more. Other counts are left to the caller's own check.
    if (rest->size() < fewest + 1 || rest->size() > most + 1) return;
    std::error_code ec;
    // With five arguments the printer command could mean a root and four values, or four values
    // and a port. An existing folder in first place decides for the root.
    if (!std::filesystem::is_directory((*rest)[0], ec)) return;
    auto absolute = std::filesystem::absolute((*rest)[0], ec);
    setenv("PLATFORM_ROOT", ec ? (*rest)[0].c_str() : absolute.c_str(), 1);
    // The cached root is dropped right after the variable changes, so the calls that follow work
    // on the new one. The argument is then removed, and the caller sees the same list with or
    // without a root.
    plat::ResetRootCache();
    rest->erase(rest->begin());
}

int PlugUsbPrinter(std::vector<std::string> args) {
    plat::UsbPrinterPlug plug;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The named options may stand anywhere between the others; what is left keeps its order in
        // rest.
        if (a != "--maker" && a != "--model" && a != "--class") {
            rest.push_back(a);
            continue;
        }
        if (i + 1 >= args.size() || args[i + 1].empty())
            return Usage((a + " needs a name").c_str());
        (a == "--maker"   ? plug.manufacturer
         : a == "--model" ? plug.model
                          : plug.printerClass) = args[++i];
    }
    // Runs after the options are taken out, since their names and values would upset the count of
    // arguments.
    TakeRootArgument(&rest, 4, 5);
    if (rest.size() != 4 && rest.size() != 5)
        return Usage("plug-usb-printer needs VID PID SERIAL FIRMWARE [PORT]");
    if (!ParseHexId(rest[0], &plug.vendorId) || !ParseHexId(rest[1], &plug.productId))
        return Usage("vendor and product ids are up to four hex digits");
    plug.serial = rest[2];
    plug.firmware = rest[3];
    // Without a fifth argument the port keeps the value that the plug starts with.
    if (rest.size() == 5) plug.port = rest[4];
    if (int rc = NeedRoot()) return rc;
    plat::PluggedUsbPrinter plugged;
    if (DWORD rc = plat::PlugUsbPrinter(plug, &plugged))
        return Failed("plugging the printer", static_cast<LONG>(rc));
    std::printf("%s\n%s\n", plugged.usbInstanceId.c_str(), plugged.interfacePath.c_str());
    return kOk;
}

int Unplug(std::vector<std::string> rest) {
    // Only a second argument makes the first one a root. A single argument is taken as the
    // instance id, even if a folder has that name.
    TakeRootArgument(&rest, 1, 1);
    if (rest.size() != 1) return Usage("unplug needs an instance id");
    if (int rc = NeedRoot()) return rc;
    DWORD rc = plat::UnplugDevice(rest[0]);
    return rc ? Failed("unplugging " + rest[0], static_cast<LONG>(rc)) : kOk;
}

// What the device-installation functions show this process.
int ListDevices() {
    if (int rc = NeedRoot()) return rc;
    // DIGCF_PRESENT is left out, so the set also holds devices that have been unplugged.
    HDEVINFO set = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES);
    if (set == INVALID_HANDLE_VALUE)
        return Failed("listing devices", static_cast<LONG>(GetLastError()));
    SP_DEVINFO_DATA info{};
    // The setup functions require the caller to fill in the structure's size before the first
    // call.
    info.cbSize = sizeof info;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &info); ++i) {
        char id[MAX_DEVICE_ID_LEN];
        if (!SetupDiGetDeviceInstanceIdA(set, &info, id, sizeof id, nullptr)) continue;
        DEVINST node;
        // A normal lookup finds a device node only while the device is present, which gives the
        // second column.
        bool present = CM_Locate_DevNodeA(&node, id, CM_LOCATE_DEVNODE_NORMAL) == CR_SUCCESS;
        std::printf("%s\t%s\n", id, present ? "present" : "absent");
    }
    SetupDiDestroyDeviceInfoList(set);
    // This second set is narrower: only the USB printing interfaces of devices that are present.
    set = SetupDiGetClassDevsW(&GUID_DEVINTERFACE_USBPRINT, nullptr, nullptr,
                               DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE)
        return Failed("listing interfaces", static_cast<LONG>(GetLastError()));
    SP_DEVICE_INTERFACE_DATA iface{};
    iface.cbSize = sizeof iface;
    for (DWORD i = 0;
         SetupDiEnumDeviceInterfaces(set, nullptr, &GUID_DEVINTERFACE_USBPRINT, i, &iface); ++i) {
        // The structure ends in a path of variable length, so it is laid over a larger buffer,
        // aligned for its members.
        alignas(8) char buffer[1024];
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A*>(buffer);
        // The size wanted here is that of the fixed structure, while the call below gets the size
        // of the whole buffer.
        detail->cbSize = sizeof *detail;
        if (SetupDiGetDeviceInterfaceDetailA(set, &iface, detail, sizeof buffer, nullptr, nullptr))
            std::printf("interface\t%s\n", detail->DevicePath);
    }
    SetupDiDestroyDeviceInfoList(set);
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (!args.empty() && (args[0] == "--help" || args[0] == "-h")) {
        std::fputs(kUsageText, stdout);
        return kOk;
    }
    // The option counts only in front of the command; later on it would be taken for one of the
    // command's arguments.
    if (!args.empty() && (args[0] == "--root" || args[0].rfind("--root=", 0) == 0)) {
        std::string dir;
        if (args[0] == "--root") {
            if (args.size() < 2 || args[1].empty()) return Usage("--root needs a folder");
            dir = args[1];
            args.erase(args.begin(), args.begin() + 2);
        } else {
            // 7 is the length of "--root=".
            dir = args[0].substr(7);
            args.erase(args.begin());
            if (dir.empty()) return Usage("--root needs a folder");
        }
        std::error_code ec;
        auto absolute = std::filesystem::absolute(dir, ec);
        // The root goes into the environment as an absolute path, or as it was typed if none can
        // be formed. Resetting the cache makes the calls that follow look the root up again.
        setenv("PLATFORM_ROOT", ec ? dir.c_str() : absolute.c_str(), 1);
        plat::ResetRootCache();
    }
    if (args.empty()) return Usage("no command");
    const std::string& command = args[0];
    std::vector<std::string> rest(args.begin() + 1, args.end());
    // A command with a blank is refused because "reg set" typed as one argument would otherwise
    // match a help entry.
    if (command.find(' ') != std::string::npos || HelpEntry(command).empty())
        return Usage(("bad command: " + command).c_str());
    // Set only once the command is known; until then a usage error prints the general line instead
    // of an entry.
    g_command = command;
    // The device commands' optional root comes first; they count their own arguments.
    // Every other command below has the arguments its entry names.
    if (command != "reg" && command != "plug-usb-printer" && command != "unplug") {
        // Past this check the branches below can index rest without looking at its size, as far as
        // their help line requires arguments.
        if (int rc = CheckArguments(rest)) return rc;
    }
    if (command == "create") return Create();
    if (command == "set-version") {
        static const char* const kVersions[] = {"95",   "98", "me",    "nt4",
                                                "2000", "xp", "xpsp2", "vista"};
        for (const char* v : kVersions) {
            if (!EqualsIgnoringCase(rest[0], v)) continue;
            if (int rc = NeedRoot()) return rc;
            // Stores the spelling of the table, so "XP" is written as "xp".
            return plat::SetSetting("version", v) ? kOk : FailedSettings();
        }
        return Usage(("unknown version " + rest[0]).c_str());
    }
    if (command == "set-lang") {
        uint64_t lang = 0;
        if (!ParseNumber(rest[0], 0xFFFF, &lang) || lang == 0) {
            return Usage(("bad language id " + rest[0]).c_str());
        }
        // Room for "0x", four digits and the terminator, 7 characters in all: 1033 becomes
        // "0x0409".
        char text[8];
        std::snprintf(text, sizeof text, "0x%04x", static_cast<unsigned>(lang));
        if (int rc = NeedRoot()) return rc;
        return plat::SetSetting("langid", text) ? kOk : FailedSettings();
    }
    if (command == "set") {
        const std::string& key = rest[0];
        // The value may hold '=' or '#', which the name may not; line breaks are refused in both.
        if (key.empty() || key.find_first_of("=\n\r#") != std::string::npos ||
            rest[1].find_first_of("\n\r") != std::string::npos) {
            return Usage("a setting name cannot be empty or hold '=', '#' or line breaks");
        }
        if (int rc = NeedRoot()) return rc;
        return plat::SetSetting(key, rest[1]) ? kOk : FailedSettings();
    }
    if (command == "reg") return Reg(rest);
    if (command == "add-adapter") return AddAdapter(rest);
    if (command == "list-adapters") return ListAdapters();
    if (command == "clear-adapters") {
        // Clearing writes an empty list of adapters and still needs a root made before.
        if (int rc = NeedRoot()) return rc;
        return plat::net::SetAdapters({}) ? kOk : kFailed;
    }
    if (command == "add-modem") return AddModem(rest);
    if (command == "plug-usb-printer") return PlugUsbPrinter(rest);
    if (command == "unplug") return Unplug(rest);
    if (command == "list-devices") return ListDevices();
    if (command == "add-printer") return AddPrinter(rest);
    if (command == "list-jobs" || command == "restart-job" || command == "delete-job") {
        // Checked here once for the three job commands, which do not look for the root themselves.
        if (int rc = NeedRoot()) return rc;
        if (command == "list-jobs") return tool::ListJobs(rest[0]);
        if (command == "restart-job") return tool::RestartJob(rest[0], rest[1]);
        return tool::DeleteJob(rest[0], rest[1]);
    }
    // Reached only by a command that the help names but no branch above handles, so a new command
    // needs both its help entry and its branch.
    return Usage(("bad command: " + command).c_str());
}
