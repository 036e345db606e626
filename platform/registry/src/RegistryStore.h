// The registry's storage: keys and values in "<root>/registry.db" (SQLite, WAL),
// shared by every process of the machine root. Names are kept in UTF-16 as given;
// lookups go through an upper-cased copy, so matching ignores case and subkeys
// sort the way Windows lists them.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/types.h"

struct sqlite3;
struct sqlite3_stmt;

namespace plat::reg {

using KeyId = int64_t;

// A failure inside the store, carrying the Win32 code the API answers.
struct RegError {
    LONG code;
};

// The keys that stand behind the predefined handles, and the hive tops.
enum class Anchor { Machine, Users, Classes, CurrentUser, CurrentConfig, Count };

struct KeyRecord {
    KeyId id = 0;
    KeyId parent = 0;
    std::u16string name;
    std::u16string cls;
    uint64_t lastWrite = 0;  // FILETIME ticks
    bool isVolatile = false;
};

struct ValueRecord {
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

class RegistryStore {
public:
    static RegistryStore& Instance();

    // Guards the connection and every multi-statement operation in this process.
    std::mutex& Mutex() { return mutex_; }
    // Opens the database of the current machine root, again when the root changed.
    // Throws RegError.
    void Attach();
    // Copies what this process committed from the write-ahead log into the main
    // file, so that losing the log loses nothing committed; run when the process
    // ends (see FinishRegistry).
    void Finish();
    // Changes whenever the connection is reopened; handles of an older one are stale.
    uint64_t Generation() const { return generation_; }
    KeyId AnchorKey(Anchor anchor) const { return anchors_[static_cast<int>(anchor)]; }
    // The hive tops and the keys behind predefined handles: never deleted.
    bool IsProtected(KeyId id) const;
    // Direct children of the hive tops are hives: they are not created through the API.
    bool IsHiveTop(KeyId id) const;

    // One transaction around an operation; rolled back unless committed.
    class Txn {
    public:
        Txn(RegistryStore& store, bool write);
        ~Txn();
        void Commit();
        Txn(const Txn&) = delete;
        Txn& operator=(const Txn&) = delete;

    private:
        RegistryStore& store_;
        bool open_ = false;
    };

    bool KeyExists(KeyId id);
    std::optional<KeyRecord> Key(KeyId id);
    std::optional<KeyId> FindChild(KeyId parent, std::u16string_view name);
    KeyId AddChild(KeyId parent, std::u16string_view name, const std::u16string* cls,
                   bool isVolatile);
    uint64_t ChildCount(KeyId parent);
    // The index-th child in enumeration order.
    std::optional<KeyRecord> ChildAt(KeyId parent, uint64_t index);
    std::vector<KeyRecord> Children(KeyId parent);
    // All keys below id (not id itself), deepest first.
    std::vector<KeyId> Descendants(KeyId id);
    // Removes the key's values and its row (children must be gone already).
    void RemoveKey(KeyId id);
    void RemoveValues(KeyId id);

    std::optional<ValueRecord> Value(KeyId key, std::u16string_view name);
    void PutValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data, size_t size);
    bool RemoveValue(KeyId key, std::u16string_view name);
    uint64_t ValueCount(KeyId key);
    std::optional<ValueRecord> ValueAt(KeyId key, uint64_t index);
    std::vector<ValueRecord> Values(KeyId key);

    // Marks the key as written now, and notes the change (REG_NOTIFY_CHANGE_ bits)
    // for the watchers of every process of the root.
    void Touch(KeyId id, DWORD kind);
    // The notes after seq, oldest first, at most a bounded number of them; the
    // newest notes are kept, the oldest ones dropped as new ones come.
    struct Change {
        int64_t seq;
        KeyId key;
        DWORD kind;
    };
    std::vector<Change> ChangesAfter(int64_t seq);
    // Hives loaded from files (RegLoadKey): the key at their top and the host file.
    void AddHive(KeyId key, const std::string& file);
    std::optional<std::string> HiveFile(KeyId key);
    void RemoveHive(KeyId key);
    // The control bits of the descriptor last set on the key (none: not set).
    std::optional<DWORD> Security(KeyId key);
    void PutSecurity(KeyId key, DWORD control);
    // The newest note's number, and the oldest one still kept (0 when none).
    int64_t LastChange();
    int64_t FirstChange();

private:
    RegistryStore() = default;
    void Open(const std::string& path);
    void RefuseForeignFile();
    void Checkpoint();
    void Close();
    void Exec(const char* sql);
    sqlite3_stmt* Prepare(const char* sql);
    KeyId EnsurePath(std::initializer_list<std::u16string_view> path);
    // Fills a registry made just now with what a new machine has (RegistrySeed.cpp);
    // runs in the transaction that made it.
    void SeedNewMachine();
    void PutText(KeyId key, std::u16string_view name, std::u16string_view text);
    friend class Stmt;

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string path_;
    int opener_ = 0;  // the process that opened the connection
    uint64_t generation_ = 0;
    std::vector<std::pair<const char*, sqlite3_stmt*>> statements_;
    KeyId anchors_[static_cast<int>(Anchor::Count)] = {};
};

// Run once as the library is unloaded at the end of the process (see Attach.cpp):
// what the registry committed reaches its main file.
void FinishRegistry();

// Upper-cases a name the way key and value names are compared.
std::u16string FoldName(std::u16string_view name);
// Now as FILETIME ticks (100 ns since 1601).
uint64_t FileTimeNow();

}  // namespace plat::reg
