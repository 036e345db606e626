// A caller of Airbrack in a process of its own: asks the support test, starts the
// wireless configuration service, asks again, and prints the two answers and
// whether the service runs, so a test sees what the library decided at load.
#include <cstdio>

#include "Airbrack.h"

int main() {
    int first = IsWifiConfigurationSupported();
    StartWzcService();
    int second = IsWifiConfigurationSupported();
    std::printf("%d %d %d\n", first, second, IsWzcServiceRunning());
    return 0;
}
