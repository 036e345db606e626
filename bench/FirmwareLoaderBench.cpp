// The firmware-file loader's memory: the most heap it holds while it reads and
// evaluates a signed file, against the file's size. It keeps the whole file and one
// copy of the image, so the peak should stay near twice the file. Each iteration
// loads the file into a fresh loader; its time is the load's.
//
// Heap is counted by the bench's counting allocator (Measure.cpp) in a plain build;
// under AddressSanitizer, whose allocator that would bypass, by the sanitizer's own
// allocation hooks, which see every block with its size.
#include <benchmark/benchmark.h>

#include <afx.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "AppStringTable.h"
#include "FWFileLoader.h"
#include "FlashwickHost.h"
#include "FwfSigning.h"
#include "MachineRoot.h"
#include "Measure.h"

#if defined(BENCH_ADDRESS_SANITIZER)
// The sanitizer run-time's allocation interface (g++ ships no header for it).
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                              void (*onFree)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}
#endif

namespace {

using fwf::Bytes;

constexpr std::uint32_t kDeviceType = 0x00010203;

#if defined(BENCH_ADDRESS_SANITIZER)
std::atomic<bool> counting{false};
std::atomic<long long> liveBytes{0};
std::atomic<long long> peakBytes{0};

void OnMalloc(const volatile void*, size_t size) {
    if (!counting.load(std::memory_order_relaxed)) return;
    const long long now = liveBytes.fetch_add(static_cast<long long>(size)) + size;
    long long peak = peakBytes.load(std::memory_order_relaxed);
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}

void OnFree(const volatile void* p) {
    if (!counting.load(std::memory_order_relaxed)) return;
    liveBytes.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(p)));
}

template <class Work>
long long LoaderPeakOf(Work&& work) {
    static const bool hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
    if (!hooked) return -1;
    liveBytes.store(0);
    peakBytes.store(0);
    counting.store(true);
    work();
    counting.store(false);
    return peakBytes.load();
}
#else
template <class Work>
long long LoaderPeakOf(Work&& work) {
    return bench::PeakOf(std::forward<Work>(work));
}
#endif

// A file of `megabytes` MiB signed with the build's DSA key (the one the program
// trusts), written once into the run's machine root.
CString FileOf(std::size_t megabytes) {
    static std::map<std::size_t, CString> paths;
    CString& path = paths[megabytes];
    if (!path.IsEmpty()) return path;
    fwf::KeyPair keys;
    keys.algorithm = 1;
    std::ifstream in(FWF_BUILD_KEYS "/1.private", std::ios::binary);
    keys.privateKey.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    keys.publicKey = fwf::PublicKeyOf(1, keys.privateKey);
    fwf::CompatibilityFields fields;
    fields.deviceTypes = {kDeviceType};
    fields.versionText = "V1.0.0";
    fields.names = {"Tessaro 12"};
    fields.image.resize(megabytes << 20);
    for (std::size_t i = 0; i < fields.image.size(); ++i)
        fields.image[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    const Bytes file = fwf::SignedFile(fields, keys);
    path.Format(_T("C:\\firmware-%u.fwf"), static_cast<unsigned>(megabytes));
    CFile out;
    if (!out.Open(path, CFile::modeCreate | CFile::modeWrite)) return path = CString();
    out.Write(file.data(), static_cast<UINT>(file.size()));
    return path;
}

// Argument: file size in MiB.
void Loader(benchmark::State& state) {
    const CString path = FileOf(static_cast<std::size_t>(state.range(0)));
    CAppStringTable::Instance();  // made once per program, not part of a load
    long long peak = 0;
    double fileBytes = 0;
    {
        CFWFileLoader loader;
        loader.SetDeviceInfo(kDeviceType, 0, 0);
        peak = LoaderPeakOf([&] { loader.loadAndEvalFWFile(path); });
        if (path.IsEmpty() || loader.GetResultCode() != FWF_Success) {
            state.SkipWithError("the file does not load");
            return;
        }
        CFileStatus status;
        CFile::GetStatus(path, status);
        fileBytes = double(status.m_size);
    }
    for (auto _ : state) {
        CFWFileLoader loader;
        loader.SetDeviceInfo(kDeviceType, 0, 0);
        const double ms = bench::MillisecondsOf([&] { loader.loadAndEvalFWFile(path); });
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["file_MB"] = fileBytes / 1048576.0;
    state.counters["loader_peak_MB"] = double(peak) / 1048576.0;
    // Goal: at most 2 (the file and one copy of the image).
    state.counters["peak_per_file"] = double(peak) / fileBytes;
}

void Rows(benchmark::internal::Benchmark* b) {
    for (int mb : {1, 16}) b->Args({mb});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (std::getenv("SUITE_BENCH_ONCE")) b->Iterations(1);
}

BENCHMARK(Loader)->Apply(Rows);

}  // namespace

// The loader shows no dialog here, so the program hosts none; without the
// application object the texts are English.
CFlashwickHost* FlashwickHost() { return nullptr; }

// The files live in a machine root of the run's own.
int main(int argc, char** argv) {
    const BenchMachineRoot root("fwf-loader-bench");
    if (!root.Made()) return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
