// Ardavel's XML document against libxml2's DOM and pugixml: loading generated documents
// of about 1 MB and 20 MB from bytes, and saving them to UTF-8 files of a machine root of
// the run's own, each library on the same input in the same iteration, twice: Ardavel goes
// first once and last once, also in a row of one iteration. The libraries are set up to do
// the same work: libxml2 drops blank text as the other two do, and every save writes the
// same markup (compact or
// indented by two spaces with "\n" line ends), checked once per row. The counters give
// each library's time, the time ratios the row is judged by (Ardavel's time over the
// other's, below 1 when Ardavel is faster), the output sizes and the peak memory each
// one needed for the operation.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "Ardavel/XMLDocument.h"
#include "MachineRoot.h"
#include "Measure.h"
#include "Pairs.h"
#include "XmlDocuments.h"
#include "machine/Root.h"

namespace {

using bench::Input;
using bench::kDeep;
using bench::kText;
using bench::MillisecondsOf;
using bench::PeakOf;
using bench::Shape;
using bench::shapeNames;

// ---- each library's load and save ----

// The decoded text is handed to the document, as a caller that has no more use for it
// does: the nodes read their names and values in it, as pugixml's read its buffer.
std::unique_ptr<DOM::_XMLDocument> ArdavelLoad(const std::string& input) {
    auto document = std::make_unique<DOM::_XMLDocument>();
    _WideString error, text;
    DOM::XMLCharset charset;
    if (!DOM::_XMLDocument::loadStringFromBinary(input.data(), DWORD(input.size()), error, charset,
                                                 text) ||
        !document->loadFromString(std::move(text), error))
        std::abort();
    return document;
}

// The saved files, as Ardavel names its file and as the others name theirs.
const WCHAR* const kArdavelPath = u"C:\\xml-bench\\ardavel.xml";
std::string HostPath(const char* name) { return plat::RootPath() + "/c/xml-bench/" + name; }

void ArdavelSave(const DOM::_XMLDocument& document) {
    _WideString error;
    if (!document.saveToFile(kArdavelPath, error)) std::abort();
}

// Ardavel's layout set to the others': no indentation or line ends at all, or two
// spaces and "\n".
void ArdavelLayout(DOM::_XMLDocument& document, bool indented) {
    document.set_lineSpace(indented ? u"  " : u"");
    document.set_lineTermination(indented ? u"\n" : u"");
}

// Without blank text nodes, as the other two load.
xmlDocPtr Libxml2Load(const std::string& input) {
    xmlDocPtr document = xmlReadMemory(input.data(), int(input.size()), "bench.xml", nullptr,
                                       XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOBLANKS);
    if (!document) std::abort();
    return document;
}

// In the document's own encoding, as its declaration names it.
void Libxml2Save(xmlDocPtr document, bool indented) {
    if (xmlSaveFormatFile(HostPath("libxml2.xml").c_str(), document, indented ? 1 : 0) < 0)
        std::abort();
}

// The declaration is kept, as Ardavel keeps it.
void PugixmlLoad(pugi::xml_document& document, const std::string& input) {
    if (!document.load_buffer(input.data(), input.size(),
                              pugi::parse_default | pugi::parse_declaration))
        std::abort();
}

void PugixmlSave(const pugi::xml_document& document, bool indented) {
    if (!document.save_file(HostPath("pugixml.xml").c_str(), "  ",
                            indented ? pugi::format_indent : pugi::format_raw, pugi::encoding_utf8))
        std::abort();
}

// A saved file's text; Ardavel's begins with the UTF-8 mark, which the others do not write.
std::string Saved(const char* name) {
    std::ifstream in(HostPath(name), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
    return text;
}

// The markup of a saved text with what the libraries may write differently taken out:
// each line's leading spaces and its end (libxml2 ends the declaration and the text with
// a line end even when compact, and stops indenting deeper than 30 levels, Ardavel
// deeper than 64), the form of the ampersand's reference (Ardavel writes "&#x26;", the
// others "&amp;") and the space pugixml writes before an indented empty tag's "/>".
std::string Markup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool lineStart = true;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' || c == '\r') {
            lineStart = true;
            continue;
        }
        if (lineStart && c == ' ') continue;
        lineStart = false;
        if (text.substr(i, 6) == "&#x26;") {
            out += "&amp;";
            i += 5;
            continue;
        }
        if (text.substr(i, 3) == " />") continue;
        out += c;
    }
    return out;
}

// Fails the row unless the saved files hold the same markup; gives their sizes.
void CheckSame(benchmark::State& state) {
    const std::string ardavel = Saved("ardavel.xml"), libxml2 = Saved("libxml2.xml"),
                      pugixml = Saved("pugixml.xml");
    const std::string markup = Markup(ardavel);
    if (markup != Markup(libxml2) || markup != Markup(pugixml)) {
        state.SkipWithError("the saves differ in markup");
        return;
    }
    state.counters["ardavel_out_MB"] = double(ardavel.size()) / 1048576.0;
    state.counters["libxml2_out_MB"] = double(libxml2.size()) / 1048576.0;
    state.counters["pugixml_out_MB"] = double(pugixml.size()) / 1048576.0;
}

struct Times {
    double ardavel = 0, libxml2 = 0, pugixml = 0;
    long long ardavelPeak = 0, libxml2Peak = 0, pugixmlPeak = 0;
};

