// Kernel 1's loads from memory and walks against libxml2's own load and walk of the
// same tree. Both sides load the same generated document, keeping blank text as nodes;
// each row then times, in pairs whose order turns round every pair:
// - LoadFromBinary: the document's bytes loaded into a fresh kernel-1 document
//   (LoadFromBinary, which also writes them to the trace log, as it always does) and
//   parsed by libxml2 from the same bytes (xmlReadMemory); each side's document is made
//   before and freed after its time, and the heap's free memory given back before it;
// - Walk: every node under the root element counted, kernel 1 through the library's
//   TotalNodeCount (NodeCount and At at every level), libxml2 following its child
//   and sibling links;
// - Find: every element under the root reached by index as above, and at each element
//   each element child looked up again by its name (SearchNode, names compared
//   ignoring case), libxml2 comparing the names of the same children in order.
// Two shapes: settings as the library saves them (records with value elements and
// small containers, indented), and flat (one element holding many small elements),
// each at about 55 KB, 10 times and 100 times that, so that the growth shows. Each
// row checks once that both sides counted the same, and reports the medians of each
// side and of the pairs' ratios (kernel 1 over libxml2), judged against 3. --pairs=N
// (default 11) sets how many pairs a row runs; CI (SUITE_BENCH_ONCE set) runs two, one
// in each order.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include "MachineRoot.h"
#include "Measure.h"
#include "Pairs.h"
#include "XMLDocumentAbstract.h"
#include "XMLNodeAbstract.h"
#include "XmlDocuments.h"
#include "machine/Root.h"
#include "machine/Trace.h"

namespace {

int g_pairs = 11;

enum Shape { kSettings, kFlat };
const char* const shapeNames[] = {"settings", "flat"};
constexpr size_t kBaseBytes = 55 * 1024;

// Records of a printer's settings as the library saves them: a container of records,
// each with value elements and a small container of options.
std::string Settings(size_t bytes) {
    std::string out =
        "<?xml version='1.0' encoding='iso-8859-1' standalone='yes'?>\n"
        "<Settings Class='Settings'>\n";
    for (int n = 0; out.size() < bytes; ++n) {
        const std::string id = std::to_string(n);
        out += "  <Printer Class='Printer' Id='" + id + "'>\n";
        out += "    <Name>Printer " + id + "</Name>\n";
        out += "    <Port>USB" + id + "</Port>\n";
        out += "    <Copies>" + std::to_string(n % 9 + 1) + "</Copies>\n";
        out += "    <Duplex>" + std::string(n % 2 ? "TRUE" : "FALSE") + "</Duplex>\n";
        out += "    <Options Class='Options' Count='6'>\n";
        for (int o = 0; o < 6; ++o)
            out += "      <Option Class='Option' Key='Key" + std::to_string(o) + "' Value='" +
                   std::to_string(n * o) + "' Id='" + std::to_string(o) + "'/>\n";
        out += "    </Options>\n";
        out += "  </Printer>\n";
    }
    out += "</Settings>\n";
    return out;
}

std::string Input(Shape shape, size_t bytes) {
    return shape == kSettings ? Settings(bytes) : bench::Generate(bench::kWide, bytes);
}

// ---- kernel 1 ----

struct Held {
    CXMLNodeAbstract* p;
    ~Held() {
        if (p) p->Release();
    }
};

long long KernelWalk(CXMLNodeAbstract* root) { return root->TotalNodeCount(); }

long long KernelFind(CXMLNodeAbstract* node) {
    long long found = 0;
    const int count = node->NodeCount();
    for (int i = 0; i < count; ++i) {
        Held child{node->At(i)};
        if (!child.p || child.p->GetNodeType() != XML_NODE_ELEMENT) continue;
        Held match{node->SearchNode(child.p->GetNodeName())};
        if (match.p) ++found;
        found += KernelFind(child.p);
    }
    return found;
}

// ---- libxml2 ----

long long Libxml2Walk(xmlNodePtr node) {
    long long total = 0;
    for (xmlNodePtr c = node->children; c; c = c->next) total += 1 + Libxml2Walk(c);
    return total;
}

long long Libxml2Find(xmlNodePtr node) {
    long long found = 0;
    for (xmlNodePtr c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        for (xmlNodePtr m = node->children; m; m = m->next)
            if (m->type == XML_ELEMENT_NODE && xmlStrcasecmp(m->name, c->name) == 0) {
                ++found;
                break;
            }
        found += Libxml2Find(c);
    }
    return found;
}

// ---- the rows ----

struct XmlDocFree {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};

// Arguments: shape, scale (1, 10 or 100 times the base size).
template <long long (*KernelSide)(CXMLNodeAbstract*), long long (*Libxml2Side)(xmlNodePtr)>
void Row(benchmark::State& state, const char* name) {
    const Shape shape = Shape(state.range(0));
    const std::string input = Input(shape, kBaseBytes * size_t(state.range(1)));
    if (!plat::MakeOwnerFolder(plat::RootPath() + "/c/xml-walk")) std::abort();
    std::ofstream(plat::RootPath() + "/c/xml-walk/input.xml", std::ios::binary | std::ios::trunc)
        << input;
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);
    std::unique_ptr<CXMLDocumentAbstract> kernel(CXMLDocumentAbstract::CreateDoc(nullptr));
    kernel->LoadFromFile(_T("C:\\xml-walk\\input.xml"), false);
    Held kernelRoot{kernel->Root()};
    std::unique_ptr<xmlDoc, XmlDocFree> libxml2(
        xmlReadMemory(input.data(), int(input.size()), "input.xml", nullptr, XML_PARSE_NONET));
    xmlNodePtr libxml2Root = libxml2 ? xmlDocGetRootElement(libxml2.get()) : nullptr;
    if (!kernelRoot.p || !libxml2Root) {
        state.SkipWithError("a side loaded no root");
        return;
    }
    const long long expected = Libxml2Side(libxml2Root);
    if (KernelSide(kernelRoot.p) != expected) {
        state.SkipWithError("the sides counted differently");
        return;
    }
    bench::Pairs pairs;
    for (auto _ : state) {
        double kernelMs = 0;
        pairs.Run(
            [&] {
                return bench::MillisecondsOf(
                    [&] { benchmark::DoNotOptimize(Libxml2Side(libxml2Root)); });
            },
            [&] {
                kernelMs = bench::MillisecondsOf(
                    [&] { benchmark::DoNotOptimize(KernelSide(kernelRoot.p)); });
                return kernelMs;
            });
        state.SetIterationTime(kernelMs / 1000.0);
    }
    pairs.SetCounters(state, "libxml2", "kernel1");
    state.counters["input_KB"] = double(input.size()) / 1024.0;
    state.counters["nodes"] = double(expected);
    state.SetLabel(shapeNames[shape]);
    std::printf("%s, %s x%d, %zu bytes, %lld counted (ms):\n", name, shapeNames[shape],
                int(state.range(1)), input.size(), expected);
    pairs.PrintTable("libxml2", "kernel1", 3, " (goal: within 3)");
}

