// Fuzz target: a network printer's reply to the identification queries, as the
// probe's client hands it on (at most 4095 bytes, zero-terminated), read for its
// quoted text and for its language list.
//
// Besides the sanitizers' findings it checks the promises on what is taken: the
// quoted text and every language lie within the reply, no language is longer than
// its bound, and there are never more languages than the reply has room for.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "PjlReply.h"

namespace {

constexpr size_t kReplyBuffer = 4096;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<char> reply(kReplyBuffer, 0);
    memcpy(reply.data(), data, std::min(size, kReplyBuffer - 1));
    const std::string text(reply.data());

    CString quoted;
    if (PjlQuotedText(reply.data(), quoted)) {
        CHECK(text.find('"') != std::string::npos);
        CHECK(text.find(std::string(quoted.GetString())) != std::string::npos);
    } else {
        CHECK(text.find('"') == std::string::npos);
    }

    CStringArray languages;
    languages.Add("left over");
    PjlLanguageList(reply.data(), languages);
    CHECK(static_cast<size_t>(languages.GetSize()) <= text.size() / 3);
    for (INT_PTR i = 0; i < languages.GetSize(); ++i) {
        const CString& language = languages[i];
        CHECK(language.GetLength() <= kPjlMaxLanguageBytes);
        CHECK(text.find("\r\n\t" + std::string(language.GetString())) != std::string::npos);
    }
    return 0;
}
