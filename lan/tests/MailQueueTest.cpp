// One device's queue of mail files in a real folder: which files it takes, what
// each mail yields (the XML span of an XML mail, a converted MIME mail, a whole
// unmatched mail), and mails that cannot be read, held or converted set aside.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ChildProcess.h"
#include "NtfQueue2.h"
#include "T37Connection.h"
#include "machine/Paths.h"

namespace fs = std::filesystem;

namespace {

// The folder as the queue sees it, a Windows path with its closing backslash. Host() below gives
// the same folder as a path the test can open itself.
const char kFolder[] = "C:\\mail\\";

// Copies by length and not up to a terminator, so zero bytes inside a mail would survive into the
// comparison.
std::string Text(const Strovel::CStringB& bytes) {
    return std::string(reinterpret_cast<const char*>(static_cast<const BYTE*>(bytes)),
                       bytes.StrLen());
}

class MailQueue : public testing::Test {
protected:
    // Clearing happens before each test and not after it, so leftovers of an aborted run can't
    // disturb the next one.
    void SetUp() override {
        fs::remove_all(Host());
        fs::create_directories(Host());
    }

    static fs::path Host() { return plat::WindowsToHostPath(u"C:\\mail"); }

    // Binary mode keeps the line ends exactly as given. The stream is a temporary, so the file is
    // flushed and closed when the statement ends, before a queue looks at it.
    static void Put(const std::string& name, const std::string& bytes) {
        std::ofstream(Host() / name, std::ios::binary) << bytes;
    }

    // Returns a set because a directory is listed in no particular order.
    static std::set<std::string> Names() {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Host()))
            names.insert(entry.path().filename().string());
        return names;
    }
};

}  // namespace

TEST(MailXmlSpan, RunsFromTheDeclarationToTheRootsLastEndTagWithinTheMail) {
    struct Case {
        const char* name;
        std::string mail;
        const char* span;  // null: no span
    };
    // With nested namesakes the span must reach the second "</r>", not stop at the first. An end
    // tag cut off before its ">" still counts and the span then runs to the mail's last byte,
    // while one that stands before the declaration doesn't count at all.
    const Case cases[] = {
        {"headers dropped",
         "Subject: r\r\n\r\n<?xml version=\"1.0\"?>\r\n<R a=\"1\"><x/></R>\r\nbye",
         "<?xml version=\"1.0\"?>\r\n<R a=\"1\"><x/></R>"},
        {"name ended by a tab", "<?xml?><Root\tb='2'>t</Root>\n", "<?xml?><Root\tb='2'>t</Root>"},
        {"nested namesakes", "<?xml?><r><r></r></r>tail", "<?xml?><r><r></r></r>"},
        {"end tag's name at the very end", "<?xml?><r>x</r", "<?xml?><r>x</r"},
        {"no end tag", "<?xml?><r>x", nullptr},
        {"no root", "<?xml version=\"1.0\"?>", nullptr},
        {"an end tag only before the root", "X-Note: </r>\r\n<?xml?><r>", nullptr},
        {"a root name running to the end", "<?xml?><rrrr", nullptr},
    };
    for (const Case& c : cases) {
        const Strovel::CStringB mail(reinterpret_cast<const BYTE*>(c.mail.data()),
                                     static_cast<DWORD>(c.mail.size()));
        Strovel::CStringB xml;
        const BOOL found = CT37Connection::ExtractXmlFromMail(mail, xml);
        EXPECT_EQ(c.span != nullptr, found != FALSE) << c.name;
        if (c.span && found) {
            EXPECT_EQ(c.span, Text(xml)) << c.name;
        }
    }
}

