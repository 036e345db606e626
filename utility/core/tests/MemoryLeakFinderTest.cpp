// The leak finder's report: newest first, one record removed per free, file names
// cut to their first 259 characters, addresses of the full pointer width.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "MemoryLeakFinder.h"

namespace {

std::string Narrow(const CString& text) { return std::string(CStringA(text).GetString()); }

std::string Line(const std::string& file, int line, int size) {
    std::string padded = file;
    if (padded.size() < 50) padded.resize(50, ' ');
    return "/!\\ FILE:" + padded + "\t\tLINE " + std::to_string(line) +
           "\t\tSIZE:" + std::to_string(size) + " NOT FREED /!\\\n";
}

const std::string kRule = std::string(59, '-') + "\n";

}  // namespace

TEST(MemoryLeakFinder, ReportsUnfreedBlocksNewestFirst) {
    CMemoryLeakFinder* finder = CMemoryLeakFinder::GetMemoryLeakFinder();
    ASSERT_NE(finder, nullptr);
    EXPECT_EQ(finder, CMemoryLeakFinder::GetMemoryLeakFinder()) << "one finder per process";
    EXPECT_EQ(Narrow(finder->GetUnfreedMemAsString()), "*** Total Unfreed: 0 bytes ***\n");

    // An address above 4 GiB is not taken for the one that shares its low 32 bits.
    const ULONG_PTR high = static_cast<ULONG_PTR>(0x100000010ull);
    finder->AddMemAlloc(0x10, 8, "a.cpp", 1);
    finder->AddMemAlloc(high, 16, "b.cpp", 2);
    finder->AddMemAlloc(0x10, 32, "a.cpp", 3);
    finder->AddMemAlloc(0x20, 64, "Caf\xe9.cpp", 4);
    finder->RemoveMemAlloc(0x10);  // the newer of the two records of 0x10
    finder->RemoveMemAlloc(0x30);  // never added: nothing
    EXPECT_EQ(Narrow(finder->GetUnfreedMemAsString()),
              "\n" + kRule + Line("Caf\xe9.cpp", 4, 64) + Line("b.cpp", 2, 16) +
                  Line("a.cpp", 1, 8) + kRule + "*** Total Unfreed: 88 bytes ***\n");
    finder->RemoveMemAlloc(0x10);
    finder->RemoveMemAlloc(0x20);
    EXPECT_EQ(Narrow(finder->GetUnfreedMemAsString()),
              "\n" + kRule + Line("b.cpp", 2, 16) + kRule + "*** Total Unfreed: 16 bytes ***\n");
    finder->RemoveMemAlloc(high);

    // A 300-character source-file name keeps its first 259 characters.
    std::string longName(300, 'n');
    longName[258] = 'L';
    finder->AddMemAlloc(0x40, 1, longName.c_str(), 5);
    EXPECT_EQ(Narrow(finder->GetUnfreedMemAsString()),
              "\n" + kRule + Line(longName.substr(0, 259), 5, 1) + kRule +
                  "*** Total Unfreed: 1 bytes ***\n");
    finder->RemoveMemAlloc(0x40);

    WCHAR* wide = CMemoryLeakFinder::StrToUnicode("\xe9t\xe9");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(wide)), u"\u00e9t\u00e9");
    std::free(wide);
}
