// The second program of the shared devices configuration tests, started in the
// test's machine root:
//   add <name>   loads the configuration, adds a device of that name, saves it
//                and prints the names in list order, one a line;
//   probe        answers 0 when another process holds the configuration's lock,
//                1 when it could take it.
#include <afx.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "TSDevicesConf.h"
#include "Utility.h"

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "add") == 0) {
        CTSDevicesConf conf;
        if (!conf.Load()) return 2;
        std::unique_ptr<CTSDeviceInfo> device(conf.AddDevice());
        if (!device) return 3;
        device->SetName(CString(argv[2]));
        conf.Save();
        for (int i = 0; i < conf.GetCount(); ++i) {
            std::unique_ptr<CTSDeviceInfo> entry(conf.GetDevice(i));
            std::printf("%s\n", CStringA(entry->GetName()).GetString());
        }
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "probe") == 0) {
        HANDLE mutex =
            CreateMutex(nullptr, FALSE, CUtility::AddPrefixToStr(CTSDevicesConf::kMutexName));
        if (!mutex) return 4;
        const DWORD waited = WaitForSingleObject(mutex, 0);
        if (waited == WAIT_OBJECT_0) ReleaseMutex(mutex);
        CloseHandle(mutex);
        return waited == WAIT_TIMEOUT ? 0 : 1;
    }
    return 9;
}