TEST_F(MailQueue, TakesOnlyTheDevicesMailsAndDeletesEachOneTaken) {
    Put("0a00a8c0_1.eml", "Subject: x\r\n\r\n<?xml version=\"1.0\"?><R>1</R>\r\n");
    Put("0a00a8c0_2.eml", "just words");
    Put("0b00a8c0_1.eml", "another device");
    Put("0a00a8c0_3.txt", "not a mail");
    Put("0A00A8C0_4.EML", "<?xml?><Q>upper case name</Q>");

    // No file starts with 0c00a8c0, so this queue is empty. The next two aren't IPv4 addresses, as
    // 1000 exceeds 255 and the other is a host name, and they get an empty queue as well.
    CNtfQueue2 other(kFolder, "192.168.0.12");
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_TRUE(CNtfQueue2(kFolder, "192.168.0.1000").IsEmpty());
    EXPECT_TRUE(CNtfQueue2(kFolder, "printer.lan").IsEmpty());

    CNtfQueue2 queue(kFolder, "192.168.0.10");
    // A set, since the order in which the queue hands out its mails isn't part of what is tested.
    std::set<std::string> taken;
    for (int i = 0; i < 3; ++i) {
        ASSERT_FALSE(queue.IsEmpty());
        CXmlData xml;
        ASSERT_EQ(0u, queue.RemoveHead(xml));
        taken.insert(Text(xml.m_Data));
    }
    EXPECT_TRUE(queue.IsEmpty());
    CXmlData none;
    // Taking from an empty queue is an ordinary answer with its own code.
    EXPECT_EQ(static_cast<DWORD>(ERROR_NO_MORE_FILES), queue.RemoveHead(none));
    EXPECT_EQ((std::set<std::string>{"<?xml version=\"1.0\"?><R>1</R>", "just words",
                                     "<?xml?><Q>upper case name</Q>"}),
              taken);
    EXPECT_EQ((std::set<std::string>{"0b00a8c0_1.eml", "0a00a8c0_3.txt"}), Names());
    EXPECT_TRUE(CNtfQueue2(kFolder, "192.168.0.10").IsEmpty()) << "a fresh look finds none";
}

TEST_F(MailQueue, AMailThatCannotBeReadOrConvertedIsSetAsideAndReportedOnce) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"empty", ""},
        {"XML without its end tag", "<?xml?><R>"},
    };
    for (const Case& c : cases) {
        // The folder is emptied again for each case, or the .bad file of the previous one would
        // show up in Names().
        fs::remove_all(Host());
        fs::create_directories(Host());
        Put("0a00a8c0_1.eml", c.bytes);
        CNtfQueue2 queue(kFolder, "192.168.0.10");
        CXmlData xml;
        // Old content must be gone after a failure, so that a caller can't take the previous
        // mail's data for this one's.
        xml.m_Data = Strovel::CStringB(reinterpret_cast<const BYTE*>("old"), 3);
        EXPECT_NE(0u, queue.RemoveHead(xml)) << c.name;
        EXPECT_EQ(0u, xml.m_Data.StrLen()) << c.name;
        // The mail is renamed, not deleted. Its new ending keeps later queues from picking it up,
        // which the next check confirms.
        EXPECT_EQ((std::set<std::string>{"0a00a8c0_1.bad"}), Names()) << c.name;
        EXPECT_TRUE(CNtfQueue2(kFolder, "192.168.0.10").IsEmpty()) << c.name;
    }
}

// A process that can read a mail's bytes but has no memory left to make its byte
// string: the queue answers that memory ran out and sets the mail aside.
TEST_F(MailQueue, AMailTheStringLibraryCannotHoldIsMemoryRunningOut) {
    // 16 MiB, or 16777216 bytes. The child program is given the same number as its last argument.
    const size_t size = 16u << 20;
    Put("0a00a8c0_1.eml", std::string(size, 'm'));
    std::string output;
    // Runs in a process of its own, so that the shortage of memory doesn't hit the test program.
    // The child's exit code carries the queue's answer.
    const int answer =
        plat::testing::RunProgram({plat::testing::BuiltProgram("nettrove_memory_limited_queue"),
                                   kFolder, "192.168.0.10", std::to_string(size)},
                                  &output);
    EXPECT_EQ(answer, ERROR_NOT_ENOUGH_MEMORY)
        << "(100: the string library's exception came out of the queue)\n"
        << output;
    EXPECT_EQ((std::set<std::string>{"0a00a8c0_1.bad"}), Names());
}

TEST_F(MailQueue, RemoveAllDeletesTheDevicesMailsOnly) {
    Put("0a00a8c0_1.eml", "a");
    Put("0a00a8c0_2.eml", "b");
    Put("0b00a8c0_1.eml", "c");
    // The prefix 0a00a8c0 selects the first two files, and the third belongs to another address.
    CNtfQueue2(kFolder, "192.168.0.10").RemoveAll();
    EXPECT_EQ((std::set<std::string>{"0b00a8c0_1.eml"}), Names());
}
