/*
 * Maps names to factory functions and makes coding objects from them. Two registries of the same
 * template, one for transfer codings and one for header fields, are filled with the built-in names
 * by a global object's constructor. The Create calls look a name up and fall back to a plain
 * object when nothing is found, so they do not answer null for an unknown name. The caller owns
 * what it gets. Nothing here locks, so a registration must not run while another thread uses the
 * registries.
 */
#include "MimeEnvironment.h"

#include <strings.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "FieldCode.h"
#include "MimeBody.h"
#include "MimeCode.h"

namespace {

template <class Factory>
class CRegistry {
public:
    void Register(const char* name, Factory factory) {
        const std::string key = name ? name : "";
        // Erasing first keeps one entry per name, so Find can stop at its first match.
        std::erase_if(m_entries, [&](const auto& entry) {
            return ::strcasecmp(entry.first.c_str(), key.c_str()) == 0;
        });
        m_entries.emplace_back(key, factory);
    }
    Factory Find(const char* name) const {
        // An entry registered under a null or empty name is therefore never found.
        if (!name || !*name) return nullptr;
        for (const auto& entry : m_entries)
            if (::strcasecmp(entry.first.c_str(), name) == 0) return entry.second;
        return nullptr;
    }
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::pair<std::string, Factory>> m_entries;
};

template <class Coding, class Base>
std::unique_ptr<Base> Make() {
    // Uses the default constructor arguments: quoted-printable outside header mode, and base64
    // with line breaks.
    return std::make_unique<Coding>();
}

// Made when the library loads, before its attach entry runs, and gone when it
// unloads.
struct Registries {
    CRegistry<TransferCodingFactory> transfer;
    CRegistry<FieldCodingFactory> field;

    Registries() {
        transfer.Register("quoted-printable", Make<CMimeCodeQP, CMimeCodeBase>);
        transfer.Register("base64", Make<CMimeCodeBase64, CMimeCodeBase>);
        for (const char* name : {"Subject", "Comments", "Content-Description"})
            field.Register(name, Make<CFieldCodeText, CFieldCodeBase>);
        for (const char* name : {"From", "To", "Resent-To", "Cc", "Resent-Cc", "Bcc", "Resent-Bcc",
                                 "Reply-To", "Resent-Reply-To"})
            field.Register(name, Make<CFieldCodeAddress, CFieldCodeBase>);
        for (const char* name : {"Content-Type", "Content-Disposition"})
            field.Register(name, Make<CFieldCodeParameter, CFieldCodeBase>);
    }
    ~Registries() {
        transfer.Clear();
        field.Clear();
    }
};

// The order of construction between source files is not fixed, so constructors of globals
// elsewhere must not rely on these registries.
Registries g_registries;

}  // namespace

void CMimeEnvironment::RegisterTransferCoding(const char* name, TransferCodingFactory factory) {
    g_registries.transfer.Register(name, factory);
}

std::unique_ptr<CMimeCodeBase> CMimeEnvironment::CreateTransferCoding(const char* name) {
    // A null factory counts as no registration, so registering null for a name brings back the
    // plain copy.
    if (TransferCodingFactory factory = g_registries.transfer.Find(name)) return factory();
    return std::make_unique<CMimeCode7bit>();
}

void CMimeEnvironment::RegisterFieldCoding(const char* field, FieldCodingFactory factory) {
    g_registries.field.Register(field, factory);
}

std::unique_ptr<CFieldCodeBase> CMimeEnvironment::CreateFieldCoding(const char* field) {
    if (FieldCodingFactory factory = g_registries.field.Find(field)) return factory();
    return std::make_unique<CFieldCodeBase>();
}

std::unique_ptr<CMimeBody> CMimeEnvironment::CreateBodyForType(const char*) {
    return std::make_unique<CMimeBody>();
}
