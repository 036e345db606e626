// nettrove-call STEP...: loads Nettrove as a program outside the suite does and
// calls its exports, one step after the other, printing each call and its status.
// Exit code 0 when every step's status was 0 (and every broadcast was answered).
//
//   connect LINK              HttpConnect
//   get URL                   HttpOpenURL GET; the answer's body is shown
//   put URL TEXT              HttpOpenURL PUT with TEXT as the body
//   post URL TEXT             HttpOpenURL POST with TEXT as the body
//   timeout send|receive MS   HttpSetOption, read back with HttpGetOption
//   disconnect                HttpDisconnect
//   power                     PowRegister with callbacks that show each call
//   broadcast EVENT           the system's power broadcast of EVENT (query,
//                             query-failed, suspend, resume) sent from another
//                             thread while this one, which loaded the library,
//                             dispatches its messages
//   unpower                   PowUnregister
//   search COUNT              DevStartAsyncSearch until COUNT devices answered
//                             (at most 20 s), their fields shown in address
//                             order, then DevStopAsyncSearch and DevReleaseInfo
//   reach LINK                DevIsReachable from this PC's link (3 s), its
//                             fields shown
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Nettrove.h"
#include "NettroveLoad.h"
#include "machine/Windows.h"

namespace {

// How long a broadcast may take before the step fails rather than waits on.
constexpr DWORD kBroadcastWaitMs = 30000;

// Each pointer takes its type from the declared function through decltype, so a changed signature
// in the header shows up when the calls below are compiled. decltype evaluates nothing, so these
// members need no link to the library; the addresses come from Load at run time.
struct Exports {
    decltype(&::HttpConnect) HttpConnect = nullptr;
    decltype(&::HttpDisconnect) HttpDisconnect = nullptr;
    decltype(&::HttpOpenURL) HttpOpenURL = nullptr;
    decltype(&::HttpSetOption) HttpSetOption = nullptr;
    decltype(&::HttpGetOption) HttpGetOption = nullptr;
    decltype(&::PowIsSupported) PowIsSupported = nullptr;
    decltype(&::PowRegister) PowRegister = nullptr;
    decltype(&::PowUnregister) PowUnregister = nullptr;
    decltype(&::DevStartAsyncSearch) DevStartAsyncSearch = nullptr;
    decltype(&::DevStopAsyncSearch) DevStopAsyncSearch = nullptr;
    decltype(&::DevIsReachable) DevIsReachable = nullptr;
    decltype(&::DevEnumInfo) DevEnumInfo = nullptr;
    decltype(&::DevReleaseInfo) DevReleaseInfo = nullptr;
    decltype(&::DevGetPCLink) DevGetPCLink = nullptr;

    // The chain stops at the first export that is not found and leaves the later pointers null. No
    // member may be called unless this returned true, which main checks before its first step.
    bool Load(HMODULE module) {
        return FindNettroveExport(module, HttpConnect, "HttpConnect") &&
               FindNettroveExport(module, HttpDisconnect, "HttpDisconnect") &&
               FindNettroveExport(module, HttpOpenURL, "HttpOpenURL") &&
               FindNettroveExport(module, HttpSetOption, "HttpSetOption") &&
               FindNettroveExport(module, HttpGetOption, "HttpGetOption") &&
               FindNettroveExport(module, PowIsSupported, "PowIsSupported") &&
               FindNettroveExport(module, PowRegister, "PowRegister") &&
               FindNettroveExport(module, PowUnregister, "PowUnregister") &&
               FindNettroveExport(module, DevStartAsyncSearch, "DevStartAsyncSearch") &&
               FindNettroveExport(module, DevStopAsyncSearch, "DevStopAsyncSearch") &&
               FindNettroveExport(module, DevIsReachable, "DevIsReachable") &&
               FindNettroveExport(module, DevEnumInfo, "DevEnumInfo") &&
               FindNettroveExport(module, DevReleaseInfo, "DevReleaseInfo") &&
               FindNettroveExport(module, DevGetPCLink, "DevGetPCLink");
    }
};

// Agrees to every query. Like the other callbacks it ignores its pointer argument and only prints,
// so the output shows when the library called it.
BOOL ShowQuerySuspend(LPVOID) {
    std::printf("  callback: query suspend -> TRUE\n");
    return TRUE;
}

void ShowQuerySuspendFailed(LPVOID, TROVIX_STATUS status) {
    std::printf("  callback: query suspend failed, status %u\n", static_cast<unsigned>(status));
}

void ShowSuspend(LPVOID) { std::printf("  callback: suspend\n"); }

void ShowResumeSuspend(LPVOID, TROVIX_STATUS status) {
    std::printf("  callback: resume suspend, status %u\n", static_cast<unsigned>(status));
}

// Declared ahead because Search and Reach need it; the body follows further down.
bool Show(const char* call, TROVIX_STATUS status);

// How long a search waits for its devices.
constexpr auto kSearchWait = std::chrono::seconds(20);
// Passed to DevIsReachable in milliseconds.
constexpr DWORD kReachTimeOutMs = 3000;

// The devices the search reported, from its thread.
struct FoundDevices {
    // Guards devices while the search runs, since OnFound appends on the search's thread and
    // Search counts on its own.
    std::mutex lock;
    std::condition_variable changed;
    // The link comes first in the pair so that sorting orders by it. Search releases each handle
    // kept here.
    std::vector<std::pair<std::string, TROVIX_DEV_HANDLE>> devices;

