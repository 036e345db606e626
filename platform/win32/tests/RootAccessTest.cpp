// A machine root is its owner's alone. Made under a permissive umask, every folder
// and file in it and the shared memory of its named objects are closed to the other
// users of the host: another user opens none of its objects and lists nothing.
//
// The root is made and filled by a second process (this program again, running
// RootAccess.DISABLED_Holder), which holds its objects open while a child of this
// process, turned into another user, tries them. This process never attaches to
// the root, so that child starts as a stranger to it.
#include <gtest/gtest.h>
#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <shellapi.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <windows.h>

#include "machine/Devices.h"
#include "machine/Root.h"
#include "machine/Spooler.h"

extern char** environ;

namespace {

constexpr const WCHAR* kEvent = u"Global\\RootAccessEvent";
constexpr const WCHAR* kMapping = u"Global\\RootAccessMapping";
constexpr const char* kReady = "root-ready ";

// What another user tried and was let do, as the bits of its exit code.
enum Intrusion {
    kOpenedEvent = 1,
    kOpenedMapping = 2,
    kListedRoot = 4,
    kReadObjectNames = 8,
    kEventNotDenied = 16,
    kMappingNotDenied = 32,
};

std::string ObjectsSegment(const std::string& rootId) {
    return "/dev/shm/plat-" + rootId + "-objects-v4";
}

// Fills the root with something of every room, as a program of the machine would.
void FillRoot() {
    ASSERT_TRUE(plat::SetSetting("debuglog", "1"));
    OutputDebugStringA("root access\n");

    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Software\\RootAccess", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    DWORD value = 7;
    ASSERT_EQ(RegSetValueExW(key, u"Seven", 0, REG_DWORD, reinterpret_cast<BYTE*>(&value), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);

    ASSERT_TRUE(CreateDirectoryW(u"C:\\Data", nullptr));
    HANDLE file = CreateFileW(u"C:\\Data\\note.txt", GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    ASSERT_TRUE(WriteFile(file, "note", 4, &written, nullptr));
    CloseHandle(file);
    WCHAR folder[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);

    ASSERT_EQ(plat::PlugUsbPrinter(plat::UsbPrinterPlug{}), 0u);

    MONITOR_INFO_2W monitor{const_cast<LPWSTR>(u"Photo Language Monitor"), nullptr,
                            const_cast<LPWSTR>(u"monvale.dll")};
    AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor));
    ASSERT_EQ(plat::spool::AddPort(u"USB001", u"USB Monitor", u"Virtual printer port for USB",
                                   PORT_TYPE_WRITE | PORT_TYPE_READ),
              0u);
    const WCHAR deps[] = u"monvale.dll\0";
    DRIVER_INFO_3W driver{3,
                          const_cast<LPWSTR>(u"Photo Printer"),
                          nullptr,
                          const_cast<LPWSTR>(u"unidrv.dll"),
                          const_cast<LPWSTR>(u"photo.gpd"),
                          const_cast<LPWSTR>(u"pivrel.dll"),
                          nullptr,
                          const_cast<LPWSTR>(deps),
                          const_cast<LPWSTR>(u"Photo Language Monitor"),
                          const_cast<LPWSTR>(u"RAW")};
    ASSERT_TRUE(AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&driver)));
    PRINTER_INFO_2W info{};
    info.pPrinterName = const_cast<LPWSTR>(u"Private");
    info.pPortName = const_cast<LPWSTR>(u"USB001");
    info.pDriverName = const_cast<LPWSTR>(u"Photo Printer");
    info.pPrintProcessor = const_cast<LPWSTR>(u"WinPrint");
    HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(printer, nullptr);
    ClosePrinter(printer);
    DWORD job = 0;
    ASSERT_EQ(plat::spool::AddJob(u"Private", u"Secret", u"RAW", "data", 4, &job), 0u);

    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"RootAccessWindow";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"RootAccessWindow", u"", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                                  nullptr, nullptr, nullptr);
    NOTIFYICONDATAW icon{};
    icon.cbSize = sizeof icon;
    icon.hWnd = window;
    icon.uID = 1;
    icon.uFlags = NIF_TIP;
    ASSERT_TRUE(Shell_NotifyIconW(NIM_ADD, &icon));
}

// The second process: fills the root, holds a global event and mapping open and
// says so, then ends when its standard input does.
TEST(RootAccess, DISABLED_Holder) {
    HANDLE event = CreateEventW(nullptr, TRUE, FALSE, kEvent);
    ASSERT_NE(event, nullptr);
    HANDLE mapping =
        CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, kMapping);
    ASSERT_NE(mapping, nullptr);
    FillRoot();
    std::printf("%s%s\n", kReady, plat::RootId().c_str());
    std::fflush(stdout);
    char byte;
    while (read(STDIN_FILENO, &byte, 1) > 0) {
    }
    CloseHandle(mapping);
    CloseHandle(event);
}

