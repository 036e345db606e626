// A GET of a 1 MiB XML page through Nettrove's HttpOpenURL against cpp-httplib's own
// client, both from the same emulated LAN device on port 80 of a loopback address of
// the run's own. Each side makes one request on a new connection (Nettrove's
// requests never keep theirs) and ends holding the page's body in memory; the
// bodies are checked equal once. The two sides alternate within each iteration, the
// order turned round every iteration. The counters give each side's time and the
// ratio the row is judged by (Nettrove's over the client's, below 1 when Nettrove
// is faster).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "HttplibClient.h"
#include "LanDevice.h"
#include "Measure.h"
#include "Pairs.h"
#include "Nettrove.h"

namespace {

std::string Address() {
    const unsigned pid = static_cast<unsigned>(::getpid());
    return "127.200." + std::to_string((pid / 250) % 256) + "." + std::to_string(2 + pid % 250);
}

std::string Page(size_t bytes) {
    std::string xml = "<?xml version=\"1.0\"?>\r\n<Status>\r\n";
    const std::string entry = "  <Entry name=\"counter\">0123456789</Entry>\r\n";
    while (xml.size() + entry.size() + 11 < bytes) xml += entry;
    xml += "</Status>\r\n";
    xml.resize(bytes, ' ');
    return xml;
}

template <class F>
F Find(HMODULE module, const char* name) {
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Argument: the page's size in KiB.
void Get(benchmark::State& state) {
    const std::string page = Page(size_t(state.range(0)) << 10);
    emu::LanDevice device(emu::LanDeviceConfig{Address(), 80});
    device.SetPage("/page.xml", page);
    std::string error;
    if (!device.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    HMODULE module = LoadLibraryA("Nettrove.dll");
    auto connect = Find<decltype(&HttpConnect)>(module, "HttpConnect");
    auto open = Find<decltype(&HttpOpenURL)>(module, "HttpOpenURL");
    TROVIX_HTTP_HANDLE handle = nullptr;
    if (!module || !connect || !open || connect(CString(Address().c_str()), &handle) != 0) {
        state.SkipWithError("Nettrove could not connect");
        return;
    }
    // Each side ends holding the body: Nettrove in the caller's holder.
    auto nettrove = [&] {
        CXmlData xml;
        open(handle, TROVIX_HTTP_GET, "/page.xml", 0, nullptr, xml);
        return xml;
    };
    auto text = [](const CXmlData& xml) {
        return std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(xml.m_Data)),
                           xml.m_Data.StrLen());
    };
    auto own = [&] { return bench::HttplibGet(Address(), 80, "/page.xml"); };
    if (text(nettrove()) != page || own() != page) {
        state.SkipWithError("the two sides did not get the page");
        FreeLibrary(module);
        return;
    }

    double nettroveMs = 0, ownMs = 0;
    bool nettroveFirst = true;
    for (auto _ : state) {
        double ms = 0;
        auto nettroveSide = [&] {
            ms = bench::MillisecondsOf([&] {
                CXmlData xml = nettrove();
                benchmark::DoNotOptimize(xml);
            });
            nettroveMs += ms;
        };
        if (nettroveFirst) nettroveSide();
        ownMs += bench::MillisecondsOf([&] { benchmark::DoNotOptimize(own()); });
        if (!nettroveFirst) nettroveSide();
        nettroveFirst = !nettroveFirst;
        state.SetIterationTime(ms / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["nettrove_ms"] = nettroveMs / n;
    state.counters["httplib_ms"] = ownMs / n;
    state.counters["ratio_httplib"] = nettroveMs / ownMs;
    FreeLibrary(module);
}

// CI runs the row twice (SUITE_BENCH_ONCE set), each side first once.
void Rows(benchmark::internal::Benchmark* b) {
    b->Arg(1024);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (bench::Once()) b->Iterations(2);
}

}  // namespace

BENCHMARK(Get)->Apply(Rows);

BENCHMARK_MAIN();
