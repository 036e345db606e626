// A process that publishes one port's status record as the language monitor does,
// for the agent's cross-process tests: it makes the port's objects with the
// monitor's own CPrinterAccess, publishes the record given on its command line,
// tells the test and waits until the test has read it.
//
//   agent-record-publisher PORT STATE STATUS SERIAL
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DeviceStatusRecord.h"
#include "PrinterAccess.h"

namespace {
std::u16string Widen(const char* text) {
    std::u16string wide;
    for (; *text; ++text) wide += static_cast<char16_t>(static_cast<unsigned char>(*text));
    return wide;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s PORT STATE STATUS SERIAL\n", argv[0]);
        return 2;
    }
    HANDLE published = OpenEventW(EVENT_MODIFY_STATE, FALSE, u"Global\\AgentTest.Published");
    HANDLE done = OpenEventW(SYNCHRONIZE, FALSE, u"Global\\AgentTest.Done");
    if (!published || !done) return 3;

    std::u16string port = Widen(argv[1]);
    CPrinterAccess access(port.c_str());
    if (!access.HasMapping()) return 4;
    DeviceStatusRecord record = MakeDefaultRecord();
    record.VqState = static_cast<BYTE>(std::strtoul(argv[2], nullptr, 0));
    record.VqStatus = static_cast<DWORD>(std::strtoul(argv[3], nullptr, 0));
    std::memset(record.VqSerial, 0, sizeof record.VqSerial);
    std::memcpy(record.VqSerial, argv[4], std::min<size_t>(std::strlen(argv[4]), 16));
    access.Update(record);
    SetEvent(published);
    // Bounded: a test that died must not leave this process behind for ever.
    DWORD wait = WaitForSingleObject(done, 60000);
    CloseHandle(published);
    CloseHandle(done);
    return wait == WAIT_OBJECT_0 ? 0 : 5;
}
