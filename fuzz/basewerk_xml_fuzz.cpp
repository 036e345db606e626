// Fuzz target: Basewerk's XML kernel 0 loading untrusted text, as a configuration
// file reaches it (each byte one character, up to the first zero byte), then the
// typed readers and the writer over what it read.
//
// Besides the sanitizers' findings it checks one promise: a load never nests
// deeper than the kernel's bound.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "FuzzCheck.h"
#include "Dictionary.h"
#include "XMLDocument.h"

namespace {

int Depth(CXMLNode* node) {
    int deepest = 0;
    for (int i = 0; i < node->GetCount(); ++i) {
        const int d = Depth(node->GetNode(i));
        if (d > deepest) deepest = d;
    }
    return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString text;
    for (size_t i = 0; i < size && data[i] != 0; ++i) text += static_cast<char>(data[i]);

    CXMLDocument doc;
    doc.LoadFromString(text);
    auto* top = static_cast<CXMLNode*>(doc.GetDocumentNode());
    CHECK(Depth(top) <= CXMLDocument::kMaxDepth + 2);
    CString written = top->XMLString();

    if (CXMLNodeAbstract* root = doc.Root()) {
        CDictionary attributes;
        root->GetAttributes(&attributes);
        (void)root->GetAttributeInteger("Count", 0);
        (void)root->GetAttributeDWord("Id", 0);
        (void)root->ReadString("Value", "");
        (void)root->TotalNodeCount();
        CDictionary dictionary;
        CXMLNodeAbstract::XMLToDictionary(root, &dictionary);
        root->Release();
    }
    CXMLDocument again;
    again.LoadFromString(written);
    return 0;
}
