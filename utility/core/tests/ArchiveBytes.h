// Archive byte forms in tests: what a storing archive writes, what a loading one
// makes of given bytes, and the integers and strings of the forms.
#pragma once

#include <afx.h>

#include <cstdint>
#include <string>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

// What a storing archive writes through serialize(ar).
template <typename Serialize>
Bytes StoredBytes(Serialize serialize) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        serialize(ar);
        ar.Close();
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Runs load(ar) over a loading archive of the bytes; the framework exception it
// raised (its cause for an archive exception, -1 for another kind), or 0 when
// none.
template <typename Load>
int LoadBytes(const Bytes& bytes, Load load) {
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        load(ar);
    } catch (CArchiveException* e) {
        int cause = e->m_cause;
        e->Delete();
        return cause == 0 ? -1 : cause;
    } catch (CException* e) {
        e->Delete();
        return -1;
    }
    return 0;
}

// Little-endian 32-bit integer, as the archive forms store counts.
inline void PutInt(Bytes& bytes, std::int32_t value) {
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// An 8-bit string of the archive form: the count, then the bytes.
inline void PutString(Bytes& bytes, const std::string& text) {
    PutInt(bytes, static_cast<std::int32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
}
