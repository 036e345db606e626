/*
 * Reads FaxReport.eml from beside the demo's executable, runs the MIME parser over its bytes and
 * prints what the parser's getters give back. The parser object holds the results, so Run has to
 * come before the getters. Attachments are files on disk: each one that opens is shown briefly and
 * then deleted here.
 */
#include "MimeStage.h"

#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "MimePmParser.h"
#include "Strovel/Converters.h"

namespace demo {
namespace {

// The fixture the demo ships beside itself, read whole.
bool ReadFixture(Strovel::CStringB& mail) {
    std::error_code error;
    // If the link cannot be read, this overload returns an empty path instead of throwing, and the
    // name is then looked up in the current directory.
    const std::filesystem::path shipped =
        std::filesystem::read_symlink("/proc/self/exe", error).parent_path() / "FaxReport.eml";
    std::ifstream in(shipped, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that cannot be opened yields no bytes, so a missing mail and an empty one both end
    // here.
    if (bytes.empty()) {
        std::printf("cannot read the mail %s\n", shipped.string().c_str());
        return false;
    }
    mail.Copy(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    std::printf("mail read: FaxReport.eml, %zu bytes\n", bytes.size());
    return true;
}

// The value's bytes, those from 128 up (of the charset the mail named) as "\xE9".
std::string Printable(const char* text) {
    std::string shown;
    for (; *text; ++text) {
        const unsigned char c = static_cast<unsigned char>(*text);
        // An escape such as \xE9 takes four characters and a terminator, so eight bytes are
        // enough.
        char escape[8];
        std::snprintf(escape, sizeof escape, "\\x%02X", c);
        shown += c < 128 ? std::string(1, static_cast<char>(c)) : std::string(escape);
    }
    return shown;
}

void ShowParam(const CMimePmParser& parser, const char* label, eTypeParam param) {
    std::printf("  %-22s %s\n", label, Printable(parser.GetParam(param)).c_str());
}

// Shows one attachment file's size and first line, then removes it: the caller of
// the parser owns the files.
void ShowAttachment(const Strovel::CStringW& path) {
    Strovel::CStringA narrow;
    Strovel::UTF16ToMBCS(path, narrow);
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        std::printf("  %s: cannot be opened\n", static_cast<const char*>(narrow));
        return;
    }
    char head[16] = {};
    DWORD read = 0;
    ReadFile(file, head, 8, &read, nullptr);
    // At most eight bytes were read; the precision stops the output after them.
    std::printf("  %s, %lu bytes, beginning \"%.*s\"\n", static_cast<const char*>(narrow),
                static_cast<unsigned long>(GetFileSize(file, nullptr)), static_cast<int>(read),
                head);
    CloseHandle(file);
    // The handle shares the file for reading only, so the deletion has to wait until it is closed.
    DeleteFileW(path);
}

}  // namespace

bool RunMimeStage() {
    std::printf("\n== The MIME parser: a fax report mailed by a device ==\n");
    Strovel::CStringB mail;
    if (!ReadFixture(mail)) return false;
    CMimePmParser parser;
    const bool parsed = parser.Run(mail);
    // A failed parse does not return here: the getters' values are still shown, and the stage
    // fails at its end.
    std::printf("parsed: %s\n", parsed ? "yes" : "no");
    const eTypeMessage type = parser.GetMessageType();
    std::printf("message type: %d (%s)\n", static_cast<int>(type),
                static_cast<LPCSTR>(parser.GetTypeMessageFromEnum(type)));
    ShowParam(parser, "From", TP_FROM);
    ShowParam(parser, "To", TP_TO);
    ShowParam(parser, "Subject (ISO-8859-1)", TP_SUBJECT);
    ShowParam(parser, "job", TP_X_JOB_ID);
    ShowParam(parser, "correspondent number", TP_X_NUMCOR);
    ShowParam(parser, "correspondent name", TP_X_NOMCOR);
    ShowParam(parser, "pages", TP_X_PAGES);
    ShowParam(parser, "result", TP_X_RESULTAT);
    std::printf("  %-22s %lld s\n", "duration",
                static_cast<long long>(parser.GetDuration(TP_X_DUREE).GetTotalSeconds()));
    std::printf("  %-22s %s\n", "end of communication",
                static_cast<LPCSTR>(parser.GetDate(TP_X_DATEFINCOM).Format("%Y-%m-%d %H:%M:%S")));
    std::printf("  %-22s %s\n", "sender's domain", static_cast<LPCSTR>(parser.GetDomain(TP_FROM)));
    CMimeTextList numbers;
    parser.GetFaxLanTo(numbers);
    for (POSITION at = numbers.GetHeadPosition(); at;)
        std::printf("  %-22s %s\n", "fax number in To",
                    static_cast<const char*>(numbers.GetNext(at)));
    const CMimePathList& files = parser.GetAttachments();
    std::printf("attachment files: %d\n", static_cast<int>(files.GetCount()));
    for (POSITION at = files.GetHeadPosition(); at;) ShowAttachment(files.GetNext(at));
    // Deleting the files does not shorten the parser's list, so the count still stands. A mail of
    // another type, or with no attachment or two, fails the stage even when it parsed.
    return parsed && type == TM_CRFAX && files.GetCount() == 1;
}

}  // namespace demo
