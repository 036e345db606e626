// Fuzz target: Basewerk's XML kernel 1 loading untrusted text, as a configuration
// file reaches it (each byte one character, up to the first zero byte) and as bytes
// whose charset the load detects; then the typed readers, a selection and the
// writer over what it read.
#include <cstddef>
#include <cstdint>

#include "Dictionary.h"
#include "FuzzCheck.h"
#include "XMLDocument3.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CString text;
    for (size_t i = 0; i < size && data[i] != 0; ++i) text += static_cast<char>(data[i]);

    CXMLDocument3 doc;
    doc.LoadFromString(text);
    CString written = doc.XMLString();
    if (CXMLNodeAbstract* root = doc.Root()) {
        CDictionary attributes;
        root->GetAttributes(&attributes);
        (void)root->GetAttributeInteger("Count", 0);
        (void)root->ReadString("Value", "");
        (void)root->TotalNodeCount();
        (void)root->selectTextNode("*[1]");
        CDictionary dictionary;
        CXMLNodeAbstract::XMLToDictionary(root, &dictionary);
        root->Release();
    }
    CXMLDocument3 again;
    again.LoadFromString(written);
    CHECK(again.RootExist() == doc.RootExist());

    CXMLDocument3 bytes;
    bytes.LoadFromBinary(data, static_cast<unsigned long>(size));
    return 0;
}