// `runs`: how many times each library did the work.
void Report(benchmark::State& state, const Times& t, int64_t runs, size_t bytes) {
    const double n = double(runs);
    state.counters["ardavel_ms"] = t.ardavel / n;
    state.counters["libxml2_ms"] = t.libxml2 / n;
    state.counters["pugixml_ms"] = t.pugixml / n;
    state.counters["ratio_libxml2"] = t.ardavel / t.libxml2;
    state.counters["ratio_pugixml"] = t.ardavel / t.pugixml;
    state.counters["ardavel_peak_MB"] = double(t.ardavelPeak) / 1048576.0;
    state.counters["libxml2_peak_MB"] = double(t.libxml2Peak) / 1048576.0;
    state.counters["pugixml_peak_MB"] = double(t.pugixmlPeak) / 1048576.0;
    state.counters["input_MB"] = double(bytes) / 1048576.0;
}

// Arguments: shape, size in MB. The iteration's own time is Ardavel's; the peaks are
// measured once, in a run of their own.
void Load(benchmark::State& state) {
    const std::string& input = Input(Shape(state.range(0)), size_t(state.range(1)) << 20);
    state.SetLabel(shapeNames[state.range(0)]);
    Times t;
    t.ardavelPeak = PeakOf([&] { ArdavelLoad(input); });
    t.libxml2Peak = PeakOf([&] { xmlFreeDoc(Libxml2Load(input)); });
    t.pugixmlPeak = PeakOf([&] {
        pugi::xml_document d;
        PugixmlLoad(d, input);
    });
    for (auto _ : state) {
        double ms = 0;
        auto ardavel = [&] {
            std::unique_ptr<DOM::_XMLDocument> document;
            const double one = MillisecondsOf([&] { document = ArdavelLoad(input); });
            ms += one;
            t.ardavel += one;
        };
        bench::BothOrders(ardavel, [&] {
            xmlDocPtr libxml2 = nullptr;
            t.libxml2 += MillisecondsOf([&] { libxml2 = Libxml2Load(input); });
            xmlFreeDoc(libxml2);
            pugi::xml_document pugixml;
            t.pugixml += MillisecondsOf([&] { PugixmlLoad(pugixml, input); });
        });
        state.SetIterationTime(ms / 2000.0);
    }
    Report(state, t, 2 * state.iterations(), input.size());
}

// Arguments: shape, size in MB, indented (1) or compact (0).
void Save(benchmark::State& state) {
    const std::string& input = Input(Shape(state.range(0)), size_t(state.range(1)) << 20);
    const bool indented = state.range(2) != 0;
    state.SetLabel(std::string(shapeNames[state.range(0)]) + (indented ? " indented" : " compact"));
    std::unique_ptr<DOM::_XMLDocument> ardavel = ArdavelLoad(input);
    ArdavelLayout(*ardavel, indented);
    xmlDocPtr libxml2 = Libxml2Load(input);
    pugi::xml_document pugixml;
    PugixmlLoad(pugixml, input);
    ArdavelSave(*ardavel);
    Libxml2Save(libxml2, indented);
    PugixmlSave(pugixml, indented);
    CheckSame(state);
    Times t;
    t.ardavelPeak = PeakOf([&] { ArdavelSave(*ardavel); });
    t.libxml2Peak = PeakOf([&] { Libxml2Save(libxml2, indented); });
    t.pugixmlPeak = PeakOf([&] { PugixmlSave(pugixml, indented); });
    for (auto _ : state) {
        double ms = 0;
        auto ardavelSave = [&] {
            const double one = MillisecondsOf([&] { ArdavelSave(*ardavel); });
            ms += one;
            t.ardavel += one;
        };
        bench::BothOrders(ardavelSave, [&] {
            t.libxml2 += MillisecondsOf([&] { Libxml2Save(libxml2, indented); });
            t.pugixml += MillisecondsOf([&] { PugixmlSave(pugixml, indented); });
        });
        state.SetIterationTime(ms / 2000.0);
    }
    xmlFreeDoc(libxml2);
    Report(state, t, 2 * state.iterations(), input.size());
}

// CI runs each row once (SUITE_BENCH_ONCE set), an iteration that runs both orders: one
// iteration in place of a row's minimum time, which the command line cannot lower.
void Timing(benchmark::internal::Benchmark* b) {
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (bench::Once()) b->Iterations(1);
}

// A second at least, so that the 20 MB rows run more than once: the first run also pays
// for the pages the process touches for the first time.
void LoadShapes(benchmark::internal::Benchmark* b) {
    for (int shape = kDeep; shape <= kText; ++shape)
        for (int mb : {1, 20}) b->Args({shape, mb});
    Timing(b);
    if (!bench::Once()) b->MinTime(1.0);
}

void SaveShapes(benchmark::internal::Benchmark* b) {
    for (int shape = kDeep; shape <= kText; ++shape)
        for (int mb : {1, 20})
            for (int indented : {0, 1}) b->Args({shape, mb, indented});
    Timing(b);
}

}  // namespace

BENCHMARK(Load)->Apply(LoadShapes);
BENCHMARK(Save)->Apply(SaveShapes);

// The saves go to files of a machine root of the run's own.
int main(int argc, char** argv) {
    const BenchMachineRoot root("ardavel-xml-bench");
    if (!root.Made() || !plat::MakeOwnerFolder(plat::RootPath() + "/c/xml-bench")) return 2;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