// Becomes another user (nobody) for good and tries the root; _exit with what it
// was let do.
[[noreturn]] void Intrude(const std::string& root, const std::string& rootId) {
    uid_t uid = 65534;
    gid_t gid = 65534;
    if (const passwd* other = getpwnam("nobody")) {
        uid = other->pw_uid;
        gid = other->pw_gid;
    }
    if (setgroups(0, nullptr) != 0 || setresgid(gid, gid, gid) != 0 ||
        setresuid(uid, uid, uid) != 0)
        _exit(100);
    setenv("PLATFORM_ROOT", root.c_str(), 1);
    plat::ResetRootCache();
    int let = 0;
    HANDLE event = OpenEventW(SYNCHRONIZE, FALSE, kEvent);
    if (event) let |= kOpenedEvent;
    if (!event && GetLastError() != ERROR_ACCESS_DENIED) let |= kEventNotDenied;
    HANDLE mapping = OpenFileMappingW(FILE_MAP_READ, FALSE, kMapping);
    if (mapping) let |= kOpenedMapping;
    if (!mapping && GetLastError() != ERROR_ACCESS_DENIED) let |= kMappingNotDenied;
    if (DIR* listing = opendir(root.c_str())) {
        let |= kListedRoot;
        closedir(listing);
    }
    int segment = open(ObjectsSegment(rootId).c_str(), O_RDONLY);
    if (segment >= 0 || errno != EACCES) let |= kReadObjectNames;
    _exit(let);
}

// The holder, started with the given environment additions and pipes both ways.
class Holder {
public:
    bool Start(const std::vector<std::string>& environment) {
        std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
        std::vector<std::string> args = {self, "--gtest_filter=RootAccess.DISABLED_Holder",
                                         "--gtest_also_run_disabled_tests"};
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            for (const auto& e : environment) putenv(const_cast<char*>(e.c_str()));
            std::vector<char*> argv;
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        toChild_ = in[1];
        fromChild_ = out[0];
        return pid_ > 0;
    }
    // The holder's output up to and including the line that starts with prefix;
    // the rest of that line in *rest. False when the holder ended first.
    bool WaitFor(const std::string& prefix, std::string* rest, std::string* seen) {
        for (;;) {
            size_t at = seen->find(prefix);
            if (at != std::string::npos) {
                size_t end = seen->find('\n', at);
                if (end != std::string::npos) {
                    *rest = seen->substr(at + prefix.size(), end - at - prefix.size());
                    return true;
                }
            }
            pollfd p{fromChild_, POLLIN, 0};
            if (poll(&p, 1, 60000) <= 0) return false;
            char buffer[1024];
            ssize_t n = read(fromChild_, buffer, sizeof buffer);
            if (n <= 0) return false;
            seen->append(buffer, static_cast<size_t>(n));
        }
    }
    // Ends the holder by closing its input; its exit code.
    int Finish(std::string* seen) {
        if (toChild_ >= 0) close(toChild_);
        toChild_ = -1;
        char buffer[1024];
        ssize_t n;
        while ((n = read(fromChild_, buffer, sizeof buffer)) > 0)
            seen->append(buffer, static_cast<size_t>(n));
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_) return -1;
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    ~Holder() {
        if (toChild_ >= 0) close(toChild_);
        if (fromChild_ >= 0) close(fromChild_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

private:
    pid_t pid_ = -1;
    int toChild_ = -1;
    int fromChild_ = -1;
};

// Folders and files that any user but the owner could reach.
std::vector<std::string> OpenToOthers(const std::string& root, const std::string& rootId) {
    std::vector<std::string> open;
    auto check = [&open](const std::string& path) {
        struct stat st {};
        if (lstat(path.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
            char mode[8];
            std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
            open.push_back(path + " " + mode);
        }
    };
    check(root);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        check(entry.path().string());
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
        if (entry.path().filename().string().rfind("plat-" + rootId + "-", 0) == 0)
            check(entry.path().string());
    }
    return open;
}

TEST(RootAccess, OtherUsersGetNothingOfARootMadeUnderAPermissiveUmask) {
    if (geteuid() != 0) GTEST_SKIP() << "taking on another user needs root";
    // A folder anyone may pass through, holding the root the layer makes.
    std::string outer = (std::filesystem::temp_directory_path() / "root-access-XXXXXX").string();
    ASSERT_NE(mkdtemp(outer.data()), nullptr);
    struct RemovedAtEnd {
        std::string path;
        ~RemovedAtEnd() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } removed{outer};
    ASSERT_EQ(chmod(outer.c_str(), 0755), 0);
    std::string root = outer + "/machine";

    Holder holder;
    mode_t umaskBefore = umask(0);
    bool started = holder.Start({"PLATFORM_ROOT=" + root, "PLATFORM_TEST_KEEP_ROOT=1"});
    umask(umaskBefore);
    ASSERT_TRUE(started);
    std::string rootId, seen;
    ASSERT_TRUE(holder.WaitFor(kReady, &rootId, &seen)) << seen;
    ASSERT_TRUE(std::filesystem::exists(ObjectsSegment(rootId)));

    pid_t intruder = fork();
    if (intruder == 0) Intrude(root, rootId);
    ASSERT_GT(intruder, 0);
    int status = 0;
    ASSERT_EQ(waitpid(intruder, &status, 0), intruder);
    ASSERT_TRUE(WIFEXITED(status));
    int let = WEXITSTATUS(status);
    ASSERT_NE(let, 100) << "could not become another user";
    EXPECT_FALSE(let & kOpenedEvent) << "another user opened the root's global event";
    EXPECT_FALSE(let & kEventNotDenied) << "the event was refused, but not as access denied";
    EXPECT_FALSE(let & kOpenedMapping) << "another user opened the root's global mapping";
    EXPECT_FALSE(let & kMappingNotDenied) << "the mapping was refused, but not as access denied";
    EXPECT_FALSE(let & kListedRoot) << "another user listed the root";
    EXPECT_FALSE(let & kReadObjectNames) << "another user read the names of the root's objects";

    EXPECT_EQ(OpenToOthers(root, rootId), std::vector<std::string>());
    EXPECT_EQ(holder.Finish(&seen), 0) << seen;
}

}  // namespace
