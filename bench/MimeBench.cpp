// The MIME reader of Mimlet against GMime on the same generated mails (MimeMails.h) of
// about 10 KB, 1 MB and 20 MB: plain text, quoted-printable texts, base64 attachments
// and parts nested three levels deep. Each side does the reader's whole work on the
// mail held in memory: it parses every header and every part and decodes every leaf
// part's content into memory, keeping the decoded contents until the mail is freed
// (Mimlet decodes each part as it loads it and its tree holds the contents; GMime's
// parts are written through their decoders into memory streams kept beside the
// message). Neither side copies the mail first: Mimlet reads the byte string, GMime a
// memory stream over a byte array of the same bytes that it does not own. The two
// sides alternate within each iteration, the order turned round every iteration. Each
// row checks its work once: both sides decoded the same bytes, but for the line break
// before the first delimiter that Mimlet's reader keeps in each multipart body (whose
// header, by the devices' rules, runs on through its first part's header, so that part's
// content becomes the multipart body's own). The counters give each side's time, the time ratio the
// row is judged by (Mimlet's over GMime's, below 1 when Mimlet is faster), and the peak
// heap each side held, measured once per row by the counting allocator of Measure.cpp
// (0 under AddressSanitizer).
#include <benchmark/benchmark.h>
#include <gmime/gmime.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Measure.h"
#include "Pairs.h"
#include "MimeMailRoot.h"
#include "MimeMails.h"

namespace {

// ---- Mimlet ----

long long ContentBytes(CMimeBody& body) {
    long long bytes = body.GetContentLength();
    for (int i = 0; i < body.GetPartCount(); ++i) bytes += ContentBytes(*body.GetPart(i));
    return bytes;
}

long long MimletParse(const Strovel::CStringB& mail) {
    CMimeMailRoot root;
    if (root.Load(static_cast<const BYTE*>(mail), static_cast<int>(mail.StrLen())) <= 0)
        std::abort();
    return ContentBytes(root);
}

// ---- GMime ----

struct GMimeParse {
    std::vector<GMimeStream*> decoded;
    long long bytes = 0;
};

void DecodePart(GMimeObject*, GMimeObject* part, gpointer data) {
    if (!GMIME_IS_PART(part)) return;
    auto* parse = static_cast<GMimeParse*>(data);
    GMimeDataWrapper* content = g_mime_part_get_content(GMIME_PART(part));
    if (!content) return;
    GMimeStream* out = g_mime_stream_mem_new();
    parse->bytes +=
        g_mime_data_wrapper_write_to_stream(content, out) > 0 ? g_mime_stream_length(out) : 0;
    parse->decoded.push_back(out);
}

long long GMimeParseMail(GByteArray* mail) {
    GMimeStream* stream = g_mime_stream_mem_new_with_byte_array(mail);
    g_mime_stream_mem_set_owner(GMIME_STREAM_MEM(stream), FALSE);
    GMimeParser* parser = g_mime_parser_new_with_stream(stream);
    GMimeMessage* message = g_mime_parser_construct_message(parser, nullptr);
    if (!message) std::abort();
    GMimeParse parse;
    g_mime_message_foreach(message, DecodePart, &parse);
    for (GMimeStream* out : parse.decoded) g_object_unref(out);
    g_object_unref(message);
    g_object_unref(parser);
    g_object_unref(stream);
    return parse.bytes;
}

// ---- the rows ----

struct Times {
    double mimlet = 0, gmime = 0;
    long long mimletPeak = 0, gmimePeak = 0;
};

void Report(benchmark::State& state, const Times& t, size_t bytes) {
    const double n = double(state.iterations());
    state.counters["mimlet_ms"] = t.mimlet / n;
    state.counters["gmime_ms"] = t.gmime / n;
    state.counters["ratio_gmime"] = t.mimlet / t.gmime;
    state.counters["mimlet_peak_MB"] = double(t.mimletPeak) / 1048576.0;
    state.counters["gmime_peak_MB"] = double(t.gmimePeak) / 1048576.0;
    state.counters["peak_ratio"] = t.gmimePeak ? double(t.mimletPeak) / t.gmimePeak : 0.0;
    state.counters["input_MB"] = double(bytes) / 1048576.0;
}

struct GByteArrayFree {
    void operator()(GByteArray* array) const { g_byte_array_free(array, TRUE); }
};

// Argument: the mail's size in KB.
void Parse(benchmark::State& state) {
    const std::string& input = bench::MimeMail(size_t(state.range(0)) << 10);
    const Strovel::CStringB mail(reinterpret_cast<const BYTE*>(input.data()),
                                 static_cast<DWORD>(input.size()));
    std::unique_ptr<GByteArray, GByteArrayFree> array(g_byte_array_sized_new(guint(input.size())));
    g_byte_array_append(array.get(), reinterpret_cast<const guint8*>(input.data()),
                        guint(input.size()));
    // Mimlet's reader keeps the line break before the first delimiter of each
    // multipart body in that body's content: 2 bytes more per multipart.
    long long multiparts = 0;
    for (size_t at = input.find("multipart/"); at != std::string::npos;
         at = input.find("multipart/", at + 1))
        ++multiparts;
    const long long mimletBytes = MimletParse(mail), gmimeBytes = GMimeParseMail(array.get());
    if (mimletBytes < gmimeBytes || mimletBytes > gmimeBytes + 2 * multiparts) {
        state.SkipWithError(("decoded " + std::to_string(mimletBytes) + " bytes against " +
                             std::to_string(gmimeBytes))
                                .c_str());
        return;
    }
    Times t;
    t.mimletPeak = bench::PeakOf([&] { MimletParse(mail); });
    t.gmimePeak = bench::PeakOf([&] { GMimeParseMail(array.get()); });
    bool mimletFirst = true;
    for (auto _ : state) {
        double ms = 0;
        auto mimletSide = [&] {
            ms = bench::MillisecondsOf([&] { MimletParse(mail); });
            t.mimlet += ms;
        };
        if (mimletFirst) mimletSide();
        t.gmime += bench::MillisecondsOf([&] { GMimeParseMail(array.get()); });
        if (!mimletFirst) mimletSide();
        mimletFirst = !mimletFirst;
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["decoded_MB"] = double(mimletBytes) / 1048576.0;
    Report(state, t, input.size());
}

// CI runs each row twice (SUITE_BENCH_ONCE set), each side first once: two iterations
// in place of a row's minimum time.
void Rows(benchmark::internal::Benchmark* b) {
    for (int kb : {10, 1024, 20480}) b->Arg(kb);
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (bench::Once()) b->Iterations(2);
}

}  // namespace

BENCHMARK(Parse)->Apply(Rows);

int main(int argc, char** argv) {
    g_mime_init();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_mime_shutdown();
    return 0;
}
