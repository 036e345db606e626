// A GET of a 1 MiB XML page from the emulated LAN device over loopback: the request
// library's CHttpRequest against cpp-httplib's own client on the same server, each
// with a connection of its own per request.
//
// The two sides alternate (Webkell first in one iteration, the peer first in the
// next) after one untimed turn each that checks both received the whole page. It
// reports the ratio Webkell / peer: its median over the iterations and the worst
// iteration's, with the table on standard output. --pairs=N (default 25) sets how
// many iterations run.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "Pairs.h"
#include "HttplibGet.h"
#include "LanDevice.h"
#include "MachineRoot.h"
#include "machine/Root.h"
#include "webkell/HttpRequest.h"

namespace {

using Clock = std::chrono::steady_clock;

const char kAddress[] = "127.0.0.31";
int g_pairs = 25;
emu::LanDevice* g_device = nullptr;
std::string g_page;

std::string MakePage(size_t size) {
    std::string page = "<?xml version=\"1.0\"?>\r\n<Log>\r\n";
    for (size_t i = 0; page.size() + 64 < size; ++i) {
        page += "<Entry n=\"" + std::to_string(i) + "\">Paper loaded, tray 1</Entry>\r\n";
    }
    page += "</Log>\r\n";
    page.resize(size, ' ');
    return page;
}

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double WebkellGet(bool check) {
    auto start = Clock::now();
    CHttpRequest request(CHttpRequest::verbGet, kAddress, g_device->Port());
    if (!request.RequestFile("/log.xml")) std::abort();
    Strovel::CStringB answer = request.GetAnswer();
    double ms = Ms(Clock::now() - start);
    if (check) {
        std::string text(reinterpret_cast<const char*>(static_cast<const BYTE*>(answer)),
                         answer.StrLen());
        if (text.size() < g_page.size() ||
            text.compare(text.size() - g_page.size(), g_page.size(), g_page) != 0)
            std::abort();
    }
    return ms;
}

double PeerGet(bool check) {
    auto start = Clock::now();
    std::string body = bench::HttplibGet(kAddress, g_device->Port(), "/log.xml");
    double ms = Ms(Clock::now() - start);
    if (body.size() != g_page.size() || (check && body != g_page)) std::abort();
    return ms;
}

void GetAgainstHttplib(benchmark::State& state) {
    WebkellGet(true);
    PeerGet(true);
    bench::Pairs pairs;
    for (auto _ : state) pairs.Run([] { return PeerGet(false); }, [] { return WebkellGet(false); });
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(2 * g_page.size()));
    pairs.SetCounters(state, "peer", "webkell");
    std::printf("Webkell GET / cpp-httplib client GET, %zu bytes, %zu iterations (ms):\n",
                g_page.size(), pairs.base.size());
    pairs.PrintTable("peer", "webkell", 3, " (goal: within 1.5)");
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            g_pairs = std::max(1, std::atoi(argv[i] + 8));
    }
    // The device records its port in a machine root of the run's own.
    const BenchMachineRoot root("webkell-bench");
    if (!root.Made()) return 2;
    int rc = 0;
    {
        emu::LanDevice device(emu::LanDeviceConfig{kAddress, 0});
        g_page = MakePage(1 << 20);
        device.SetPage("/log.xml", g_page);
        std::string error;
        if (!device.Start(&error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            rc = 1;
        } else {
            g_device = &device;
            benchmark::RegisterBenchmark("GetAgainstHttplib", GetAgainstHttplib)
                ->Iterations(g_pairs)
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
            benchmark::Initialize(&argc, argv);
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            g_device = nullptr;
        }
    }
    return rc;
}
