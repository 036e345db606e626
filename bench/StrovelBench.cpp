// Strovel's strings against the standard library's on the same work: appending a
// character or a ten-byte word many times, finding a character, a text and the
// length in a text of 1 MiB, replacing many occurrences, and converting between
// UTF-16 and UTF-8 (against iconv). Each iteration runs both sides on the same
// input, in alternating order, and times them apart (CI runs each row twice, with
// SUITE_BENCH_ONCE set, so that each side goes first once); the counters give each
// side's time for one run, the ratio ours / std, and our time per unit of the
// work, which stays flat from one size to the next when the operation is linear.
//
// The wide strings hold UTF-16 text, so their searches and lengths are measured
// against what a user of 16-bit strings calls on the same char16_t units: the
// standard 16-bit string's find and rfind, and std::char_traits<char16_t>::length
// of a terminated text. Both sides read the same bytes. Every other row's peer is
// the standard string of its width, and the conversions' iconv.
//
// The argument is a scale: 1 is the base size of each operation, 2 twice it.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "Pairs.h"
#include "Strovel/Strovel.h"

namespace {

using Clock = std::chrono::steady_clock;
using Strovel::CStringA;
using Strovel::CStringB;
using Strovel::CStringW;

constexpr size_t kAppends = 100000;
constexpr size_t kTextBytes = 1 << 20;

double Since(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Runs ours() and peer() once per iteration, in turn first, each returning the
// nanoseconds of its timed part; units is the size of the work, for the per-unit
// counter.
template <class Ours, class Peer>
void Alternate(benchmark::State& state, size_t units, Ours&& ours, Peer&& peer) {
    double oursNs = 0, peerNs = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        if (oursFirst) {
            oursNs += ours();
            peerNs += peer();
        } else {
            peerNs += peer();
            oursNs += ours();
        }
        oursFirst = !oursFirst;
    }
    double n = double(state.iterations());
    state.counters["ours_us"] = oursNs / n / 1000;
    state.counters["std_us"] = peerNs / n / 1000;
    state.counters["ratio"] = peerNs > 0 ? oursNs / peerNs : 0;
    state.counters["ours_ns_per_unit"] = oursNs / n / double(units);
}

size_t Scale(const benchmark::State& state) { return size_t(state.range(0)); }

// Words of lowercase letters and blanks, "the" among them often, no digits and
// no '#': what the searches look for is put in on purpose.
std::string Corpus(size_t bytes) {
    static const char* const words[] = {"the", "quick", "brown", "fox",   "jumps", "over",
                                        "the", "lazy",  "dog",   "quite", "queer", "quay",
                                        "the", "print", "queue", "tray",  "paper", "ink"};
    std::string text;
    text.reserve(bytes + 16);
    for (size_t i = 0; text.size() < bytes; ++i) {
        text += words[(i * 7 + i / 5) % std::size(words)];
        text += ' ';
    }
    text.resize(bytes);
    return text;
}

// The same text with an accented letter in every word: bytes above 0x7F in the
// ANSI code page.
std::string AccentedCorpus(size_t bytes) {
    std::string text = Corpus(bytes);
    for (size_t i = 3; i < text.size(); i += 6) text[i] = char(0xE9);
    return text;
}

std::u16string Widen(const std::string& s) {
    std::u16string out(s.size(), u'\0');
    for (size_t i = 0; i < s.size(); ++i) out[i] = char16_t(static_cast<unsigned char>(s[i]));
    return out;
}

// Mostly ASCII with Latin letters, Greek and Japanese between, as UTF-16.
std::u16string MixedText(size_t units) {
    std::u16string text;
    text.reserve(units + 16);
    static const char16_t* const words[] = {u"print",        u"caf\u00e9", u"\u03b1\u03b2\u03b3",
                                            u"\u5370\u5237", u"queue",     u"na\u00efve",
                                            u"paper",        u"tray"};
    for (size_t i = 0; text.size() < units; ++i) {
        text += words[(i * 5 + i / 3) % std::size(words)];
        text += u' ';
    }
    text.resize(units);
    return text;
}

// ---- appends ----

void AppendCharA(benchmark::State& state) {
    size_t n = kAppends * Scale(state);
    Alternate(
        state, n,
        [n] {
            auto start = Clock::now();
            CStringA s;
            for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
            benchmark::DoNotOptimize(static_cast<const char*>(s));
            return Since(start);
        },
        [n] {
            auto start = Clock::now();
            std::string s;
            for (size_t i = 0; i < n; ++i) s += char('a' + i % 26);
            benchmark::DoNotOptimize(s.data());
            return Since(start);
        });
}

void AppendCharW(benchmark::State& state) {
    size_t n = kAppends * Scale(state);
    Alternate(
        state, n,
        [n] {
            auto start = Clock::now();
            CStringW s;
            for (size_t i = 0; i < n; ++i) s += WCHAR(u'a' + i % 26);
            benchmark::DoNotOptimize(static_cast<const WCHAR*>(s));
            return Since(start);
        },
        [n] {
            auto start = Clock::now();
            std::u16string s;
            for (size_t i = 0; i < n; ++i) s += char16_t(u'a' + i % 26);
            benchmark::DoNotOptimize(s.data());
            return Since(start);
        });
}

void AppendWordA(benchmark::State& state) {
    size_t n = kAppends * Scale(state);
    const char* word = "0123456789";
    benchmark::DoNotOptimize(word);
    Alternate(
        state, n,
        [n, word] {
            auto start = Clock::now();
            CStringA s;
            for (size_t i = 0; i < n; ++i) s += word;
            benchmark::DoNotOptimize(static_cast<const char*>(s));
            return Since(start);
        },
        [n, word] {
            auto start = Clock::now();
            std::string s;
            for (size_t i = 0; i < n; ++i) s += word;
            benchmark::DoNotOptimize(s.data());
            return Since(start);
        });
}

void AppendWordW(benchmark::State& state) {
    size_t n = kAppends * Scale(state);
    const WCHAR* word = u"0123456789";
    benchmark::DoNotOptimize(word);
    Alternate(
        state, n,
        [n, word] {
            auto start = Clock::now();
            CStringW s;
            for (size_t i = 0; i < n; ++i) s += word;
            benchmark::DoNotOptimize(static_cast<const WCHAR*>(s));
            return Since(start);
        },
        [n, word] {
            auto start = Clock::now();
            std::u16string s;
            for (size_t i = 0; i < n; ++i) s += word;
            benchmark::DoNotOptimize(s.data());
            return Since(start);
        });
}

// ---- searches in a text of 1 MiB per scale step, what is sought at its end ----

// Where a search's answer points, as an index into what it searched (npos for none).
template <class C>
size_t IndexOf(const C* text, const C* hit) {
    return hit ? size_t(hit - text) : std::string::npos;
}
inline size_t IndexOf(const CStringA& s, const char* hit) { return IndexOf<char>(s, hit); }
inline size_t IndexOf(const CStringW& s, const WCHAR* hit) { return IndexOf<WCHAR>(s, hit); }
template <class S>
size_t IndexOf(const S&, size_t at) {
    return at;
}

template <class Ours, class Peer, class Text, class PeerText, class Find>
void Search(benchmark::State& state, const Text& text, const PeerText& peerText, Find&& find) {
    const Ours ours(text.c_str());
    const Peer peer(peerText);
    if (IndexOf(ours, find(ours)) != IndexOf(peer, find(peer))) {
        state.SkipWithError("the sides found different places");
        return;
    }
    size_t bytes = text.size() * sizeof(text[0]);
    Alternate(
        state, bytes,
        [&] {
            auto start = Clock::now();
            benchmark::DoNotOptimize(find(ours));
            return Since(start);
        },
        [&] {
            auto start = Clock::now();
            benchmark::DoNotOptimize(find(peer));
            return Since(start);
        });
}

struct FindChar {
    auto operator()(const CStringA& s) const { return s.Find('#'); }
    auto operator()(const CStringW& s) const { return s.Find(WCHAR(u'#')); }
    auto operator()(const std::string& s) const { return s.find('#'); }
    auto operator()(const std::u16string& s) const { return s.find(u'#'); }
};

struct FindText {
    auto operator()(const CStringA& s) const { return s.Find("queue#1"); }
    auto operator()(const CStringW& s) const { return s.Find(u"queue#1"); }
    auto operator()(const std::string& s) const { return s.find("queue#1"); }
    auto operator()(const std::u16string& s) const { return s.find(u"queue#1"); }
};

struct ReverseFindChar {
    auto operator()(const CStringA& s) const { return s.ReverseFind('#'); }
    auto operator()(const CStringW& s) const { return s.ReverseFind(WCHAR(u'#')); }
    auto operator()(const std::string& s) const { return s.rfind('#'); }
    auto operator()(const std::u16string& s) const { return s.rfind(u'#'); }
};

std::string Sought(size_t bytes) { return Corpus(bytes - 8) + "queue#1 "; }
std::string SoughtFirst(size_t bytes) {
    std::string text(1, '#');
    return text += Corpus(bytes - 1);
}

template <class Find>
void SearchA(benchmark::State& state, const std::string& text, Find&& find) {
    Search<CStringA, std::string>(state, text, text, find);
}
template <class Find>
void SearchW(benchmark::State& state, const std::string& text, Find&& find) {
    const std::u16string wide = Widen(text);
    Search<CStringW, std::u16string>(state, wide, wide, find);
}

void FindCharA(benchmark::State& state) {
    SearchA(state, Sought(kTextBytes * Scale(state)), FindChar{});
}
void FindCharW(benchmark::State& state) {
    SearchW(state, Sought(kTextBytes * Scale(state)), FindChar{});
}
// Bytes above 0x7F before the match: the 8-bit search must know where characters
// start in the ANSI code page.
void FindCharAccentedA(benchmark::State& state) {
    size_t bytes = kTextBytes * Scale(state);
    SearchA(state, AccentedCorpus(bytes - 8) + "queue#1 ", FindChar{});
}
void FindTextA(benchmark::State& state) {
    SearchA(state, Sought(kTextBytes * Scale(state)), FindText{});
}
void FindTextW(benchmark::State& state) {
    SearchW(state, Sought(kTextBytes * Scale(state)), FindText{});
}
void ReverseFindCharA(benchmark::State& state) {
    SearchA(state, SoughtFirst(kTextBytes * Scale(state)), ReverseFindChar{});
}
void ReverseFindCharW(benchmark::State& state) {
    SearchW(state, SoughtFirst(kTextBytes * Scale(state)), ReverseFindChar{});
}

// The length of a text of 1 MiB. Its first unit is written through the pointer
// a search handed out, so the string cannot rely on a length it knew: the same
// work as the length of a terminated text through std::char_traits, on a copy of
// the same units.
template <class Ours, class Text, class PeerText>
void ScanLength(benchmark::State& state, const Text& text, PeerText peer) {
    using Char = typename Text::value_type;
    using PeerChar = typename PeerText::value_type;
    Ours ours(text.c_str());
    if (ours.StrLen() != std::char_traits<PeerChar>::length(peer.c_str())) {
        state.SkipWithError("the sides counted different lengths");
        return;
    }
    Alternate(
        state, text.size() * sizeof(Char),
        [&] {
            Char* first = ours.Find(text[0]);
            *first = text[0];
            auto start = Clock::now();
            benchmark::DoNotOptimize(ours.StrLen());
            return Since(start);
        },
        [&] {
            peer[0] = PeerChar(text[0]);
            auto start = Clock::now();
            benchmark::DoNotOptimize(std::char_traits<PeerChar>::length(peer.c_str()));
            return Since(start);
        });
}

void StrLenScanA(benchmark::State& state) {
    const std::string text = Corpus(kTextBytes * Scale(state));
    ScanLength<CStringA>(state, text, text);
}
void StrLenScanW(benchmark::State& state) {
    const std::u16string text = Widen(Corpus(kTextBytes * Scale(state) / 2));
    ScanLength<CStringW>(state, text, text);
}

// The length of a string built by this library's own operations, against the
// standard string's size: a thousand calls per run.
template <class Ours, class Text>
void KnownLength(benchmark::State& state, const Text& text) {
    const Ours ours(text.c_str());
    const Text peer(text);
    constexpr int calls = 1000;
    Alternate(
        state, calls,
        [&] {
            auto start = Clock::now();
            for (int i = 0; i < calls; ++i) benchmark::DoNotOptimize(ours.StrLen());
            return Since(start);
        },
        [&] {
            auto start = Clock::now();
            for (int i = 0; i < calls; ++i) {
                benchmark::DoNotOptimize(&peer);
                benchmark::DoNotOptimize(peer.size());
            }
            return Since(start);
        });
}

void StrLenA(benchmark::State& state) {
    KnownLength<CStringA>(state, Corpus(kTextBytes * Scale(state)));
}
void StrLenW(benchmark::State& state) {
    KnownLength<CStringW>(state, Widen(Corpus(kTextBytes * Scale(state) / 2)));
}

// ---- Replace: every "the" (one word in six) by a longer or a shorter text ----

// The standard library's way: search and copy the pieces into a new string.
std::string ReplaceAll(const std::string& text, const std::string& from, const std::string& to) {
    std::string out;
    size_t at = 0;
    for (size_t hit; (hit = text.find(from, at)) != std::string::npos; at = hit + from.size()) {
        out.append(text, at, hit - at);
        out += to;
    }
    out.append(text, at, std::string::npos);
    return out;
}

void Replace(benchmark::State& state, const char* from, const char* to) {
    std::string text = Corpus(kTextBytes * Scale(state));
    const CStringA source(text.c_str());
    Alternate(
        state, text.size(),
        [&] {
            CStringA s(source);
            auto start = Clock::now();
            benchmark::DoNotOptimize(s.Replace(from, to));
            double ns = Since(start);
            benchmark::DoNotOptimize(static_cast<const char*>(s));
            return ns;
        },
        [&] {
            std::string s(text);
            auto start = Clock::now();
            s = ReplaceAll(s, from, to);
            double ns = Since(start);
            benchmark::DoNotOptimize(s.data());
            return ns;
        });
}

void ReplaceLonger(benchmark::State& state) { Replace(state, "the", "THE+"); }
void ReplaceShorter(benchmark::State& state) { Replace(state, "the", "T"); }

// ---- UTF-16 and UTF-8, against iconv ----

class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() { iconv_close(cd_); }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;

