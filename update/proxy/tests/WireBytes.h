// Device messages and their wire bytes in tests: what a message stores, and
// what a message of a kind makes of given bytes.
#pragma once

#include <afx.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "DeviceMessage.h"

using Bytes = std::vector<std::uint8_t>;

// The bytes that message stores.
inline Bytes Encode(CDeviceMessage& message) {
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        message.Serialize(ar);
        ar.Close();
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty()) file.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// Loads the bytes into message; false when the load threw.
inline bool Decode(const Bytes& bytes, CDeviceMessage& message) {
    Bytes copy = bytes;
    CMemFile file(copy.data(), static_cast<UINT>(copy.size()));
    CArchive ar(&file, CArchive::load);
    try {
        message.Serialize(ar);
    } catch (CException* e) {
        e->Delete();
        return false;
    }
    return true;
}

// A new message of the kind loaded from the bytes; null when the load threw.
inline std::unique_ptr<CDeviceMessage> Decoded(const Bytes& bytes, int kind) {
    std::unique_ptr<CDeviceMessage> message(CreateMessage(kind));
    if (!message || !Decode(bytes, *message)) return nullptr;
    return message;
}

// A framework text of either width as 8-bit text.
inline std::string Narrow(const CString& text) { return CStringA(text).GetString(); }
