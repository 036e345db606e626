// INI files of the application's profile settings.
#include "AppProfileIni.h"

#include <windows.h>

#include <mutex>
#include <vector>

namespace afx_detail {
namespace {

// A larger file is not a settings file: reads stop there and writes are refused,
// so that a damaged file is never cut short.
constexpr DWORD kMaxIniSize = 4u * 1024 * 1024;

// One process changes a file at a time (read, change, write back).
std::mutex g_iniLock;

// Folds only the ASCII letters A to Z, so the result does not depend on the locale; bytes outside
// that range must match exactly.
bool EqualNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return std::string();
    size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// Reads the file's lines; false when it exists but cannot be read (or is too large
// to be changed safely, when forWrite).
bool ReadLines(LPCTSTR path, std::vector<std::string>& lines, bool forWrite) {
    lines.clear();
    HANDLE h = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        DWORD error = GetLastError();
        // A missing file or directory counts as a file with no lines: IniRead then finds nothing,
        // and IniWrite goes on to create the file. Other open errors fail, so a file that is there
        // but cannot be opened is not mistaken for an empty one.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
    }
    DWORD high = 0;
    DWORD size = ::GetFileSize(h, &high);
    // A failed GetFileSize returns 0xFFFFFFFF, which is above the limit too, so an unknown size
    // also refuses a write.
    if (high != 0 || size > kMaxIniSize) {
        if (forWrite) {
            CloseHandle(h);
            return false;
        }
        size = kMaxIniSize;
    }
    std::string text(size, '\0');
    DWORD got = 0;
    BOOL ok = size == 0 || ::ReadFile(h, text.data(), size, &got, nullptr);
    CloseHandle(h);
    if (!ok) return false;
    // The read may deliver fewer bytes than the size asked for; this drops the unused zero bytes.
    text.resize(got);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // A last line without a newline still counts, while a final newline adds no empty line:
        // "a\r\nb" and "a\r\nb\r\n" both give "a" and "b".
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return true;
}

bool WriteLines(LPCTSTR path, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        // Each line ends in CR LF whatever it had before, so changing one entry also converts a
        // file that used bare LF.
        text += "\r\n";
    }
    HANDLE h = ::CreateFile(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    // Removing the only section can leave no text; the file is then just emptied, and written
    // stays 0, which matches the size below.
    BOOL ok = text.empty() ||
              ::WriteFile(h, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(h);
    return ok && written == text.size();
}

// "[name]" gives name.
bool SectionName(const std::string& line, std::string& name) {
    std::string t = Trim(line);
    if (t.empty() || t[0] != '[') return false;
    size_t close = t.find(']');
    // The name starts at index 1, so its length is close - 1: for "[abc]" close is 4 and the
    // length 3. Without a closing bracket the rest of the line is the name; text after the bracket
    // is ignored.
    name = Trim(t.substr(1, close == std::string::npos ? std::string::npos : close - 1));
    return true;
}

// "key=value" gives key and value; comments and other lines give false.
bool EntryOf(const std::string& line, std::string& key, std::string* value) {
    std::string t = Trim(line);
    if (t.empty() || t[0] == ';') return false;
    // The first equals sign splits the line, so "a=b=c" gives key "a" and value "b=c".
    size_t eq = t.find('=');
    if (eq == std::string::npos) return false;
    key = Trim(t.substr(0, eq));
    if (value) *value = Trim(t.substr(eq + 1));
    return true;
}

// The lines [first, end) of the section, first being its header; false when missing.
bool FindSection(const std::vector<std::string>& lines, const std::string& section, size_t& first,
                 size_t& end) {
    std::string name;
    for (size_t i = 0; i < lines.size(); ++i) {
        // The first section of that name wins; a later one with the same name is not looked at.
        if (!SectionName(lines[i], name) || !EqualNoCase(name, section)) continue;
        first = i;
        end = i + 1;
        while (end < lines.size() && !SectionName(lines[end], name)) ++end;
        return true;
    }
    return false;
}

}  // namespace

std::optional<std::string> IniRead(LPCTSTR path, const std::string& section,
                                   const std::string& entry) {
    std::lock_guard<std::mutex> guard(g_iniLock);
    std::vector<std::string> lines;
    if (!ReadLines(path, lines, false)) return std::nullopt;
    size_t first, end;
    if (!FindSection(lines, section, first, end)) return std::nullopt;
    std::string key, value;
    for (size_t i = first + 1; i < end; ++i) {
        if (!EntryOf(lines[i], key, &value) || !EqualNoCase(key, entry)) continue;
        // The size check keeps a lone quote character as it is. Trimming came earlier, so blanks
        // inside the quotes survive.
        if (value.size() >= 2 && (value[0] == '"' || value[0] == '\'') &&
            value.back() == value[0]) {
            value = value.substr(1, value.size() - 2);
        }
        return value;
    }
    return std::nullopt;
}

// The lock is held from the read to the write back, so two threads cannot overwrite each other's
// change. A null entry is tested first, and value is then ignored.
BOOL IniWrite(LPCTSTR path, const std::string& section, const std::string* entry,
              const std::string* value) {
    std::lock_guard<std::mutex> guard(g_iniLock);
    std::vector<std::string> lines;
    if (!ReadLines(path, lines, true)) return FALSE;
    size_t first = 0, end = 0;
    bool found = FindSection(lines, section, first, end);
    if (!entry) {
        // Removing what is not there succeeds without touching the file.
        if (!found) return TRUE;
        lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(first),
                    lines.begin() + static_cast<std::ptrdiff_t>(end));
        return WriteLines(path, lines) ? TRUE : FALSE;
    }
    if (!found) {
        if (!value) return TRUE;
        lines.push_back("[" + section + "]");
        lines.push_back(*entry + "=" + *value);
        return WriteLines(path, lines) ? TRUE : FALSE;
    }
    std::string key;
    // Tracks the last line that is not blank, so a new entry goes before the blank lines that
    // separate sections. With the header at 0, "a=1" at 1, a blank at 2 and the next header at 3,
    // it ends as 1 and the entry is inserted at 2. In an empty section it stays on the header.
    size_t lastEntry = first;
    for (size_t i = first + 1; i < end; ++i) {
        if (!Trim(lines[i]).empty()) lastEntry = i;
        if (!EntryOf(lines[i], key, nullptr) || !EqualNoCase(key, *entry)) continue;
        if (value) {
            lines[i] = *entry + "=" + *value;
        } else {
            // The erase shifts the later lines and makes end stale, so the loop must not continue
            // after it. Only the first match changes, the same one IniRead returns.
            lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return WriteLines(path, lines) ? TRUE : FALSE;
    }
    if (!value) return TRUE;
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lastEntry + 1), *entry + "=" + *value);
    return WriteLines(path, lines) ? TRUE : FALSE;
}

}  // namespace afx_detail
