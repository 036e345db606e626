// The mail stage's own program: it loads Nettrove by name as the suite's callers
// do. The emulated LAN device mails a fax report to the port its host keeps in
// "SMTPPort"; the registered caller's event is set and it drains the XML
// notification made of the report. Then a stored mail is pushed to the device's
// own mail port, and the device shows what it received.
#include <winsock2.h>
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "DeviceMail.h"
#include "Nettrove.h"
#include "NettroveLoad.h"
#include "Utility.h"

namespace {

// The device's own loopback address.
const char kDevice[] = "127.0.0.9";
// How long a step may take before the stage gives up rather than waits on.
constexpr DWORD kWaitMs = 30000;

// Mail lines end in CR LF, and the empty line separates the headers from the body.
const char kPushed[] =
    "From: <box@pc-office.lan> ENVID=demo-1\r\n"
    "To: <fax@tessaro-200.lan>\r\n"
    "MIME-Version: 1.0\r\n"
    "Subject: Print the attached photo\r\n"
    "\r\n"
    "Hello from the PC.\r\n";

// Function pointers typed from the header's own declarations, so a changed signature shows up at
// compile time. They are null until Load succeeds and must not be used after the module is freed.
struct Exports {
    decltype(&::NtfRegister) NtfRegister = nullptr;
    decltype(&::NtfUnregister) NtfUnregister = nullptr;
    decltype(&::NtfQueueIsEmpty) NtfQueueIsEmpty = nullptr;
    decltype(&::NtfQueueRemoveHead) NtfQueueRemoveHead = nullptr;
    decltype(&::PshStartSend) PshStartSend = nullptr;
    decltype(&::PshGetCompletionResult) PshGetCompletionResult = nullptr;
    decltype(&::PshClose) PshClose = nullptr;

    // Stops at the first export that is not found and leaves the later pointers null, so nothing
    // may be called after a false result.
    bool Load(HMODULE module) {
        return FindNettroveExport(module, NtfRegister, "NtfRegister") &&
               FindNettroveExport(module, NtfUnregister, "NtfUnregister") &&
               FindNettroveExport(module, NtfQueueIsEmpty, "NtfQueueIsEmpty") &&
               FindNettroveExport(module, NtfQueueRemoveHead, "NtfQueueRemoveHead") &&
               FindNettroveExport(module, PshStartSend, "PshStartSend") &&
               FindNettroveExport(module, PshGetCompletionResult, "PshGetCompletionResult") &&
               FindNettroveExport(module, PshClose, "PshClose");
    }
};

// An event closed on every path.
class Event {
public:
    // Auto-reset and initially not set: a successful wait consumes the signal.
    Event() : handle_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle_); }
    // A copy would close the same handle a second time.
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return handle_; }

private:
    HANDLE handle_;
};

// A loopback port nobody listens on now.
int FreePort() {
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
    SOCKET fd = socket(AF_INET, SOCK_STREAM, 0);
    // The port stays zero, which asks the system to choose a free one on bind.
    sockaddr_in at{};
    at.sin_family = AF_INET;
    at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof at;
    bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at);
    // The chosen number can be read only while the socket is open; closing it then frees the port
    // for the mail server.
    getsockname(fd, reinterpret_cast<sockaddr*>(&at), &length);
    closesocket(fd);
    WSACleanup();
    // The port is held in network byte order. For 8080, or 0x1F90, a little-endian machine would
    // read 0x901F without the conversion.
    return ntohs(at.sin_port);
}

// Creates the key if needed and stores the port as a DWORD, replacing an earlier value of that
// name.
bool SetPort(const std::string& key, const char* name, int port) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const DWORD value = static_cast<DWORD>(port);
    const LONG rc = RegSetValueExA(handle, name, 0, REG_DWORD,
                                   reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(handle);
    return rc == ERROR_SUCCESS;
}

// Finds the program's folder through the host's link to the running executable, so this is a host
// path, unlike the one from PathBeside. A file that cannot be opened gives an empty string.
std::string ReadBeside(const char* name) {
    std::error_code error;
    const std::filesystem::path path =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / name;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The Windows path of a file beside this program.
std::string PathBeside(const char* name) {
    char path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path, length);
    // Keeps the last backslash: "C:\demo\mail.exe" becomes "C:\demo\". With no backslash, npos + 1
    // wraps to 0 and the whole text is erased, which leaves the bare file name.
    folder.erase(folder.rfind('\\') + 1);
    return folder + name;
}

// Replaces an existing file. A write that stores fewer bytes than asked counts as a failure even
// if the call itself succeeded.
bool WriteFileAt(const std::string& path, const std::string& bytes) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok =
        WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
    return ok && written == bytes.size();
}

