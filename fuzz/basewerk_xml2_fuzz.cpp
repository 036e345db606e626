// Fuzz target: Basewerk's XML kernel 2 loading untrusted bytes as a file or a
// buffer reaches it (charset found by byte-order mark or declaration), then the
// typed readers, the writer, and a load of what it wrote.
//
// Besides the sanitizers' findings it checks one promise: a load never nests
// deeper than the kernel's bound.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "Dictionary.h"
#include "FuzzCheck.h"
#include "XMLDocumentAdv.h"

namespace {

// The depth of the deepest branch, walked without recursion.
int Depth(CXMLNodeAbstract* top) {
    struct Item {
        CXMLNodeAbstract* node;
        int depth;
    };
    std::vector<Item> pending{{top, 1}};
    int deepest = 0;
    while (!pending.empty()) {
        const Item item = pending.back();
        pending.pop_back();
        if (item.depth > deepest) deepest = item.depth;
        for (int i = 0; i < item.node->NodeCount(); ++i)
            pending.push_back({item.node->At(i), item.depth + 1});
    }
    return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CXMLDocumentAdv doc;
    doc.LoadFromBinary(data, static_cast<unsigned long>(size));
    CHECK(Depth(doc.GetDocumentNode()) <= CXMLDocumentAdv::kMaxDepth + 3);
    const CString written = doc.GetDocumentNode()->XMLString();

    if (CXMLNodeAbstract* root = doc.Root()) {
        CDictionary attributes;
        root->GetAttributes(&attributes);
        (void)root->GetAttribute(0);
        (void)root->GetAttributeInteger("Count", 0);
        (void)root->ReadString("Value", "");
        (void)root->TotalNodeCount();
        CDictionary dictionary;
        CXMLNodeAbstract::XMLToDictionary(root, &dictionary);
    }
    CXMLDocumentAdv again;
    again.LoadFromString(written);
    return 0;
}
