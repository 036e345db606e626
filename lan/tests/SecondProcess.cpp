// The second process of the two-process tests: it loads Nettrove while another
// process has it loaded, connects to the device at argv[1] and reads
// "/status.xml". Exit code 0, or the step that failed; the answer's body goes to
// standard output.
#include <cstdio>
#include <string>

#include "Nettrove.h"

namespace {

template <class F>
F Find(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 1;
    HMODULE module = LoadLibraryA("Nettrove.dll");
    if (!module) return 2;
    auto connect = Find<decltype(&HttpConnect)>(module, "HttpConnect");
    auto open = Find<decltype(&HttpOpenURL)>(module, "HttpOpenURL");
    auto disconnect = Find<decltype(&HttpDisconnect)>(module, "HttpDisconnect");
    if (!connect || !open || !disconnect) return 3;
    TROVIX_HTTP_HANDLE handle = nullptr;
    // The other process's connection to this link is not in this process's list.
    if (connect(CString(argv[1]), &handle) != TROVIX_SUCCESS) return 4;
    int result = 0;
    {
        CXmlData xml;
        if (open(handle, TROVIX_HTTP_GET, "/status.xml", 0, nullptr, xml) != TROVIX_SUCCESS)
            result = 5;
        else
            std::fwrite(static_cast<const BYTE*>(xml.m_Data), 1, xml.m_Data.StrLen(), stdout);
    }
    if (disconnect(handle) != TROVIX_SUCCESS && result == 0) result = 6;
    if (!FreeLibrary(module) && result == 0) result = 7;
    return result;
}