// The device mails its report; the caller's event is set and it drains the queue.
bool Notification(const Exports& api, const std::string& key) {
    const int hostPort = FreePort();
    // Stored before NtfRegister, because the library takes its mail port from this key.
    if (!SetPort(key, "SMTPPort", hostPort)) {
        std::printf("the mail port cannot be set\n");
        return false;
    }
    Event event;
    TROVIX_NTF_HANDLE handle = nullptr;
    std::printf("NtfRegister(%s) : %u\n", kDevice,
                static_cast<unsigned>(api.NtfRegister(CString(kDevice), event.get(), &handle)));
    // Success is judged by the handle, not by the printed status; without one there is nothing to
    // unregister.
    if (!handle) return false;

    emu::DeviceReport report;
    report.from = "fax@tessaro-200.lan";
    report.to = "FAX=0140506070@pc-office.lan";
    report.mail = ReadBeside("FaxReport.eml");
    // Read back from the registry instead of reusing hostPort, so the device follows the same
    // setting as the host.
    const int port = emu::HostMailPort(key, 26);
    std::printf(
        "the device mails its fax report (%zu bytes) to the host's port from \"SMTPPort\"\n",
        report.mail.size());
    std::string error;
    const int code = emu::MailReport(kDevice, port, report, static_cast<int>(kWaitMs), &error);
    std::printf("  the mail server answered %d%s%s\n", code, error.empty() ? "" : ": ",
                error.c_str());
    // 250 is the SMTP reply for a completed action. With any other answer the wait is skipped, as
    // no notification is to be expected.
    bool ok = code == 250 && WaitForSingleObject(event.get(), kWaitMs) == WAIT_OBJECT_0;
    std::printf("the caller's event is %s\n", ok ? "set" : "not set");
    int drained = 0;
    // The event tells that something arrived, not how much, so the queue is read until it is
    // empty. A failed removal ends the loop, which could otherwise go on forever with the item
    // still queued.
    while (ok && !api.NtfQueueIsEmpty(handle)) {
        CXmlData xml;
        const TROVIX_STATUS status = api.NtfQueueRemoveHead(handle, xml);
        std::printf("NtfQueueRemoveHead : %u\n", static_cast<unsigned>(status));
        if (status != 0) {
            ok = false;
            break;
        }
        ++drained;
        const std::string text(reinterpret_cast<const char*>(static_cast<const BYTE*>(xml.m_Data)),
                               xml.m_Data.StrLen());
        std::printf("%s\n", text.c_str());
    }
    std::printf("notifications drained: %d\n", drained);
    // Reached after a failure as well, so a registration that was made is also ended, and before
    // the event it was given is closed.
    std::printf("NtfUnregister : %u\n", static_cast<unsigned>(api.NtfUnregister(handle)));
    // Exactly one mail was sent, so zero or several notifications both fail the step.
    return ok && drained == 1;
}

// A stored mail pushed to the device's own mail port; the device shows it.
bool Push(const Exports& api, const std::string& key) {
    emu::DeviceMailbox device;
    std::string error;
    // The mailbox has to be listening before its port can be stored for the library; the number is
    // asked from the mailbox afterwards because 0 was passed in.
    if (!device.Start(kDevice, 0, &error)) {
        std::printf("the device's mailbox cannot listen: %s\n", error.c_str());
        return false;
    }
    if (!SetPort(key, "RemoteSMTPPort", device.Port())) return false;
    // The push takes a file name rather than the text, so the mail is first written beside the
    // program under a Windows path.
    const std::string file = PathBeside("push.eml");
    if (!WriteFileAt(file, kPushed)) {
        std::printf("the mail to push cannot be written\n");
        return false;
    }
    Event done;
    TROVIX_PSH_HANDLE handle = nullptr;
    std::printf(
        "PshStartSend(%s, push.eml) : %u\n", kDevice,
        static_cast<unsigned>(api.PshStartSend(kDevice, file.c_str(), done.get(), &handle)));
    if (!handle) return false;
    // Waits up to 30 seconds for the library to signal the end; on a timeout the step goes on to
    // report and close, but its result is false.
    const bool ended = WaitForSingleObject(done.get(), kWaitMs) == WAIT_OBJECT_0;
    // Gives the printout and the final test a defined value even if the query writes nothing.
    TROVIX_STATUS result = TROVIX_IN_PROGRESS;
    api.PshGetCompletionResult(handle, &result);
    std::printf("the push %s: PshGetCompletionResult %u\n", ended ? "ended" : "did not end",
                static_cast<unsigned>(result));
    // Closed only after the result was queried, since the query needs the handle.
    std::printf("PshClose : %u\n", static_cast<unsigned>(api.PshClose(handle)));
    // The device's side is checked separately from the sender's result, with a time limit of its
    // own.
    const std::vector<emu::ReceivedMail> mails = device.WaitForMails(1, static_cast<int>(kWaitMs));
    for (const emu::ReceivedMail& mail : mails) {
        std::printf("the device shows a mail from %s to %s:\n", mail.from.c_str(), mail.to.c_str());
        std::istringstream lines(mail.mail);
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::printf("  | %s\n", line.c_str());
        }
    }
    // All three must hold: the push signalled its end, the library reported 0, and the device
    // holds exactly one mail.
    return ended && result == 0 && mails.size() == 1;
}

}  // namespace

// Loads the library, resolves its exports and runs both mail directions on the same registry key.
// The exit code is 0 only if both succeed, which is how the outcome leaves this process.
int main() {
    HMODULE module = LoadNettrove();
    if (!module) return 1;
    Exports api;
    if (!api.Load(module)) return 1;
    // The product's own key, where Nettrove reads its mail ports.
    const std::string key =
        "SOFTWARE\\" + std::string(static_cast<LPCSTR>(CUtility::GetProductName(
                           GetModuleHandleA(CUtility::MultiCompilLibrary("Basewerk.dll")))));
    const bool notified = Notification(api, key);
    // Held in a variable of its own, so the push is tried even when the notification step failed.
    const bool pushed = Push(api, key);
    // Comes after the last call through the export pointers, which are invalid once the module is
    // unloaded.
    FreeLibrary(module);
    return notified && pushed ? 0 : 1;
}
