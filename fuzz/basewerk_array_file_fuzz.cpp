// Fuzz target: an array file from an untrusted source (a damaged or hostile file),
// opened for its directory, then every member selected and read to its end.
//
// Besides the sanitizers' findings it checks the promises of an opened file: every
// member lies within the file, and a member's reads give exactly its length, never
// bytes that follow it.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ArrayFile.h"
#include "FuzzCheck.h"

namespace {

const char kPath[] = "c:\\fuzz_array.dat";

void WriteInput(const uint8_t* data, size_t size) {
    CFile file(kPath, CFile::modeCreate | CFile::modeWrite);
    if (size > 0) file.Write(data, static_cast<UINT>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteInput(data, size);
    CArrayFile file;
    if (!file.Open(kPath, CFile::modeRead)) return 0;
    CArrayFileContainer& directory = file.GetDirectory();
    std::vector<uint8_t> buffer(4096);
    for (int i = 0; i < directory.GetCount(); ++i) {
        CArrayFileItem* item = directory.GetItem(i);
        CHECK(item->GetOffset() >= 0 && item->GetSize() >= 0);
        CHECK(static_cast<size_t>(item->GetOffset()) + static_cast<size_t>(item->GetSize()) <=
              size);
        CHECK(file.Select(i));
        ULONGLONG total = 0;
        for (;;) {
            UINT got = file.Read(buffer.data(), static_cast<UINT>(buffer.size()));
            if (got == 0) break;
            total += got;
        }
        CHECK(total == file.GetLength());
        CHECK(total == static_cast<ULONGLONG>(item->GetSize()));
    }
    return 0;
}
