// The firmware-file evaluator against Crypto++ verifying the same signed part with the
// same key directly, for each signature algorithm. Each iteration runs both sides on
// the same file, in alternating order, and times them apart. Both sides load the public
// key from its BER bytes and verify the whole signed part; the evaluator also checks
// the framing, the trust of the key and the compatibility block. The counters give
// each side's time, the ratio evaluator / Crypto++, and the heap the evaluator holds
// beyond the caller's file while it evaluates (under AddressSanitizer, 0: not counted).
#include <benchmark/benchmark.h>

#include <crypto++/filters.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "FWFEvaluator.h"
#include "FWFSchemes.h"
#include "FwfSigning.h"
#include "Measure.h"
#include "Pairs.h"

namespace {

using bench::MillisecondsOf;
using bench::PeakOf;
using fwf::Bytes;

constexpr std::uint32_t kDeviceType = 0x00010203;

fwf::KeyPair BuildKeys(std::uint16_t algorithm) {
    const std::string path = FWF_BUILD_KEYS "/" + std::to_string(algorithm) + ".private";
    std::ifstream in(path, std::ios::binary);
    fwf::KeyPair pair;
    pair.algorithm = algorithm;
    pair.privateKey.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    pair.publicKey = fwf::PublicKeyOf(algorithm, pair.privateKey);
    return pair;
}

// A signed file whose image fills it to `megabytes` MiB, made once per row.
struct SignedFile {
    fwf::KeyPair keys;
    Bytes file;
    std::size_t signatureOffset = 0;
    std::size_t signatureLength = 0;
};

const SignedFile& FileOf(std::uint16_t algorithm, std::size_t megabytes) {
    static std::map<std::pair<std::uint16_t, std::size_t>, SignedFile> files;
    SignedFile& made = files[{algorithm, megabytes}];
    if (!made.file.empty()) return made;
    made.keys = BuildKeys(algorithm);
    fwf::CompatibilityFields fields;
    fields.deviceTypes = {kDeviceType};
    fields.versionText = "V1.0.0";
    fields.names = {"Tessaro 12"};
    fields.image.resize(megabytes << 20);
    for (std::size_t i = 0; i < fields.image.size(); ++i) {
        fields.image[i] = static_cast<std::uint8_t>(i * 2654435761u >> 24);
    }
    const Bytes part = fwf::SignedPart(fields);
    const Bytes signature = fwf::Sign(algorithm, made.keys.privateKey, part);
    const Bytes block = fwf::ParameterBlock(1, algorithm, made.keys.publicKey);
    made.file = fwf::Frame(block, signature, part, false);
    made.signatureOffset = 10 + block.size();
    made.signatureLength = signature.size();
    return made;
}

bool CryptoppVerify(const SignedFile& f) {
    bool valid = false;
    fwf::WithScheme(f.keys.algorithm, [&](auto tag) {
        using Scheme = typename decltype(tag)::type;
        CryptoPP::ArraySource source(f.keys.publicKey.data(), f.keys.publicKey.size(), true);
        typename Scheme::Verifier verifier(source);
        const std::size_t signedPart = f.signatureOffset + f.signatureLength;
        valid = verifier.VerifyMessage(f.file.data() + signedPart, f.file.size() - signedPart,
                                       f.file.data() + f.signatureOffset, f.signatureLength);
    });
    return valid;
}

int Evaluate(CFWFEvaluator& evaluator, const SignedFile& f) {
    const FWF_DeviceInfo device{kDeviceType, 0, 0};
    FWF_Output out;
    int codes[2];
    return evaluator.Evaluate(f.file.data(), static_cast<std::uint32_t>(f.file.size()), &device,
                              &out, codes);
}

// Arguments: algorithm, file size in MiB. The iteration's own time is the evaluator's.
void Evaluator(benchmark::State& state) {
    const auto algorithm = static_cast<std::uint16_t>(state.range(0));
    const SignedFile& f = FileOf(algorithm, static_cast<std::size_t>(state.range(1)));
    CFWFEvaluator evaluator({{algorithm, f.keys.publicKey}});
    if (Evaluate(evaluator, f) != FWF_Success || !CryptoppVerify(f)) {
        state.SkipWithError("the file does not verify");
        return;
    }
    const long long peak = PeakOf([&] { Evaluate(evaluator, f); });
    double ours = 0, theirs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        double ms = 0;
        auto run = [&] {
            ms = MillisecondsOf([&] { benchmark::DoNotOptimize(Evaluate(evaluator, f)); });
        };
        if (oursFirst) run();
        theirs += MillisecondsOf([&] { benchmark::DoNotOptimize(CryptoppVerify(f)); });
        if (!oursFirst) run();
        oursFirst = !oursFirst;
        ours += ms;
        state.SetIterationTime(ms / 1000.0);
    }
    const double n = double(state.iterations());
    state.counters["evaluator_ms"] = ours / n;
    state.counters["cryptopp_ms"] = theirs / n;
    state.counters["ratio_cryptopp"] = ours / theirs;
    state.counters["evaluator_peak_KB"] = double(peak) / 1024.0;
    state.counters["file_MB"] = double(f.file.size()) / 1048576.0;
}

// CI runs each row twice (SUITE_BENCH_ONCE set), each side first once.
void Rows(benchmark::internal::Benchmark* b) {
    for (int algorithm = 1; algorithm <= 6; ++algorithm)
        for (int mb : {1, 16}) b->Args({algorithm, mb});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (bench::Once()) b->Iterations(2);
}

BENCHMARK(Evaluator)->Apply(Rows);

}  // namespace

BENCHMARK_MAIN();
