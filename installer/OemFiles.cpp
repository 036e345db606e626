// The USB driver's INF copied into the system, OEM INF files and the 9x driver
// database deleted, and a library saved aside.
#include "OemFiles.h"

#include <cstdio>
#include <cstring>

#include "Ostrid.h"
#include "OstridLog.h"
#include "OstridStart.h"

namespace {

constexpr size_t kPathSize = 260;

// Deleting clears the attributes first, so read-only copies go too.
BOOL DeleteAnyFile(const std::string& path) {
    SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileA(path.c_str());
}

}  // namespace

// Calls the action with the path of each match. A search answers bare names, so the folder part of
// the pattern is put in front: "C:\A\oem*.inf" gives "C:\A\oem1.inf". A pattern without a folder
// gives names relative to the current directory. A null pattern, or one without a match, does
// nothing.
void ForEachMatch(LPCSTR pattern, bool folders,
                  const std::function<void(const std::string&)>& action) {
    if (!pattern) return;
    const std::string text = pattern;
    const size_t slash = text.find_last_of("\\/");
    const std::string folder = slash == std::string::npos ? "" : text.substr(0, slash + 1);
    WIN32_FIND_DATAA found;
    HANDLE find = FindFirstFileA(pattern, &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        if (std::strcmp(found.cFileName, ".") == 0 || std::strcmp(found.cFileName, "..") == 0)
            continue;
        // With folders set, directories that match the pattern reach the action too.
        if (!folders && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) continue;
        action(folder + found.cFileName);
    } while (FindNextFileA(find, &found));
    FindClose(find);
}

// A name that is too short is left unchanged. The extension is not checked, so the caller has to
// know that there is one.
bool ReplaceLastThree(std::string& name, const char* replacement) {
    if (name.size() < 3) return false;
    name.replace(name.size() - 3, 3, replacement);
    return true;
}

std::string UnderWindowsFolder(const char* tail) {
    char folder[kPathSize] = {};
    const UINT length = GetWindowsDirectoryA(folder, sizeof folder);
    // A length of at least the buffer's size is the room needed, not a path. "C:\Windows" and
    // "\Inf\" make 10 + 5 = 15 characters, well below 260. Callers must treat an empty result as a
    // failure.
    if (length == 0 || length >= sizeof folder || length + std::strlen(tail) >= kPathSize)
        return {};
    return std::string(folder) + tail;
}

// Copies the INF into the system and answers nonzero on success. When destination is given it
// receives the new path and must hold 260 bytes.
int WINAPI Install2kOrXpUsbDriver(LPCSTR folder, LPCSTR infFileName, LPSTR destination) {
    if (!folder || !infFileName) return 0;
    const std::string path = std::string(folder) + "\\" + infFileName;
    if (path.size() >= kPathSize) {
        WriteLog("Install2kOrXpUsbDriver : path too long, left out : %s", path.c_str());
        return 0;
    }
    // The entry is null when this call was not bound, so it is tested before use.
    const auto copy = OstridBound().setup.SetupCopyOEMInfA;
    if (!copy) return 0;
    char copied[kPathSize] = {};
    const BOOL ok =
        copy(path.c_str(), folder, SPOST_PATH, 0, copied, sizeof copied, nullptr, nullptr);
    if (!ok) {
        WriteLog("SetupCopyOEMInf ko: %d", static_cast<int>(GetLastError()));
        return 0;
    }
    if (destination) std::strcpy(destination, copied);
    WriteLog("%s", copied);
    WriteLog("PSetupCopyOEMInf destination filename : %s", copied);
    return ok;
}

// Answers 1 whether or not a file was deleted. Both paths are worked out first, so a name that is
// too short deletes nothing.
int WINAPI Erase2kOemFiles(LPCSTR infFileName) {
    if (!infFileName) return 1;
    std::string path = UnderWindowsFolder("\\Inf\\");
    if (path.empty() || path.size() + std::strlen(infFileName) >= kPathSize) return 1;
    path += infFileName;
    std::string twin = path;
    if (!ReplaceLastThree(twin, "pnf")) return 1;
    DeleteAnyFile(path);
    DeleteAnyFile(twin);
    return 1;
}

int WINAPI DeleteVeskOemFiles(LPCSTR pattern) {
    WriteLog("VESK OEM files cleaning");
    ForEachMatch(pattern, true, [](const std::string& path) {
        WriteLog("File being tested is :");
        WriteLog("%.259s", path.c_str());
        DeleteAnyFile(path);
        WriteLog("INF File has been deleted");
        if (path.size() < 3) {
            WriteLog("DeleteVeskOemFiles : name too short, no PNF : %s", path.c_str());
            return;
        }
        std::string twin = path;
        // Windows ignores case in file names, so "oem3.Pnf" finds the precompiled file "oem3.pnf".
        twin[twin.size() - 3] = 'P';
        std::printf("Le PNF correspondant est : %s\n", twin.c_str());
        std::fflush(stdout);
        DeleteAnyFile(twin);
        WriteLog("Associated PNF File has been deleted");
    });
    return 1;
}

// The two files are handled separately: if one cannot be deleted, the other is still tried.
int WINAPI Win9xDeleteDriverDatabase() {
    WriteLog("Win9xDeleteDriverDatabase()");
    const std::string data = UnderWindowsFolder("\\Inf\\Drvdata.bin");
    if (data.empty() || !DeleteAnyFile(data)) WriteLog("Drvdata.bin not deleted");
    const std::string index = UnderWindowsFolder("\\Inf\\Drvidx.bin");
    if (index.empty() || !DeleteAnyFile(index)) WriteLog("Drvidx.bin not deleted");
    return 1;
}

int WINAPI SaveDllFile(LPCSTR path) {
    const std::string copy = UnderWindowsFolder("\\temp\\ostrid.dll");
    // FALSE lets the copy replace an earlier one. CopyFileA does not create the temp folder, so
    // without it nothing is saved, and the answer is still 1.
    if (path && !copy.empty()) CopyFileA(path, copy.c_str(), FALSE);
    return 1;
}
