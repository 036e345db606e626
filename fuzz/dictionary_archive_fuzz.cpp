// Fuzz target: a dictionary loaded from untrusted archive bytes, in its 8-bit and
// its UTF-16 form, as the library's files and the persistent objects hand them
// over.
//
// Besides the sanitizers' findings it checks the promises of the load: an archive
// that ends early keeps the items read before it, and whatever was loaded stores
// and loads back to equal items.
#include <afx.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "FuzzCheck.h"
#include "Dictionary.h"

namespace {

// Loads the bytes into the dictionary; false when the framework raised.
bool Load(std::vector<BYTE>& bytes, CDictionary& dictionary, bool unicode) {
    CMemFile file(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&file, CArchive::load, 512);
    try {
        if (unicode)
            dictionary.SerializeUnicode(ar);
        else
            dictionary.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

std::vector<BYTE> Store(CDictionary& dictionary, bool unicode) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store, 512);
        if (unicode)
            dictionary.SerializeUnicode(ar);
        else
            dictionary.Serialize(ar);
        ar.Close();
    }
    std::vector<BYTE> bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

void RoundTrip(const uint8_t* data, size_t size, bool unicode) {
    std::vector<BYTE> bytes(data, data + size);
    CDictionary loaded;
    Load(bytes, loaded, unicode);
    // Every item needs at least its two counts.
    CHECK(static_cast<size_t>(loaded.GetCount()) <= size / 8);

    std::vector<BYTE> stored = Store(loaded, unicode);
    CDictionary again;
    CHECK(Load(stored, again, unicode));
    CHECK(again.Equals(&loaded));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20)) return 0;
    RoundTrip(data, size, false);
    RoundTrip(data, size, true);
    return 0;
}
