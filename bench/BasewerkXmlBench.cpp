// The library's three XML kernels against libxml2 alone: each kernel loads the generated
// documents of about 1 MB and 20 MB (those of Ardavel's XML benchmark) from a file of the
// machine root and saves them to another, libxml2 parsing the same file and saving its
// tree to a file in the same iteration, twice: each side goes first once, so that
// neither always meets the warmer machine, also in a row of one iteration. libxml2 is set
// to do each kernel's work: for kernels 0 and 2, which drop blank text and indent what
// they write, it parses without blank text nodes and saves indented; for kernel 1, which
// keeps white space as nodes and writes none of its own, it keeps blank text and saves
// the tree as it is. Each row checks its work once: the loaded document has its root,
// and libxml2 reads back from each saved file as many elements as the input holds. The
// counters give each side's time, the time ratio a load is judged by (the kernel's over
// libxml2's, below 1 when the kernel is faster), and the peak heap each side held for
// the operation with their ratio, measured once per row by the counting allocator of
// Measure.cpp (0 under AddressSanitizer). A save gives its time ratio (ratio_libxml2,
// the wall time a caller waits) beside its time per byte written (ratio_per_byte):
// kernels 0 and 2 indent every level and have no compact form, while libxml2 stops
// indenting at a depth, so the two files differ in size (about 3 to 1 on the deep
// shape); the time ratio includes the blanks the kernel writes, the per-byte one
// compares the writing alone.
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Measure.h"
#include "Pairs.h"
#include "XMLDocumentAbstract.h"
#include "XMLNodeAbstract.h"
#include "XmlDocuments.h"
#include "MachineRoot.h"
#include "machine/Root.h"

namespace {

using Kernel = CXMLDocumentAbstract::XMLKernel;
const char* const kernelNames[] = {"kernel 0", "kernel 1", "kernel 2"};

// The files of a row, as the kernels name them and as libxml2 does.
const LPCTSTR kInputPath = _T("C:\\xml-bench\\input.xml");
const LPCTSTR kKernelOutputPath = _T("C:\\xml-bench\\kernel.xml");
std::string HostPath(const char* name) { return plat::RootPath() + "/c/xml-bench/" + name; }

void WriteInput(const std::string& bytes) {
    if (!plat::MakeOwnerFolder(plat::RootPath() + "/c/xml-bench")) std::abort();
    std::ofstream(HostPath("input.xml"), std::ios::binary | std::ios::trunc) << bytes;
}

// Kernel 1 keeps blank text as nodes and writes the tree as it is; kernels 0 and 2 drop
// it and indent.
bool KeepsBlanks(Kernel kernel) { return kernel == CXMLDocumentAbstract::XML_KERNEL_MSXML; }

// ---- each side's load and save ----

std::unique_ptr<CXMLDocumentAbstract> KernelLoad(Kernel kernel) {
    CXMLDocumentAbstract::SetXMLKernel(kernel);
    std::unique_ptr<CXMLDocumentAbstract> document(CXMLDocumentAbstract::CreateDoc(nullptr));
    if (!document) std::abort();
    document->LoadFromFile(kInputPath, false);
    return document;
}

struct XmlDocFree {
    void operator()(xmlDocPtr document) const { xmlFreeDoc(document); }
};
using XmlDoc = std::unique_ptr<xmlDoc, XmlDocFree>;

XmlDoc Libxml2Load(Kernel kernel) {
    const int options =
        XML_PARSE_NONET | XML_PARSE_HUGE | (KeepsBlanks(kernel) ? 0 : XML_PARSE_NOBLANKS);
    XmlDoc document(xmlReadFile(HostPath("input.xml").c_str(), nullptr, options));
    if (!document) std::abort();
    return document;
}

void Libxml2Save(Kernel kernel, xmlDocPtr document) {
    if (xmlSaveFormatFileEnc(HostPath("libxml2.xml").c_str(), document, "UTF-8",
                             KeepsBlanks(kernel) ? 0 : 1) < 0)
        std::abort();
}

// ---- the row's checks ----

long long Elements(xmlNodePtr node) {
    long long count = 0;
    for (; node; node = node->next)
        if (node->type == XML_ELEMENT_NODE) count += 1 + Elements(node->children);
    return count;
}

// The elements libxml2 finds in a saved file; kernel 0's file ends in a zero byte,
// which is not part of the document.
long long ElementsInFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    XmlDoc document(xmlReadMemory(bytes.data(), int(bytes.size()), "saved.xml", nullptr,
                                  XML_PARSE_NONET | XML_PARSE_HUGE));
    return document ? Elements(xmlDocGetRootElement(document.get())) : -1;
}

bool HasRoot(CXMLDocumentAbstract& document) {
    CXMLNodeAbstract* root = document.Root();
    if (!root) return false;
    const bool named = root->GetNodeName() == CString(_T("root"));
    root->Release();
    return named;
}

struct Times {
    double kernel = 0, libxml2 = 0;
    long long kernelPeak = 0, libxml2Peak = 0;
};

