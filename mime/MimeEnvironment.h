// The library's registries: transfer codings by name, field codings by field name
// and body classes by media type, filled when the library loads and emptied when
// it unloads; and the two library-wide settings of header coding.
#pragma once

#include <memory>

class CMimeCodeBase;
class CFieldCodeBase;
class CMimeBody;

using TransferCodingFactory = std::unique_ptr<CMimeCodeBase> (*)();
using FieldCodingFactory = std::unique_ptr<CFieldCodeBase> (*)();

class CMimeEnvironment {
public:
    // A later registration of a name (ignoring case) replaces the earlier one.
    static void RegisterTransferCoding(const char* name, TransferCodingFactory factory);
    // The copy coding for a missing, empty or unknown name.
    static std::unique_ptr<CMimeCodeBase> CreateTransferCoding(const char* name);
    static void RegisterFieldCoding(const char* field, FieldCodingFactory factory);
    // The plain coding for a field without a registration.
    static std::unique_ptr<CFieldCodeBase> CreateFieldCoding(const char* field);
    // No body class is registered: every body part is a plain body.
    static std::unique_ptr<CMimeBody> CreateBodyForType(const char* mediaType);

    // The charset that encoding gives a value without one (empty), and automatic
    // folding of long header lines (off): nothing in the suite changes either.
    static const char* GetDefaultCharset() { return ""; }
    static bool IsAutoFolding() { return false; }
};
