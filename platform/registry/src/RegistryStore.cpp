/*
 * Keeps the registry tree in one SQLite database under the machine root: keys are rows linked by
 * their parent's id, values are rows linked to their key, and names are matched by an upper-cased
 * copy. A caller takes the store's mutex, calls Attach to open or switch the database, and then
 * works inside a Txn, which rolls back unless committed. The queries run through Stmt, which
 * borrows prepared statements from a cache that lives as long as the connection. Adding a subkey
 * and setting or removing a value end in Touch, whose change notes the watch threads of all
 * processes poll. SQLite failures come out as RegError with a Win32 code.
 */
#include "RegistryStore.h"

#include "RegistryNotify.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "machine/Root.h"
#include "win32/errors.h"
#include "win32/registry.h"

namespace plat::reg {
namespace {

// Another process holding the write lock longer than this is treated as an I/O
// failure rather than waited on for ever.
constexpr int kBusyTimeoutMs = 10000;

// The low byte is SQLite's primary code; extended codes add detail above it. SQLITE_IOERR_READ,
// 266, becomes 10 and falls to the default, as does a lock that stayed busy past the timeout.
LONG CodeFromSqlite(int rc) {
    switch (rc & 0xff) {
        case SQLITE_NOMEM:
            return ERROR_OUTOFMEMORY;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_SCHEMA:
            return ERROR_REGISTRY_CORRUPT;
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        case SQLITE_TOOBIG:
            return ERROR_INVALID_PARAMETER;
        default:
            return ERROR_REGISTRY_IO_FAILED;
    }
}

[[noreturn]] void Fail(int rc) { throw RegError{CodeFromSqlite(rc)}; }

// Maps one UTF-16 unit to one unit, so folding never changes a name's length. Units outside the
// ranges below, surrogates among them, stay as they are.
WCHAR FoldChar(WCHAR c) {
    if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - 0x20) : c;
    // 0xF7 is the division sign and has no upper case; subtracting 0x20 would turn it into the
    // multiplication sign, 0xD7.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<WCHAR>(c - 0x20);
    if (c == 0xFF) return 0x178;
    if (c >= 0x100 && c <= 0x17F) {
        // Latin Extended-A alternates upper/lower case in pairs, with two runs
        // where the upper-case letter sits at the odd code point.
        bool oddUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        // These have no partner in the pair scheme. Without this line the dotless i, 0x131, being
        // odd, would fold to 0x130.
        if (c == 0x130 || c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
        // In these runs the even unit is the lower case: 0x13A becomes 0x139. Elsewhere in the
        // block the odd one is, so 0x101 becomes 0x100.
        if (oddUpper) return (c % 2 == 0) ? static_cast<WCHAR>(c - 1) : c;
        return (c % 2 == 1) ? static_cast<WCHAR>(c - 1) : c;
    }
    // Final sigma, 0x3C2, folds to the same capital as the ordinary one: 0x3C3 less 0x20 is 0x3A3.
    if (c >= 0x3B1 && c <= 0x3C9) return c == 0x3C2 ? 0x3A3 : static_cast<WCHAR>(c - 0x20);
    if (c == 0x3AC) return 0x386;
    if (c >= 0x3AD && c <= 0x3AF) return static_cast<WCHAR>(c - 0x25);
    if (c == 0x3CC) return 0x38C;
    if (c == 0x3CD || c == 0x3CE) return static_cast<WCHAR>(c - 0x3F);
    if (c >= 0x430 && c <= 0x44F) return static_cast<WCHAR>(c - 0x20);
    if (c >= 0x450 && c <= 0x45F) return static_cast<WCHAR>(c - 0x50);
    // Cyrillic pairs with the lower case at the odd unit, so 0x461 becomes 0x460. The gap from
    // 0x482 to 0x489 holds signs and combining marks without case.
    if ((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF)) {
        return (c % 2 == 1) ? static_cast<WCHAR>(c - 1) : c;
    }
    if (c >= 0xFF41 && c <= 0xFF5A) return static_cast<WCHAR>(c - 0x20);
    return c;
}

// Names are kept little-endian; the folded copy big-endian, so that comparing its
// bytes orders names by their upper-cased UTF-16 units.
std::string EncodeLE(std::u16string_view text) {
    std::string out(text.size() * 2, '\0');
    for (size_t i = 0; i < text.size(); ++i) {
        out[2 * i] = static_cast<char>(text[i] & 0xff);
        out[2 * i + 1] = static_cast<char>(text[i] >> 8);
    }
    return out;
}

std::string EncodeFoldedBE(std::u16string_view text) {
    std::u16string folded = FoldName(text);
    std::string out(folded.size() * 2, '\0');
    for (size_t i = 0; i < folded.size(); ++i) {
        // The high byte goes first because SQLite compares blobs byte by byte. Z (00 5A) then
        // sorts before 0x100 (01 00); in little-endian form, 5A 00 against 00 01, the order would
        // be reversed.
        out[2 * i] = static_cast<char>(folded[i] >> 8);
        out[2 * i + 1] = static_cast<char>(folded[i] & 0xff);
    }
    return out;
}

}  // namespace

std::u16string FoldName(std::u16string_view name) {
    std::u16string out(name);
    for (auto& c : out) c = FoldChar(c);
    return out;
}

uint64_t FileTimeNow() {
    using namespace std::chrono;
    // FILETIME counts steps of 100 nanoseconds from 1601, the system clock counts from 1970. The
    // constant added below is the distance: 11644473600 seconds times 10000000.
    auto ticks = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count() / 100;
    return static_cast<uint64_t>(ticks) + 116444736000000000ull;
}

// A cached statement, reset for the next use when this goes out of scope.
class Stmt {
public:
    Stmt(RegistryStore& store, const char* sql) : stmt_(store.Prepare(sql)) {}
    // A statement left on a row would keep its read open, and old bindings would carry over to the
    // next user. Since statements are shared through the cache, two live Stmt objects must not use
    // the same SQL.
    ~Stmt() {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& Int(int index, int64_t value) {
        Check(sqlite3_bind_int64(stmt_, index, value));
        return *this;
    }
    Stmt& Blob(int index, const std::string& bytes) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so callers may pass
        // temporaries such as EncodeLE(name) and step later.
        Check(sqlite3_bind_blob64(stmt_, index, bytes.data(), bytes.size(), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& Blob(int index, const BYTE* data, size_t size) {
        // A zero-length blob must still bind as a blob, not as NULL.
        static const BYTE kEmpty = 0;
        Check(sqlite3_bind_blob64(stmt_, index, size ? data : &kEmpty, size, SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& Null(int index) {
        Check(sqlite3_bind_null(stmt_, index));
        return *this;
    }
    // True while there is a row.
    bool Step() {
        // A constraint or lock failure shows up here rather than at binding, and is thrown as
        // RegError.
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        Fail(rc);
    }
    void Run() {
        while (Step()) {
        }
    }
    int64_t ColInt(int col) { return sqlite3_column_int64(stmt_, col); }
    bool ColIsNull(int col) { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::u16string ColName(int col) {
        auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, col));
        // Two bytes make one unit. For an empty blob SQLite returns a null pointer, but n is then
        // 0 and the loop does not read it.
        size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt_, col)) / 2;
        std::u16string out(n, u'\0');
        for (size_t i = 0; i < n; ++i) out[i] = static_cast<WCHAR>(p[2 * i] | (p[2 * i + 1] << 8));
        return out;
    }
    std::vector<BYTE> ColBytes(int col) {
        auto* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, col));
        size_t n = static_cast<size_t>(sqlite3_column_bytes(stmt_, col));
        return p ? std::vector<BYTE>(p, p + n) : std::vector<BYTE>();
    }

private:
    static void Check(int rc) {
        if (rc != SQLITE_OK) Fail(rc);
    }
    sqlite3_stmt* stmt_;
};

RegistryStore& RegistryStore::Instance() {
    // Never destroyed: other libraries' exit paths may still close keys.
    static RegistryStore* store = new RegistryStore;
    return *store;
}

void RegistryStore::Attach() {
    std::string path = plat::RootPath() + "/registry.db";
    // path_ is set only after Open has succeeded, so a failed open is tried again on the next
    // call. When the root has moved, the old connection is closed first.
    if (db_ && path == path_) return;
    Close();
    Open(path);
}

void RegistryStore::Checkpoint() {
    // A connection inherited over fork() is the parent's; the child leaves it alone.
    if (!db_ || opener_ != getpid()) return;
    // The result is ignored: if the checkpoint fails, committed work stays in the write-ahead log,
    // where the next connection finds it.
    sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_FULL, nullptr, nullptr);
}

void RegistryStore::Finish() {
    // A thread still inside a registry call keeps its work in the log; the process
    // does not wait on it to end.
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (lock.owns_lock()) Checkpoint();
}

// Also clears up after a failed Open. Statements are finalized before the connection closes,
// because they belong to it and the cache must not hand them to the next one.
void RegistryStore::Close() {
    Checkpoint();
    for (auto& entry : statements_) sqlite3_finalize(entry.second);
    statements_.clear();
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    opener_ = 0;
    path_.clear();
}

void RegistryStore::Exec(const char* sql) {
    char* message = nullptr;
    // Runs all statements in the string in turn and stops at the first failure. Only the code is
    // kept; the message is freed before anything can throw.
    int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    sqlite3_free(message);
    if (rc != SQLITE_OK) Fail(rc);
}

// The cache grows by one entry for each different SQL text, so SQL must be fixed text with bound
// parameters; building values into it would add entries without end.
sqlite3_stmt* RegistryStore::Prepare(const char* sql) {
    for (auto& entry : statements_) {
        if (entry.first == sql) return entry.second;
    }
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    if (rc != SQLITE_OK) Fail(rc);
    statements_.emplace_back(sql, stmt);
    return stmt;
}

// Throws unless the database is new (no tables yet) or a store of the registry:
// another program's database, or tables of our names but not our shape, are never
// seeded or converted, only reported.
void RegistryStore::RefuseForeignFile() {
    bool fresh;
    {
        Stmt s(*this, "SELECT count(*) FROM sqlite_master");
        s.Step();
        // No schema entries at all means a file that was just created. The block ends here so that
        // the statement is reset before Open goes on to change the journal mode.
        fresh = s.ColInt(0) == 0;
    }
    if (fresh) return;
    for (const char* shape :
         {"SELECT id, parent, name, name_folded, class, volatile, last_write FROM keys LIMIT 0",
          "SELECT key, name, name_folded, type, data, seq FROM vals LIMIT 0"}) {
        // Preparing is enough to prove that the table and its columns exist, so no row is read.
        // These statements bypass the cache, and on failure stmt stays null, which finalize
        // accepts.
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v2(db_, shape, -1, &stmt, nullptr);
        sqlite3_finalize(stmt);
        if (rc != SQLITE_OK) throw RegError{ERROR_REGISTRY_CORRUPT};
    }
}

void RegistryStore::Open(const std::string& path) {
    // A new file is made the root owner's alone before the database library makes
    // it (and its journals, which take the database's mode) as the umask says.
    if (int fd = plat::OpenOwnerFile(path, O_RDWR); fd >= 0) close(fd);
    // SQLITE_OPEN_NOMUTEX leaves out SQLite's own lock on the connection, so threads must be kept
    // apart by the store's mutex.
    int rc =
        sqlite3_open_v2(path.c_str(), &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // SQLite usually hands back a connection even when opening fails, so it has to be closed
    // before the throw.
    if (rc != SQLITE_OK) {
        Close();
        Fail(rc);
    }
    try {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // Looked at before anything is written, so a file that is not ours is left
        // exactly as it was.
        RefuseForeignFile();
        // The journal mode cannot be switched to WAL inside a transaction, so this comes before
        // the Txn.
        Exec("PRAGMA journal_mode=WAL");
        Exec("PRAGMA synchronous=NORMAL");
        Txn txn(*this, true);
        // UNIQUE(parent, name_folded) keeps siblings from differing only in case. AUTOINCREMENT
        // never gives a number twice, so a watcher's place in the change notes stays valid after
        // old notes are deleted.
        Exec(
            "CREATE TABLE IF NOT EXISTS keys("
            " id INTEGER PRIMARY KEY AUTOINCREMENT,"
            " parent INTEGER NOT NULL,"
            " name BLOB NOT NULL,"
            " name_folded BLOB NOT NULL,"
            " class BLOB,"
            " volatile INTEGER NOT NULL DEFAULT 0,"
            " last_write INTEGER NOT NULL,"
            " UNIQUE(parent, name_folded));"
            "CREATE TABLE IF NOT EXISTS vals("
            " key INTEGER NOT NULL,"
            " name BLOB NOT NULL,"
            " name_folded BLOB NOT NULL,"
            " type INTEGER NOT NULL,"
            " data BLOB NOT NULL,"
            " seq INTEGER NOT NULL,"
            " PRIMARY KEY(key, name_folded));"
            "CREATE INDEX IF NOT EXISTS vals_by_seq ON vals(key, seq);"
            "CREATE TABLE IF NOT EXISTS changes("
            " seq INTEGER PRIMARY KEY AUTOINCREMENT,"
            " key INTEGER NOT NULL,"
            " kind INTEGER NOT NULL);"
            "CREATE TABLE IF NOT EXISTS hives("
            " key INTEGER PRIMARY KEY,"
            " file BLOB NOT NULL);"
            "CREATE TABLE IF NOT EXISTS security("
            " key INTEGER PRIMARY KEY,"
            " control INTEGER NOT NULL);");
        // Made now: in this transaction, so two processes opening a new root
        // never both fill it.
        bool fresh = !FindChild(0, u"MACHINE");
        // Ids belong to one database, so the anchors are looked up anew at each open. On an
        // existing store EnsurePath just finds them.
        anchors_[int(Anchor::Machine)] = EnsurePath({u"MACHINE"});
        anchors_[int(Anchor::Users)] = EnsurePath({u"USER"});
        EnsurePath({u"MACHINE", u"HARDWARE"});
        anchors_[int(Anchor::Classes)] = EnsurePath({u"MACHINE", u"SOFTWARE", u"Classes"});
        anchors_[int(Anchor::CurrentConfig)] = EnsurePath(
            {u"MACHINE", u"SYSTEM", u"CurrentControlSet", u"Hardware Profiles", u"Current"});
        EnsurePath({u"USER", u".DEFAULT"});
        anchors_[int(Anchor::CurrentUser)] = EnsurePath({u"USER", u"S-1-5-21-1000"});
        EnsurePath({u"USER", u"S-1-5-21-1000", u"Software"});
        // fresh was read before MACHINE was made above. Seeding shares the transaction, so if it
        // throws, the next open finds no MACHINE and starts over.
        if (fresh) SeedNewMachine();
        txn.Commit();
    } catch (...) {
        // Unwinding has already destroyed the Txn, and with it rolled back, while db_ was still
        // open.
        Close();
        throw;
    }
    path_ = path;
    opener_ = getpid();
    ++generation_;
}

// Walks down from id 0, the parent of the top keys, which has no row itself. Missing steps are
// added without a class and as non-volatile; existing keys are left unchanged. An empty path gives
// 0.
KeyId RegistryStore::EnsurePath(std::initializer_list<std::u16string_view> path) {
    KeyId id = 0;
    for (auto name : path) {
        auto child = FindChild(id, name);
        id = child ? *child : AddChild(id, name, nullptr, false);
    }
    return id;
}

// Only the anchors themselves count, not the keys above or below them: MACHINE\SOFTWARE\Classes is
// protected, a key inside it is not.
bool RegistryStore::IsProtected(KeyId id) const {
    for (KeyId anchor : anchors_) {
        if (anchor == id) return true;
    }
    return false;
}

bool RegistryStore::IsHiveTop(KeyId id) const {
    return id == AnchorKey(Anchor::Machine) || id == AnchorKey(Anchor::Users);
}

RegistryStore::Txn::Txn(RegistryStore& store, bool write) : store_(store) {
    // BEGIN IMMEDIATE takes the write lock at once, so waiting for another process happens here
    // and not halfway through the changes. Plain BEGIN takes a lock only at the first read. SQLite
    // does not nest these, so a connection can have one Txn at a time.
    store_.Exec(write ? "BEGIN IMMEDIATE" : "BEGIN");
    open_ = true;
}

RegistryStore::Txn::~Txn() {
    // The result is dropped because a destructor must not throw.
    if (open_) sqlite3_exec(store_.db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void RegistryStore::Txn::Commit() {
    store_.Exec("COMMIT");
    // Reached only if COMMIT worked; after a failed one the destructor still rolls back.
    open_ = false;
}

bool RegistryStore::KeyExists(KeyId id) {
    Stmt s(*this, "SELECT 1 FROM keys WHERE id=?1");
    return s.Int(1, id).Step();
}

std::optional<KeyRecord> RegistryStore::Key(KeyId id) {
    Stmt s(*this, "SELECT name, class, last_write, volatile, parent FROM keys WHERE id=?1");
    if (!s.Int(1, id).Step()) return std::nullopt;
    KeyRecord r;
    r.id = id;
    r.parent = s.ColInt(4);
    r.name = s.ColName(0);
    // A NULL class means none was given, which is kept apart from an empty one.
    if (!s.ColIsNull(1)) r.cls = s.ColName(1);
    r.lastWrite = static_cast<uint64_t>(s.ColInt(2));
    r.isVolatile = s.ColInt(3) != 0;
    return r;
}

std::optional<KeyId> RegistryStore::FindChild(KeyId parent, std::u16string_view name) {
    Stmt s(*this, "SELECT id FROM keys WHERE parent=?1 AND name_folded=?2");
    if (!s.Int(1, parent).Blob(2, EncodeFoldedBE(name)).Step()) return std::nullopt;
    return s.ColInt(0);
}

// The caller checks first that the name is free: a duplicate breaks the UNIQUE rule and throws
// ERROR_REGISTRY_IO_FAILED, the default in CodeFromSqlite.
KeyId RegistryStore::AddChild(KeyId parent, std::u16string_view name, const std::u16string* cls,
                              bool isVolatile) {
    uint64_t now = FileTimeNow();
    {
        Stmt s(*this,
               "INSERT INTO keys(parent, name, name_folded, class, volatile, last_write)"
               " VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        s.Int(1, parent).Blob(2, EncodeLE(name)).Blob(3, EncodeFoldedBE(name));
        if (cls) {
            s.Blob(4, EncodeLE(*cls));
        } else {
            s.Null(4);
        }
        s.Int(5, isVolatile ? 1 : 0).Int(6, static_cast<int64_t>(now)).Run();
    }
    // Must be read before Touch, which inserts a change note and so replaces the last row id.
    KeyId id = sqlite3_last_insert_rowid(db_);
    if (parent) Touch(parent, REG_NOTIFY_CHANGE_NAME);
    return id;
}

uint64_t RegistryStore::ChildCount(KeyId parent) {
    Stmt s(*this, "SELECT count(*) FROM keys WHERE parent=?1");
    s.Int(1, parent).Step();
    return static_cast<uint64_t>(s.ColInt(0));
}

// Counts positions in folded-name order and gives nullopt past the end. Positions are not stable:
// adding or removing a sibling that sorts earlier shifts the later ones.
std::optional<KeyRecord> RegistryStore::ChildAt(KeyId parent, uint64_t index) {
    Stmt s(*this,
           "SELECT id, name, class, last_write, volatile FROM keys WHERE parent=?1"
           " ORDER BY name_folded LIMIT 1 OFFSET ?2");
    if (!s.Int(1, parent).Int(2, static_cast<int64_t>(index)).Step()) return std::nullopt;
    KeyRecord r;
    r.parent = parent;
    r.id = s.ColInt(0);
    r.name = s.ColName(1);
    if (!s.ColIsNull(2)) r.cls = s.ColName(2);
    r.lastWrite = static_cast<uint64_t>(s.ColInt(3));
    r.isVolatile = s.ColInt(4) != 0;
    return r;
}

// Collects all rows before returning, so the statement is finished and the caller may change the
// keys while going through the list.
std::vector<KeyRecord> RegistryStore::Children(KeyId parent) {
    Stmt s(*this,
           "SELECT id, name, class, last_write, volatile FROM keys WHERE parent=?1"
           " ORDER BY name_folded");
    s.Int(1, parent);
    std::vector<KeyRecord> out;
    while (s.Step()) {
        KeyRecord r;
        r.parent = parent;
        r.id = s.ColInt(0);
        r.name = s.ColName(1);
        if (!s.ColIsNull(2)) r.cls = s.ColName(2);
        r.lastWrite = static_cast<uint64_t>(s.ColInt(3));
        r.isVolatile = s.ColInt(4) != 0;
        out.push_back(std::move(r));
    }
    return out;
}

// The key itself is not part of the result unless the links form a circle, and the order is not
// defined.
std::vector<KeyId> RegistryStore::Descendants(KeyId id) {
    // UNION (not UNION ALL) ends even if a damaged file links keys in a circle.
    Stmt s(*this,
           "WITH RECURSIVE sub(id) AS (SELECT id FROM keys WHERE parent=?1"
           " UNION SELECT k.id FROM keys k JOIN sub ON k.parent=sub.id)"
           " SELECT id FROM sub");
    s.Int(1, id);
    std::vector<KeyId> out;
    while (s.Step()) out.push_back(s.ColInt(0));
    return out;
}

// Removes just this key's row and values. Child keys stay, so removing a tree means going through
// Descendants as well, and no change note is written here.
void RegistryStore::RemoveKey(KeyId id) {
    RemoveValues(id);
    Stmt s(*this, "DELETE FROM keys WHERE id=?1");
    s.Int(1, id).Run();
}

void RegistryStore::RemoveValues(KeyId id) {
    Stmt s(*this, "DELETE FROM vals WHERE key=?1");
    s.Int(1, id).Run();
}

std::optional<ValueRecord> RegistryStore::Value(KeyId key, std::u16string_view name) {
    Stmt s(*this, "SELECT name, type, data FROM vals WHERE key=?1 AND name_folded=?2");
    if (!s.Int(1, key).Blob(2, EncodeFoldedBE(name)).Step()) return std::nullopt;
    ValueRecord r;
    r.name = s.ColName(0);
    r.type = static_cast<DWORD>(s.ColInt(1));
    r.data = s.ColBytes(2);
    return r;
}

void RegistryStore::PutValue(KeyId key, std::u16string_view name, DWORD type, const BYTE* data,
                             size_t size) {
    std::string folded = EncodeFoldedBE(name);
    int64_t changed;
    {
        // An existing value keeps its place in the enumeration and its spelling.
        Stmt s(*this, "UPDATE vals SET type=?3, data=?4 WHERE key=?1 AND name_folded=?2");
        s.Int(1, key).Blob(2, folded).Int(3, type).Blob(4, data, size).Run();
        // SQLite counts matched rows even if the data stays the same, so 0 means that the value
        // does not exist yet.
        changed = sqlite3_changes64(db_);
    }
    if (changed == 0) {
        // The new value goes last: after seq 1, 2 and 5 it gets 6, and the first value of a key
        // gets 1.
        Stmt s(*this,
               "INSERT INTO vals(key, name, name_folded, type, data, seq)"
               " VALUES(?1, ?2, ?3, ?4, ?5,"
               " (SELECT COALESCE(MAX(seq), 0) + 1 FROM vals WHERE key=?1))");
        s.Int(1, key).Blob(2, EncodeLE(name)).Blob(3, folded).Int(4, type).Blob(5, data, size);
        s.Run();
    }
    Touch(key, REG_NOTIFY_CHANGE_LAST_SET);
}

bool RegistryStore::RemoveValue(KeyId key, std::u16string_view name) {
    {
        Stmt s(*this, "DELETE FROM vals WHERE key=?1 AND name_folded=?2");
        s.Int(1, key).Blob(2, EncodeFoldedBE(name)).Run();
    }
    // Checked before Touch, whose own statements would overwrite the count. Removing a missing
    // value leaves no note and no new write time.
    if (sqlite3_changes64(db_) == 0) return false;
    Touch(key, REG_NOTIFY_CHANGE_LAST_SET);
    return true;
}

uint64_t RegistryStore::ValueCount(KeyId key) {
    Stmt s(*this, "SELECT count(*) FROM vals WHERE key=?1");
    s.Int(1, key).Step();
    return static_cast<uint64_t>(s.ColInt(0));
}

// OFFSET counts rows, not seq numbers, so gaps left by removed values do not matter: with seq 1
// and 3, index 1 gives the value with 3.
std::optional<ValueRecord> RegistryStore::ValueAt(KeyId key, uint64_t index) {
    Stmt s(*this, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY seq LIMIT 1 OFFSET ?2");
    if (!s.Int(1, key).Int(2, static_cast<int64_t>(index)).Step()) return std::nullopt;
    ValueRecord r;
    r.name = s.ColName(0);
    r.type = static_cast<DWORD>(s.ColInt(1));
    r.data = s.ColBytes(2);
    return r;
}

std::vector<ValueRecord> RegistryStore::Values(KeyId key) {
    Stmt s(*this, "SELECT name, type, data FROM vals WHERE key=?1 ORDER BY seq");
    s.Int(1, key);
    std::vector<ValueRecord> out;
    while (s.Step()) {
        ValueRecord r;
        r.name = s.ColName(0);
        r.type = static_cast<DWORD>(s.ColInt(1));
        r.data = s.ColBytes(2);
        out.push_back(std::move(r));
    }
    return out;
}

namespace {
// How many change notes the store keeps; a watcher further behind than that
// takes the gap for a change.
const int64_t kKeptChanges = 4096;
}  // namespace

// Sets the key's write time and adds a note for the watchers. Inside the caller's transaction,
// both appear together with the change itself or not at all.
void RegistryStore::Touch(KeyId id, DWORD kind) {
    {
        Stmt s(*this, "UPDATE keys SET last_write=?2 WHERE id=?1");
        s.Int(1, id).Int(2, static_cast<int64_t>(FileTimeNow())).Run();
    }
    {
        Stmt s(*this, "INSERT INTO changes(key, kind) VALUES(?1, ?2)");
        s.Int(1, id).Int(2, kind).Run();
    }
    int64_t newest = sqlite3_last_insert_rowid(db_);
    Stmt s(*this, "DELETE FROM changes WHERE seq <= ?1");
    // With the newest note at 5000, those up to 904 go and 905 to 5000 remain, 4096 in all. While
    // the number is still below that, the limit is negative and nothing is deleted.
    s.Int(1, newest - kKeptChanges).Run();
}

std::vector<RegistryStore::Change> RegistryStore::ChangesAfter(int64_t seq) {
    Stmt s(*this, "SELECT seq, key, kind FROM changes WHERE seq > ?1 ORDER BY seq LIMIT ?2");
    // The limit equals what Touch keeps, so it does not cut the list short.
    s.Int(1, seq).Int(2, kKeptChanges);
    std::vector<Change> out;
    while (s.Step())
        out.push_back(Change{s.ColInt(0), s.ColInt(1), static_cast<DWORD>(s.ColInt(2))});
    return out;
}

void RegistryStore::AddHive(KeyId key, const std::string& file) {
    // key is the primary key, so a second call for the same key replaces the file name.
    Stmt s(*this, "INSERT OR REPLACE INTO hives(key, file) VALUES(?1, ?2)");
    s.Int(1, key).Blob(2, file).Run();
}

std::optional<std::string> RegistryStore::HiveFile(KeyId key) {
    Stmt s(*this, "SELECT file FROM hives WHERE key=?1");
    s.Int(1, key);
    if (!s.Step()) return std::nullopt;
    std::vector<BYTE> bytes = s.ColBytes(0);
    return std::string(bytes.begin(), bytes.end());
}

std::optional<DWORD> RegistryStore::Security(KeyId key) {
    Stmt s(*this, "SELECT control FROM security WHERE key=?1");
    s.Int(1, key);
    if (!s.Step()) return std::nullopt;
    return static_cast<DWORD>(s.ColInt(0));
}

void RegistryStore::PutSecurity(KeyId key, DWORD control) {
    Stmt s(*this, "INSERT OR REPLACE INTO security(key, control) VALUES(?1, ?2)");
    s.Int(1, key).Int(2, control).Run();
}

void RegistryStore::RemoveHive(KeyId key) {
    Stmt s(*this, "DELETE FROM hives WHERE key=?1");
    s.Int(1, key).Run();
}

int64_t RegistryStore::LastChange() {
    // An empty table gives 0, and since numbering starts at 1, ChangesAfter(0) then returns every
    // note.
    Stmt s(*this, "SELECT COALESCE(MAX(seq), 0) FROM changes");
    return s.Step() ? s.ColInt(0) : 0;
}

int64_t RegistryStore::FirstChange() {
    Stmt s(*this, "SELECT COALESCE(MIN(seq), 0) FROM changes");
    return s.Step() ? s.ColInt(0) : 0;
}

void FinishRegistry() {
    // The watch thread goes first because it takes the store's mutex while polling; Finish only
    // tries that mutex and would skip the checkpoint if it were held.
    StopWatching();
    RegistryStore::Instance().Finish();
}

}  // namespace plat::reg
