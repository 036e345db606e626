// Fuzz target: Mimlet's MIME reader loading a received mail's bytes, then the
// lookups a device-mail reader makes on every body, and the store of what it read.
//
// Besides the sanitizers' findings it checks three promises: a load never answers
// more bytes than it was given, never nests deeper than the reader's bound, and a
// store never writes more than the length announced.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "MimeBody.h"
#include "MimeMailRoot.h"

namespace {

int Depth(const CMimeBody& body) {
    int deepest = 0;
    for (int i = 0; i < body.GetPartCount(); ++i) {
        const int d = Depth(*body.GetPart(i));
        if (d > deepest) deepest = d;
    }
    return deepest + 1;
}

void Inspect(const CMimeBody& body) {
    (void)body.GetMediaType();
    (void)body.GetMainType();
    (void)body.GetBoundary();
    (void)body.GetName();
    (void)body.GetFilename();
    for (int i = 0; i < body.GetFieldCount(); ++i) {
        const CMimeHeaderLine& line = body.GetField(i);
        Strovel::CStringA value;
        (void)line.GetMainValue();
        (void)line.GetParameter("filename", value);
        (void)line.GetParameter("X-WexNumTel", value);
    }
    Strovel::CStringB content;
    body.GetContent(content);
    CHECK(static_cast<int>(content.StrLen()) == body.GetContentLength());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    const int length = static_cast<int>(size);
    CMimeMailRoot root;
    const int loaded = root.Load(data, length);
    CHECK(loaded <= length);
    if (loaded <= 0) return 0;
    CHECK(Depth(root) <= CMimeBody::kMaxDepth + 1);

    CBodyList leaves;
    root.GetBodyPartList(leaves);
    Inspect(root);
    for (CMimeBody* leaf : leaves) Inspect(*leaf);

    const int announced = root.GetLength();
    CHECK(announced > 0);
    std::vector<BYTE> stored(static_cast<size_t>(announced));
    const int written = root.Store(stored.data(), announced);
    CHECK(written <= announced);
    if (written > 0) {
        CMimeMailRoot again;
        CHECK(again.Load(stored.data(), written) <= written);
    }
    return 0;
}