    struct Converted {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
    };

    // The whole input converted, into a new buffer of the largest size it can need,
    // which is not filled first: iconv writes only what it converts.
    Converted Convert(const void* in, size_t bytes, size_t maxOut) {
        Converted out{std::make_unique_for_overwrite<char[]>(maxOut)};
        char* ip = const_cast<char*>(static_cast<const char*>(in));
        char* op = out.bytes.get();
        size_t il = bytes, ol = maxOut;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        iconv(cd_, &ip, &il, &op, &ol);
        out.size = maxOut - ol;
        return out;
    }

private:
    iconv_t cd_;
};

void ToUTF8(benchmark::State& state) {
    std::u16string text = MixedText(kTextBytes / 2 * Scale(state));
    const CStringW wide(text.c_str());
    Iconv iconv("UTF-8", "UTF-16LE");
    Alternate(
        state, text.size(),
        [&] {
            CStringB out;
            auto start = Clock::now();
            DWORD rc = Strovel::UTF16ToUTF8(wide, out);
            double ns = Since(start);
            benchmark::DoNotOptimize(rc);
            return ns;
        },
        [&] {
            auto start = Clock::now();
            Iconv::Converted out = iconv.Convert(text.data(), text.size() * 2, text.size() * 3);
            double ns = Since(start);
            benchmark::DoNotOptimize(out.bytes.get());
            return ns;
        });
}