// Arguments: shape, scale. The trace log, which every load appends the document to,
// starts each row empty. Each side starts with the memory the other freed given back
// to the system, so that neither finds pages the other made ready: on a loaded machine
// a fresh page costs the side that touches it much of the time a load takes.
void LoadFromBinary(benchmark::State& state) {
    const Shape shape = Shape(state.range(0));
    const std::string input = Input(shape, kBaseBytes * size_t(state.range(1)));
    const auto* bytes = reinterpret_cast<const unsigned char*>(input.data());
    CXMLDocumentAbstract::SetXMLKernel(CXMLDocumentAbstract::XML_KERNEL_MSXML);
    std::remove(plat::TraceLogPath().c_str());
    long long kernelNodes = -1;
    {
        std::unique_ptr<CXMLDocumentAbstract> kernel(CXMLDocumentAbstract::CreateDoc(nullptr));
        kernel->LoadFromBinary(bytes, static_cast<unsigned long>(input.size()));
        Held root{kernel->Root()};
        if (root.p) kernelNodes = KernelWalk(root.p);
    }
    std::unique_ptr<xmlDoc, XmlDocFree> libxml2(
        xmlReadMemory(input.data(), int(input.size()), "input.xml", nullptr, XML_PARSE_NONET));
    xmlNodePtr libxml2Root = libxml2 ? xmlDocGetRootElement(libxml2.get()) : nullptr;
    const long long expected = libxml2Root ? Libxml2Walk(libxml2Root) : -2;
    libxml2.reset();
    if (kernelNodes != expected) {
        state.SkipWithError("the sides loaded different trees");
        return;
    }
    bench::Pairs pairs;
    for (auto _ : state) {
        double kernelMs = 0;
        pairs.Run(
            [&] {
                malloc_trim(0);
                double ms = bench::MillisecondsOf([&] {
                    libxml2.reset(xmlReadMemory(input.data(), int(input.size()), "input.xml",
                                                nullptr, XML_PARSE_NONET));
                });
                libxml2.reset();
                return ms;
            },
            [&] {
                std::unique_ptr<CXMLDocumentAbstract> kernel(
                    CXMLDocumentAbstract::CreateDoc(nullptr));
                malloc_trim(0);
                kernelMs = bench::MillisecondsOf([&] {
                    kernel->LoadFromBinary(bytes, static_cast<unsigned long>(input.size()));
                });
                return kernelMs;
            });
        state.SetIterationTime(kernelMs / 1000.0);
        std::remove(plat::TraceLogPath().c_str());
    }
    pairs.SetCounters(state, "libxml2", "kernel1");
    state.counters["input_KB"] = double(input.size()) / 1024.0;
    state.counters["nodes"] = double(expected);
    state.SetLabel(shapeNames[shape]);
    std::printf("LoadFromBinary, %s x%d, %zu bytes, %lld nodes (ms):\n", shapeNames[shape],
                int(state.range(1)), input.size(), expected);
    pairs.PrintTable("libxml2", "kernel1", 3, " (goal: within 2)");
}

void Walk(benchmark::State& state) { Row<KernelWalk, Libxml2Walk>(state, "Walk"); }
void Find(benchmark::State& state) { Row<KernelFind, Libxml2Find>(state, "Find"); }

void Rows(benchmark::internal::Benchmark* b) {
    for (int shape : {kSettings, kFlat})
        for (int scale : {1, 10, 100}) b->Args({shape, scale});
    b->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(bench::Once() ? 2 : g_pairs);
}

}  // namespace

// The run has a machine root of its own, in which kernel 1's COM classes are
// registered, as the library's tests have theirs.
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--pairs=", 8) == 0)
            g_pairs = std::max(1, std::atoi(argv[i] + 8));
    const BenchMachineRoot root("xml-walk-bench");
    if (!root.Made()) return 2;
    if (!plat::SetSetting("msxml4", "1")) return 2;
    benchmark::RegisterBenchmark("LoadFromBinary", LoadFromBinary)->Apply(Rows);
    benchmark::RegisterBenchmark("Walk", Walk)->Apply(Rows);
    benchmark::RegisterBenchmark("Find", Find)->Apply(Rows);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