    // Static, so it can be passed as a plain function pointer; the object arrives through
    // pUserData, which Search sets to its local list.
    static BOOL OnFound(CString* pstrLink, LPVOID pUserData, TROVIX_DEV_HANDLE hDevice) {
        auto* self = static_cast<FoundDevices*>(pUserData);
        std::lock_guard<std::mutex> hold(self->lock);
        // Copies the link's text, so the entry does not depend on the caller's string after the
        // return.
        self->devices.emplace_back(static_cast<LPCSTR>(*pstrLink), hDevice);
        self->changed.notify_all();
        // Also returned for devices beyond the wanted count, so the list can grow past it.
        return TRUE;
    }
};

void ShowFields(const Exports& api, TROVIX_DEV_HANDLE device) {
    CString name, value;
    // Asks for field 0, 1, 2 and so on until a status other than TROVIX_SUCCESS ends the list, so
    // no count is needed beforehand. Names are padded to 13 columns to line up the values.
    for (UINT i = 0; api.DevEnumInfo(device, i, name, value) == TROVIX_SUCCESS; ++i)
        std::printf("  %-13s %s\n", static_cast<LPCSTR>(name), static_cast<LPCSTR>(value));
}

// Succeeds only if the start, the stop and each release succeed and exactly count devices
// answered.
bool Search(const Exports& api, size_t count) {
    // The search's thread writes into this local through OnFound, so it has to outlive the search.
    // Once the start succeeded, no path may return before DevStopAsyncSearch.
    FoundDevices found;
    TROVIX_SEARCH_HANDLE search = nullptr;
    if (!Show("DevStartAsyncSearch",
              api.DevStartAsyncSearch(0, &FoundDevices::OnFound, &found, &search)))
        return false;
    {
        std::unique_lock<std::mutex> hold(found.lock);
        // The condition is tested before the first wait, so devices that answered already are not
        // missed and a count of 0 does not wait. The result is ignored because the size check at
        // the end tells a time-out from success.
        found.changed.wait_for(hold, kSearchWait, [&] { return found.devices.size() >= count; });
    }
    // Stopped before the list is sorted and read without the lock, which relies on OnFound no
    // longer being called from here on.
    bool ok = Show("DevStopAsyncSearch", api.DevStopAsyncSearch(search));
    // Compares links as text, so one ending in .10 comes before one ending in .9.
    std::sort(found.devices.begin(), found.devices.end());
    std::printf("%zu device(s) answered the broadcast\n", found.devices.size());
    for (const auto& [link, device] : found.devices) {
        std::printf("device %s\n", link.c_str());
        ShowFields(api, device);
        // The release stands left of && so that it runs for each device even after an earlier one
        // failed.
        ok = api.DevReleaseInfo(device) == TROVIX_SUCCESS && ok;
    }
    // With a count of 2, three answers fail the step just as one does.
    return ok && found.devices.size() == count;
}

bool Reach(const Exports& api, const char* link) {
    CString pcLink;
    // Without a link for this PC the step goes on with a fixed name instead of failing.
    if (api.DevGetPCLink(pcLink) != TROVIX_SUCCESS) pcLink = "PC";
    TROVIX_DEV_HANDLE device = nullptr;
    const std::string call = std::string("DevIsReachable(") + link + ")";
    if (!Show(call.c_str(), api.DevIsReachable(link, pcLink, kReachTimeOutMs, &device)))
        return false;
    ShowFields(api, device);
    // Reached only when DevIsReachable succeeded, so there is a handle to release; that release
    // decides the step's result.
    return api.DevReleaseInfo(device) == TROVIX_SUCCESS;
}

// Ties the command line's word to the event code that is broadcast and the name that is printed.
struct Event {
    const char* word;
    UINT event;
    const char* name;
};

const Event kEvents[] = {{"query", PBT_APMQUERYSUSPEND, "PBT_APMQUERYSUSPEND"},
                         {"query-failed", PBT_APMQUERYSUSPENDFAILED, "PBT_APMQUERYSUSPENDFAILED"},
                         {"suspend", PBT_APMSUSPEND, "PBT_APMSUSPEND"},
                         {"resume", PBT_APMRESUMESUSPEND, "PBT_APMRESUMESUSPEND"}};

// Sends the broadcast from a thread of its own, as the system would, while this
// thread dispatches the messages that reach the library's window.
bool Broadcast(const Event& event) {
    std::fflush(stdout);
    // Manual-reset and initially unset: once set it stays set, so a broadcast that ends before the
    // wait begins is still noticed.
    HANDLE done = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!done) return false;
    std::vector<plat::BroadcastAnswer> answers;
    std::thread system([&] {
        answers = plat::Broadcast(WM_POWERBROADCAST, event.event, 0);
        // Set only after answers is filled, so the loop below cannot finish ahead of the result.
        SetEvent(done);
    });
    bool finished = false;
    while (!finished) {
        // With one handle, WAIT_OBJECT_0 means the broadcast ended and WAIT_OBJECT_0 + 1 means
        // messages arrived. The time-out starts afresh on each pass.
        const DWORD wait =
            MsgWaitForMultipleObjects(1, &done, FALSE, kBroadcastWaitMs, QS_ALLINPUT);
        if (wait == WAIT_TIMEOUT) break;
        finished = wait == WAIT_OBJECT_0;
        MSG msg;
        // Empties the queue, since messages left in it would not wake the next wait. A message
        // sent from another thread is delivered to its window inside PeekMessageA and does not
        // appear in msg.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // The thread uses answers and done by reference, so it must end before the handle is closed
    // and the answers are read.
    system.join();
    CloseHandle(done);
    const bool denied = plat::BroadcastDenied(WM_POWERBROADCAST, answers);
    // No answering window counts as a failure, as does a single window that did not answer.
    bool answered = !answers.empty();
    for (const plat::BroadcastAnswer& answer : answers) answered = answered && answer.answered;
    std::printf("broadcast %s: %zu window(s) answered, %s\n", event.name, answers.size(),
                !answered ? "not all in time"
                : denied  ? "denied"
                          : "granted");
    // A denied broadcast still passes the step; what counts is that the answers came.
    return finished && answered;
}

// The answer's body as it came, ended by one line break.
void ShowBody(const CXmlData& xml) {
    const std::string body(reinterpret_cast<const char*>(static_cast<const BYTE*>(xml.m_Data)),
                           xml.m_Data.StrLen());
    // back() must not be called on an empty string.
    if (body.empty()) return;
    std::printf("%s%s", body.c_str(), body.back() == '\n' ? "" : "\n");
}

// The status is an argument, so the export has already run: lines its callbacks print during the
// call come before the call's own line.
bool Show(const char* call, TROVIX_STATUS status) {
    std::printf("%s : %u\n", call, static_cast<unsigned>(status));
    return status == TROVIX_SUCCESS;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: nettrove-call STEP...\n"
                 "  connect LINK | get URL | put URL TEXT | post URL TEXT |\n"
                 "  timeout send|receive MS | disconnect | power |\n"
                 "  broadcast query|query-failed|suspend|resume | unpower |\n"
                 "  search COUNT | reach LINK\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    HMODULE module = LoadNettrove();
    if (!module) return 1;
    Exports api;
    if (!api.Load(module)) return 1;
    std::printf("Nettrove loaded; power events supported: %u\n",
                static_cast<unsigned>(api.PowIsSupported()));

    // Handles carried from step to step. They are null until connect or power fills them, and null
    // again after disconnect or unpower.
    TROVIX_HTTP_HANDLE http = nullptr;
    TROVIX_POW_HANDLE power = nullptr;
    bool ok = true;
    int i = 1;
    // The next argument; null (and a usage error) when there is none.
    auto next = [&]() -> const char* { return i < argc ? argv[i++] : nullptr; };
    // Arguments are checked when their step is reached, so a usage error in a later step ends the
    // run after the earlier steps were carried out.
    while (i < argc) {
        const std::string step = argv[i++];
        std::string call;
        if (step == "connect") {
            const char* link = next();
            if (!link) return Usage();
            call = std::string("HttpConnect(") + link + ")";
            // The call stands left of && ok, here and in the other steps, so a step runs even
            // after one failed, and the failure is still remembered.
            ok = Show(call.c_str(), api.HttpConnect(CString(link), &http)) && ok;
        } else if (step == "get" || step == "put" || step == "post") {
            const char* url = next();
            // get takes no TEXT: the empty string keeps it from consuming the next step's word,
            // and a null body means a missing argument.
            const char* body = step == "get" ? "" : next();
            if (!url || !body) return Usage();
            const int verb = step == "get"   ? TROVIX_HTTP_GET
                             : step == "put" ? TROVIX_HTTP_PUT
                                             : TROVIX_HTTP_POST;
            const DWORD size = static_cast<DWORD>(std::strlen(body));
            CXmlData xml;
            // "put /a hello" is shown as HttpOpenURL(put /a, 5 bytes); an empty body leaves the
            // size out.
            call = "HttpOpenURL(" + step + " " + url +
                   (size ? ", " + std::to_string(size) + " bytes" : std::string()) + ")";
            const TROVIX_STATUS status = api.HttpOpenURL(
                http, verb, url, size, size ? const_cast<char*>(body) : nullptr, xml);
            ok = Show(call.c_str(), status) && ok;
            if (status == TROVIX_SUCCESS) ShowBody(xml);
        } else if (step == "timeout") {
            const char* which = next();
            const char* ms = next();
            // strcmp gives 0 for a match, so both being nonzero means the word is neither send nor
            // receive.
            if (!which || !ms || (std::strcmp(which, "send") && std::strcmp(which, "receive")))
                return Usage();
            const int option = std::strcmp(which, "send") == 0 ? TROVIX_HTTP_SEND_TIMEOUT
                                                               : TROVIX_HTTP_RECEIVE_TIMEOUT;
            DWORD value = static_cast<DWORD>(std::strtoul(ms, nullptr, 10));
            call = std::string("HttpSetOption(") + which + " time-out, " + ms + " ms)";
            ok = Show(call.c_str(), api.HttpSetOption(http, option, &value, sizeof value)) && ok;
            DWORD read = 0;
            // Passed by address, unlike the size in HttpSetOption, and holds the buffer's size on
            // entry.
            DWORD length = sizeof read;
            call = std::string("HttpGetOption(") + which + " time-out)";
            ok = Show(call.c_str(), api.HttpGetOption(http, option, &read, &length)) && ok;
            std::printf("  %s time-out: %u ms\n", which, static_cast<unsigned>(read));
        } else if (step == "disconnect") {
            ok = Show("HttpDisconnect", api.HttpDisconnect(http)) && ok;
            http = nullptr;
        } else if (step == "power") {
            ok = Show("PowRegister",
                      api.PowRegister(ShowQuerySuspend, ShowQuerySuspendFailed, ShowSuspend,
                                      ShowResumeSuspend, nullptr, &power)) &&
                 ok;
        } else if (step == "unpower") {
            ok = Show("PowUnregister", api.PowUnregister(power)) && ok;
            power = nullptr;
        } else if (step == "broadcast") {
            const char* word = next();
            if (!word) return Usage();
            // Stays null when no entry of kEvents matches the word, which is then a usage error.
            const Event* event = nullptr;
            for (const Event& e : kEvents)
                if (std::strcmp(e.word, word) == 0) event = &e;
            if (!event) return Usage();
            ok = Broadcast(*event) && ok;
        } else if (step == "search") {
            const char* count = next();
            if (!count) return Usage();
            ok = Search(api, std::strtoul(count, nullptr, 10)) && ok;
        } else if (step == "reach") {
            const char* link = next();
            if (!link) return Usage();
            ok = Reach(api, link) && ok;
        } else {
            return Usage();
        }
    }
    std::fflush(stdout);
    if (!FreeLibrary(module)) {
        std::printf("Nettrove cannot be unloaded\n");
        ok = false;
    }
    std::printf("Nettrove unloaded\n");
    return ok ? 0 : 1;
}