void FromUTF8(benchmark::State& state) {
    std::u16string text = MixedText(kTextBytes / 2 * Scale(state));
    Iconv toUtf8("UTF-8", "UTF-16LE");
    const Iconv::Converted converted =
        toUtf8.Convert(text.data(), text.size() * 2, text.size() * 3);
    const std::string utf8(converted.bytes.get(), converted.size);
    const CStringB bytes(reinterpret_cast<const BYTE*>(utf8.data()), DWORD(utf8.size()));
    Iconv iconv("UTF-16LE", "UTF-8");
    Alternate(
        state, utf8.size(),
        [&] {
            CStringW out;
            auto start = Clock::now();
            DWORD rc = Strovel::UTF8ToUTF16(bytes, out);
            double ns = Since(start);
            benchmark::DoNotOptimize(rc);
            return ns;
        },
        [&] {
            auto start = Clock::now();
            Iconv::Converted out = iconv.Convert(utf8.data(), utf8.size(), utf8.size() * 2 + 2);
            double ns = Since(start);
            benchmark::DoNotOptimize(out.bytes.get());
            return ns;
        });
}

}  // namespace

// CI runs each row twice (SUITE_BENCH_ONCE set), each side first once.
void Rows(benchmark::internal::Benchmark* b) {
    b->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
    if (bench::Once()) b->Iterations(2);
}

BENCHMARK(AppendCharA)->Apply(Rows);
BENCHMARK(AppendCharW)->Apply(Rows);
BENCHMARK(AppendWordA)->Apply(Rows);
BENCHMARK(AppendWordW)->Apply(Rows);
BENCHMARK(FindCharA)->Apply(Rows);
BENCHMARK(FindCharW)->Apply(Rows);
BENCHMARK(FindCharAccentedA)->Apply(Rows);
BENCHMARK(FindTextA)->Apply(Rows);
BENCHMARK(FindTextW)->Apply(Rows);
BENCHMARK(ReverseFindCharA)->Apply(Rows);
BENCHMARK(ReverseFindCharW)->Apply(Rows);
BENCHMARK(StrLenScanA)->Apply(Rows);
BENCHMARK(StrLenScanW)->Apply(Rows);
BENCHMARK(StrLenA)->Apply(Rows);
BENCHMARK(StrLenW)->Apply(Rows);
BENCHMARK(ReplaceLonger)->Apply(Rows);
BENCHMARK(ReplaceShorter)->Apply(Rows);
BENCHMARK(ToUTF8)->Apply(Rows);
BENCHMARK(FromUTF8)->Apply(Rows);

BENCHMARK_MAIN();
