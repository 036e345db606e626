// Fuzz target: Mimlet's MIME reader loading a received mail's bytes, then the
// lookups a device-mail reader makes on every body, and the store of what it read;
// then the device-mail parser running on the same bytes, every parameter read in
// each of its forms, and the attachment files it wrote deleted.
//
// Besides the sanitizers' findings it checks four promises: a load never answers
// more bytes than it was given, never nests deeper than the reader's bound, a store
// never writes more than the length announced, and every file the parser leaves in
// the temporary folder is one it reported.
#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "FuzzCheck.h"
#include "MimeBody.h"
#include "MimeMailRoot.h"
#include "MimePmParser.h"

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

// The files of the temporary folder: the attachments' folder.
int CountTemporaryFiles() {
    WCHAR folder[MAX_PATH];
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n + 2 >= MAX_PATH) return 0;
    folder[n] = u'*';
    folder[n + 1] = 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(folder, &found);
    if (search == INVALID_HANDLE_VALUE) return 0;
    int files = 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) ++files;
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return files;
}

void RunParser(const uint8_t* data, size_t size) {
    const int before = CountTemporaryFiles();
    CMimePmParser parser;
    (void)parser.Run(size ? Strovel::CStringB(data, static_cast<DWORD>(size))
                          : Strovel::CStringB());
    for (int key = TP_NOT_USED; key <= TP_END_NOT_USED; ++key) {
        const auto param = static_cast<eTypeParam>(key);
        Strovel::CStringA text;
        int number = 0;
        CTimeSpan span;
        CTime time;
        CMimeTextList list;
        (void)parser.GetParam(param);
        (void)parser.GetParam(param, text);
        (void)parser.GetParam(param, number);
        (void)parser.GetParam(param, span);
        (void)parser.GetParam(param, time);
        (void)parser.GetParam(param, list);
        (void)parser.GetDuration(param);
        (void)parser.GetDate(param);
        (void)parser.GetNumber(param);
        (void)parser.GetDomain(param);
    }
    CMimeTextList to;
    parser.GetTo(to);
    parser.GetFaxLanTo(to);
    CMimeParamMap params;
    parser.GetParams(params);
    (void)parser.GetTypeMessageFromEnum(parser.GetMessageType());

    const CMimePathList& files = parser.GetAttachments();
    for (POSITION at = files.GetHeadPosition(); at;) DeleteFileW(files.GetNext(at));
    CHECK(CountTemporaryFiles() == before);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x7FFFFFFF) return 0;
    RunParser(data, size);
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