// Each iteration ran each side twice.
void Report(benchmark::State& state, const Times& t, size_t bytes) {
    const double n = 2.0 * double(state.iterations());
    state.counters["kernel_ms"] = t.kernel / n;
    state.counters["libxml2_ms"] = t.libxml2 / n;
    state.counters["ratio_libxml2"] = t.kernel / t.libxml2;
    state.counters["kernel_peak_MB"] = double(t.kernelPeak) / 1048576.0;
    state.counters["libxml2_peak_MB"] = double(t.libxml2Peak) / 1048576.0;
    state.counters["peak_ratio"] = t.libxml2Peak ? double(t.kernelPeak) / t.libxml2Peak : 0.0;
    state.counters["input_MB"] = double(bytes) / 1048576.0;
}

// The row's document written to the input file; its label names kernel and shape.
const std::string& RowInput(benchmark::State& state) {
    const std::string& input =
        bench::Input(bench::Shape(state.range(1)), size_t(state.range(2)) << 20);
    WriteInput(input);
    state.SetLabel(std::string(kernelNames[state.range(0)]) + ", " +
                   bench::shapeNames[state.range(1)]);
    return input;
}

// Arguments: kernel, shape, size in MB. The iteration's own time is the kernel's (per
// load); the documents are deleted outside the times, and the first one's root checked.
void Load(benchmark::State& state) {
    const Kernel kernel = Kernel(state.range(0));
    const std::string& input = RowInput(state);
    Times t;
    t.kernelPeak = bench::PeakOf([&] { KernelLoad(kernel); });
    t.libxml2Peak = bench::PeakOf([&] { Libxml2Load(kernel); });
    bool checked = false, rooted = true;
    for (auto _ : state) {
        double ms = 0;
        auto kernelSide = [&] {
            std::unique_ptr<CXMLDocumentAbstract> document;
            const double one = bench::MillisecondsOf([&] { document = KernelLoad(kernel); });
            ms += one;
            t.kernel += one;
            if (!checked) rooted = HasRoot(*document);
            checked = true;
        };
        auto libxml2Side = [&] {
            XmlDoc document;
            t.libxml2 += bench::MillisecondsOf([&] { document = Libxml2Load(kernel); });
        };
        bench::BothOrders(kernelSide, libxml2Side);
        state.SetIterationTime(ms / 2000.0);
    }
    if (!rooted) state.SkipWithError("the kernel loaded no root");
    Report(state, t, input.size());
}

// Arguments: kernel, shape, size in MB. Each side saves the document it loaded.
void Save(benchmark::State& state) {
    const Kernel kernel = Kernel(state.range(0));
    const std::string& input = RowInput(state);
    std::unique_ptr<CXMLDocumentAbstract> document = KernelLoad(kernel);
    XmlDoc libxml2 = Libxml2Load(kernel);
    auto kernelSave = [&] { document->SaveToFile(kKernelOutputPath); };
    auto libxml2Save = [&] { Libxml2Save(kernel, libxml2.get()); };
    kernelSave();
    libxml2Save();
    const long long elements = Elements(xmlDocGetRootElement(libxml2.get()));
    if (ElementsInFile(HostPath("kernel.xml")) != elements ||
        ElementsInFile(HostPath("libxml2.xml")) != elements) {
        state.SkipWithError("a saved file does not hold the input's elements");
        return;
    }
    Times t;
    t.kernelPeak = bench::PeakOf(kernelSave);
    t.libxml2Peak = bench::PeakOf(libxml2Save);
    for (auto _ : state) {
        double ms = 0;
        auto kernelSide = [&] {
            const double one = bench::MillisecondsOf(kernelSave);
            ms += one;
            t.kernel += one;
        };
        bench::BothOrders(kernelSide, [&] { t.libxml2 += bench::MillisecondsOf(libxml2Save); });
        state.SetIterationTime(ms / 2000.0);
    }
    std::error_code ec;
    const double kernelBytes = double(std::filesystem::file_size(HostPath("kernel.xml"), ec));
    const double libxml2Bytes = double(std::filesystem::file_size(HostPath("libxml2.xml"), ec));
    state.counters["kernel_out_MB"] = kernelBytes / 1048576.0;
    state.counters["libxml2_out_MB"] = libxml2Bytes / 1048576.0;
    Report(state, t, input.size());
    state.counters["ratio_per_byte"] = (t.kernel / kernelBytes) / (t.libxml2 / libxml2Bytes);
}

// CI runs each row once (SUITE_BENCH_ONCE set): one iteration in place of a row's
// minimum time.
void Rows(benchmark::internal::Benchmark* b) {
    for (int kernel = CXMLDocumentAbstract::XML_KERNEL_OWN;
         kernel <= CXMLDocumentAbstract::XML_KERNEL_BASE; ++kernel)
        for (int shape = bench::kDeep; shape <= bench::kText; ++shape)
            for (int mb : {1, 20}) b->Args({kernel, shape, mb});
    b->UseManualTime()->Unit(benchmark::kMillisecond);
    if (bench::Once()) b->Iterations(1);
}

}  // namespace

BENCHMARK(Load)->Apply(Rows);
BENCHMARK(Save)->Apply(Rows);

// The run has a machine root of its own, in which kernel 1's COM classes are
// registered, as the library's tests have theirs.
int main(int argc, char** argv) {
    const BenchMachineRoot root("xml-bench");
    if (!root.Made()) return 2;
    if (!plat::SetSetting("msxml4", "1")) return 2;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
