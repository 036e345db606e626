// The job queue: one SQLite database in "<root>/spool" shared by every process of
// the machine root, with each job's data in "<root>/spool/<id>.SPL".
#include <fcntl.h>
//
// A job being written or printed names its holder (the process) in the queue and
// is claimed by it (JobClaim.h). A job that names a holder nobody claims any more
// lost its writer or printer: it is taken back (removed, or restarted) whenever
// the spooler meets it, the first time a process opens the queue above all.
#include <sqlite3.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <utility>

#include "CancelSignal.h"
#include "SpoolCore.h"
#include "machine/PrintRunner.h"
#include "machine/Root.h"
#include "plat/Errno.h"

namespace plat::spool {
namespace {

void AddHolderLocked(sqlite3* db);
void SweepLocked(sqlite3* db);

// A failure of the queue's database as the system's error: what the file system
// said when it said something (a folder that cannot be written is access denied,
// not a lack of memory).
DWORD ErrorOfSqlite(int code, int systemError) {
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_PERM:
        case SQLITE_AUTH:
            return ERROR_ACCESS_DENIED;
        case SQLITE_CANTOPEN:
        case SQLITE_IOERR:
            if (systemError) return ErrnoToWin32(systemError);
            return (code & 0xff) == SQLITE_CANTOPEN ? ERROR_OPEN_FAILED : ERROR_WRITE_FAULT;
        case SQLITE_FULL:
            return ERROR_DISK_FULL;
        case SQLITE_NOMEM:
            return ERROR_NOT_ENOUGH_MEMORY;
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return ERROR_BUSY;
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return ERROR_FILE_CORRUPT;
        default:
            return ERROR_GEN_FAILURE;
    }
}

class JobDatabase {
public:
    // The database of the current root, opened on first use (reopened when a test
    // switches roots). Callers hold Lock() while they use the connection.
    sqlite3* Get() {
        std::string root = RootPath();
        if (db_ && root == root_) return db_;
        if (db_) sqlite3_close(db_);
        db_ = nullptr;
        root_ = root;
        if (!MakeOwnerFolder(root + "/spool")) {
            openError_ = ErrnoToWin32(errno);
            return nullptr;
        }
        // Made the owner's alone before the database library makes it (and its
        // journals, which take the database's mode) as the umask says. A file that
        // exists but cannot be written still opens, for reading.
        std::string path = root + "/spool/jobs.db";
        int made = OpenOwnerFile(path, O_RDWR);
        int madeError = made < 0 ? errno : 0;
        if (made >= 0) close(made);
        int rc = sqlite3_open_v2(path.c_str(), &db_,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                                 nullptr);
        if (rc != SQLITE_OK) {
            openError_ = madeError ? ErrnoToWin32(madeError)
                                   : ErrorOfSqlite(rc, db_ ? sqlite3_system_errno(db_) : 0);
            sqlite3_close(db_);
            db_ = nullptr;
            return nullptr;
        }
        openError_ = ERROR_SUCCESS;
        sqlite3_busy_timeout(db_, 10000);
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        // A commit is not flushed to the disk: the queue stays whole after a crash of
        // the machine, and a job's data file is not flushed either, so a row that
        // outlived the machine's crash would gain nothing by it. Flushing every status
        // change of a job cost about a millisecond each, several times a job.
        sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_,
                     "CREATE TABLE IF NOT EXISTS jobs ("
                     " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                     " printer TEXT NOT NULL COLLATE NOCASE, machine TEXT, user TEXT,"
                     " document TEXT, datatype TEXT, status_text TEXT, notify TEXT,"
                     " status INTEGER, priority INTEGER, seq INTEGER, total_pages INTEGER,"
                     " pages_printed INTEGER, size INTEGER, submitted INTEGER,"
                     " holder INTEGER NOT NULL DEFAULT 0)",
                     nullptr, nullptr, nullptr);
        AddHolderLocked(db_);
        SweepLocked(db_);
        return db_;
    }
    std::mutex& Lock() { return mutex_; }
    // Why the last Get() gave no database.
    DWORD OpenError() const { return openError_; }

private:
    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    std::string root_;
    DWORD openError_ = ERROR_SUCCESS;
};

JobDatabase& Database() {
    static JobDatabase* db = new JobDatabase;
    return *db;
}

// Why the last call on the database (or the opening of it) failed; the caller holds
// the database's lock.
DWORD FailureLocked(sqlite3* db) {
    if (!db) return Database().OpenError();
    return ErrorOfSqlite(sqlite3_extended_errcode(db), sqlite3_system_errno(db));
}

// A prepared statement, finalized on scope exit.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db) sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    explicit operator bool() const { return stmt_ != nullptr; }
    Statement& Bind(int i, std::u16string_view text) {
        std::string utf8 = Utf16ToUtf8(text);
        sqlite3_bind_text(stmt_, i, utf8.data(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
        return *this;
    }
    Statement& Bind(int i, sqlite3_int64 value) {
        sqlite3_bind_int64(stmt_, i, value);
        return *this;
    }
    int Step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_ERROR; }
    std::u16string Text(int i) {
        auto p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
        return p ? Utf8ToUtf16(p) : std::u16string();
    }
    sqlite3_int64 Int(int i) { return sqlite3_column_int64(stmt_, i); }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kJobColumns =
    "SELECT id, printer, machine, user, document, datatype, status_text, notify, status,"
    " priority, total_pages, pages_printed, size, submitted, holder";
// The status bits that stop a job in the runner's hands.
constexpr DWORD kCancelBits = JOB_STATUS_DELETING | JOB_STATUS_DELETED;

JobRecord ReadJob(Statement& s) {
    JobRecord j;
    j.id = static_cast<DWORD>(s.Int(0));
    j.printer = s.Text(1);
    j.machine = s.Text(2);
    j.user = s.Text(3);
    j.document = s.Text(4);
    j.datatype = s.Text(5);
    j.statusText = s.Text(6);
    j.notifyName = s.Text(7);
    j.status = static_cast<DWORD>(s.Int(8));
    j.priority = static_cast<DWORD>(s.Int(9));
    j.totalPages = static_cast<DWORD>(s.Int(10));
    j.pagesPrinted = static_cast<DWORD>(s.Int(11));
    j.size = static_cast<DWORD>(s.Int(12));
    j.submitted = static_cast<ULONGLONG>(s.Int(13));
    j.holder = static_cast<DWORD>(s.Int(14));
    return j;
}

std::vector<JobRecord> ListLocked(sqlite3* db, std::u16string_view printer) {
    std::vector<JobRecord> jobs;
    Statement s(
        db, (std::string(kJobColumns) + " FROM jobs WHERE printer = ?1 ORDER BY seq, id").c_str());
    s.Bind(1, printer);
    while (s.Step() == SQLITE_ROW) {
        jobs.push_back(ReadJob(s));
        jobs.back().position = static_cast<DWORD>(jobs.size());
    }
    return jobs;
}

std::string DataPath(const std::string& root, DWORD id) {
    char name[32];
    snprintf(name, sizeof name, "/spool/%05u.SPL", static_cast<unsigned>(id));
    return root + name;
}

DWORD RemoveLocked(sqlite3* db, DWORD id) {
    Statement s(db, "DELETE FROM jobs WHERE id = ?1");
    s.Bind(1, id);
    if (s.Step() != SQLITE_DONE) return FailureLocked(db);
    bool removed = sqlite3_changes(db) != 0;
    if (removed) SignalCancel();
    std::error_code ec;
    std::filesystem::remove(DataPath(RootPath(), id), ec);
    return removed ? ERROR_SUCCESS : ERROR_INVALID_PARAMETER;
}

// Takes back the job when nobody has it in hand (the caller's claim counts as
// nobody's): a job whose holder is gone goes when it was being written or deleted,
// and is queued again from its start when it was being printed, unless its printer
// had received all of it; a job deleted while marked printing or spooling by
// nobody in particular stays marked.
Settled SettleLocked(sqlite3* db, DWORD id, const JobClaim* held) {
    JobClaim own;
    if (!(held && held->Holds(id)) && own.TryTake(id) != ClaimResult::Taken)
        return Settled::Untouched;
    DWORD status;
    bool orphan;
    {
        Statement s(db, "SELECT status, holder FROM jobs WHERE id = ?1");
        s.Bind(1, id);
        if (s.Step() != SQLITE_ROW) return Settled::Untouched;
        status = static_cast<DWORD>(s.Int(0));
        orphan = s.Int(1) != 0;
    }
    bool deleting = status & (JOB_STATUS_DELETING | JOB_STATUS_DELETED);
    bool inHand = status & (JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING);
    if ((orphan && (deleting || (status & JOB_STATUS_SPOOLING))) || (deleting && !inHand)) {
        RemoveLocked(db, id);
        return Settled::Removed;
    }
    if (!orphan) return Settled::Untouched;
    bool restart = status & JOB_STATUS_PRINTING;
    if (restart && (status & JOB_STATUS_COMPLETE)) {
        // The printer had received the whole job: sent again, it would print twice.
        // It waits, in error, for the user to restart or delete it.
        Statement kept(db,
                       "UPDATE jobs SET status = (status & ~?1) | ?2, status_text = ?3,"
                       " holder = 0 WHERE id = ?4");
        kept.Bind(1, JOB_STATUS_PRINTING).Bind(2, JOB_STATUS_ERROR);
        kept.Bind(3, kJobTextSentWhole).Bind(4, id);
        kept.Step();
        return Settled::KeptInError;
    }
    Statement s(db, restart ? "UPDATE jobs SET status = (status & ~?1) | ?2, pages_printed = 0,"
                              " status_text = '', holder = 0 WHERE id = ?3"
                            : "UPDATE jobs SET holder = 0 WHERE id = ?3");
    s.Bind(1, JOB_STATUS_PRINTING | kOutcomeBits).Bind(2, JOB_STATUS_RESTART).Bind(3, id);
    s.Step();
    return restart ? Settled::Restarted : Settled::Untouched;
}

// A queue kept before jobs named their holder gains the column (another process
// may add it at the same time, which is as good). The jobs it left being written
// or printed name nobody: the processes that had them ended without letting go
// (such jobs stayed stuck before), and they count as such.
void AddHolderLocked(sqlite3* db) {
    if (sqlite3_exec(db, "ALTER TABLE jobs ADD COLUMN holder INTEGER NOT NULL DEFAULT 0", nullptr,
                     nullptr, nullptr) != SQLITE_OK)
        return;
    Statement legacy(db, "UPDATE jobs SET holder = -1 WHERE (status & ?1) != 0");
    legacy.Bind(1, JOB_STATUS_PRINTING | JOB_STATUS_SPOOLING);
    legacy.Step();
}

void SweepLocked(sqlite3* db) {
    std::vector<DWORD> ids;
    {
        Statement s(db, "SELECT id FROM jobs WHERE holder != 0 OR (status & ?1) != 0");
        s.Bind(1, JOB_STATUS_DELETING | JOB_STATUS_DELETED);
        while (s.Step() == SQLITE_ROW) ids.push_back(static_cast<DWORD>(s.Int(0)));
    }
    for (DWORD id : ids) SettleLocked(db, id, nullptr);
}

}  // namespace

DWORD CountJobs(std::u16string_view printer) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    Statement s(Database().Get(), "SELECT COUNT(*) FROM jobs WHERE printer = ?1");
    s.Bind(1, printer);
    return s.Step() == SQLITE_ROW ? static_cast<DWORD>(s.Int(0)) : 0;
}

DWORD CreateJob(const JobRecord& job, bool spooling, DWORD* jobId, JobClaim* claim) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    sqlite3* db = Database().Get();
    Statement s(db,
                "INSERT INTO jobs (printer, machine, user, document, datatype, status_text,"
                " notify, status, priority, seq, total_pages, pages_printed, size, submitted)"
                " VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9,"
                " (SELECT IFNULL(MAX(seq), 0) + 1 FROM jobs), 0, 0, 0, ?10)");
    if (!s) return FailureLocked(db);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    s.Bind(1, job.printer).Bind(2, job.machine).Bind(3, job.user).Bind(4, job.document);
    s.Bind(5, job.datatype).Bind(6, job.statusText).Bind(7, job.notifyName);
    s.Bind(8, job.status | (spooling ? JOB_STATUS_SPOOLING : 0)).Bind(9, job.priority);
    s.Bind(10, static_cast<sqlite3_int64>((static_cast<ULONGLONG>(now.dwHighDateTime) << 32) |
                                          now.dwLowDateTime));
    // Nobody sees the job before its holder has claimed it and its data file
    // exists, so neither a reader nor a sweep of another process can catch it
    // half made.
    if (sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK)
        return FailureLocked(db);
    DWORD id = 0;
    DWORD rc = ERROR_SUCCESS;
    if (s.Step() != SQLITE_DONE) {
        rc = FailureLocked(db);
    } else {
        id = static_cast<DWORD>(sqlite3_last_insert_rowid(db));
        // Only a claim really held makes the job this process's: a job that names
        // a holder nobody claims is taken for one whose holder ended.
        if (claim && claim->TryTake(id) == ClaimResult::Taken) {
            Statement held(db, "UPDATE jobs SET holder = ?1 WHERE id = ?2");
            held.Bind(1, static_cast<sqlite3_int64>(getpid())).Bind(2, id);
            if (held.Step() != SQLITE_DONE) rc = FailureLocked(db);
        }
        // The data file exists from the start, so a reader never misses it.
        int fd = OpenOwnerFile(DataPath(RootPath(), id), O_WRONLY | O_TRUNC);
        if (fd >= 0)
            close(fd);
        else if (rc == ERROR_SUCCESS)
            rc = ErrnoToWin32(errno);
    }
    if (rc == ERROR_SUCCESS && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK)
        rc = FailureLocked(db);
    if (rc != ERROR_SUCCESS) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        if (claim) claim->Release();
        if (id) {
            std::error_code ec;
            std::filesystem::remove(DataPath(RootPath(), id), ec);
        }
        return rc;
    }
    *jobId = id;
    return ERROR_SUCCESS;
}

DWORD AppendJobData(DWORD jobId, const void* data, size_t size) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    sqlite3* db = Database().Get();
    int fd = OpenOwnerFile(DataPath(RootPath(), jobId), O_WRONLY | O_APPEND);
    if (fd < 0) return ErrnoToWin32(errno);
    FILE* f = fdopen(fd, "ab");
    if (!f) {
        close(fd);
        return ERROR_NOT_ENOUGH_MEMORY;
    }
    size_t written = size ? fwrite(data, 1, size, f) : 0;
    bool ok = fclose(f) == 0 && written == size;
    Statement s(db, "UPDATE jobs SET size = size + ?1 WHERE id = ?2");
    s.Bind(1, static_cast<sqlite3_int64>(written)).Bind(2, jobId);
    s.Step();
    return ok ? ERROR_SUCCESS : ERROR_WRITE_FAULT;
}

DWORD SetJobFields(const JobRecord& job) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    Statement s(Database().Get(),
                "UPDATE jobs SET user = ?1, document = ?2, status_text = ?3, status = ?4,"
                " priority = ?5, total_pages = ?6, pages_printed = ?7 WHERE id = ?8");
    s.Bind(1, job.user).Bind(2, job.document).Bind(3, job.statusText).Bind(4, job.status);
    s.Bind(5, job.priority).Bind(6, job.totalPages).Bind(7, job.pagesPrinted).Bind(8, job.id);
    if (s.Step() != SQLITE_DONE) return FailureLocked(Database().Get());
    if (!sqlite3_changes(Database().Get())) return ERROR_INVALID_PARAMETER;
    if (job.status & kCancelBits) SignalCancel();
    return ERROR_SUCCESS;
}

DWORD ChangeJob(DWORD jobId, const JobChange& change) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    sqlite3* db = Database().Get();
    // One statement, so that what others set meanwhile (DELETING above all) stays.
    Statement s(db,
                "UPDATE jobs SET status = (status & ~?1) | ?2,"
                " pages_printed = COALESCE(?3, pages_printed),"
                " status_text = COALESCE(?4, status_text), holder = COALESCE(?5, holder)"
                " WHERE id = ?6");
    s.Bind(1, change.clear).Bind(2, change.set).Bind(6, jobId);
    if (change.pagesPrinted) s.Bind(3, *change.pagesPrinted);
    if (change.statusText) s.Bind(4, *change.statusText);
    if (change.held) s.Bind(5, *change.held ? static_cast<sqlite3_int64>(getpid()) : 0);
    if (s.Step() != SQLITE_DONE) return FailureLocked(db);
    if (!sqlite3_changes(db)) return ERROR_INVALID_PARAMETER;
    if (change.set & kCancelBits) SignalCancel();
    return ERROR_SUCCESS;
}

Settled SettleJob(DWORD jobId, const JobClaim* held) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    return SettleLocked(Database().Get(), jobId, held);
}

void TakeBackOrphans() {
    std::lock_guard<std::mutex> guard(Database().Lock());
    if (sqlite3* db = Database().Get()) SweepLocked(db);
}

DWORD MoveJob(DWORD jobId, DWORD position) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    sqlite3* db = Database().Get();
    Statement find(db, "SELECT printer FROM jobs WHERE id = ?1");
    find.Bind(1, jobId);
    if (find.Step() != SQLITE_ROW) return ERROR_INVALID_PARAMETER;
    std::vector<JobRecord> jobs = ListLocked(db, find.Text(0));
    auto it = std::find_if(jobs.begin(), jobs.end(), [&](auto& j) { return j.id == jobId; });
    if (it == jobs.end()) return ERROR_INVALID_PARAMETER;
    JobRecord moved = *it;
    jobs.erase(it);
    size_t index = std::min<size_t>(position ? position - 1 : jobs.size(), jobs.size());
    jobs.insert(jobs.begin() + static_cast<std::ptrdiff_t>(index), moved);
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (size_t i = 0; i < jobs.size(); ++i) {
        Statement s(db, "UPDATE jobs SET seq = ?1 WHERE id = ?2");
        s.Bind(1, static_cast<sqlite3_int64>(i + 1)).Bind(2, jobs[i].id);
        s.Step();
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return ERROR_SUCCESS;
}

DWORD PurgeJobs(std::u16string_view printer) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    sqlite3* db = Database().Get();
    for (const auto& job : ListLocked(db, printer)) RemoveLocked(db, job.id);
    return ERROR_SUCCESS;
}

// ---- the internal API -------------------------------------------------------------

DWORD AddJob(std::u16string_view printer, std::u16string_view document,
             std::u16string_view datatype, const void* data, size_t size, DWORD* jobId) {
    if (!jobId || (size && !data)) return ERROR_INVALID_PARAMETER;
    DWORD error = ERROR_SUCCESS;
    auto p = LoadPrinter(printer, ERROR_INVALID_PRINTER_NAME, &error);
    if (!p) return error;
    JobRecord job;
    job.printer = p->name;
    job.document = std::u16string(document);
    job.datatype =
        datatype.empty() ? (p->datatype.empty() ? u"RAW" : p->datatype) : std::u16string(datatype);
    job.priority = p->defaultPriority ? p->defaultPriority : DEF_PRIORITY;
    WCHAR name[256];
    DWORD length = 256;
    if (GetComputerNameW(name, &length)) job.machine = u"\\\\" + std::u16string(name, length);
    length = 256;
    if (GetUserNameW(name, &length)) job.user = std::u16string(name, WideLength(name));
    DWORD id = 0;
    DWORD rc = CreateJob(job, false, &id, nullptr);
    if (rc != ERROR_SUCCESS) return rc;
    rc = AppendJobData(id, data, size);
    if (rc != ERROR_SUCCESS) {
        RemoveJob(id);
        return rc;
    }
    *jobId = id;
    return ERROR_SUCCESS;
}

DWORD GetJobRecord(DWORD jobId, JobRecord* out) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    sqlite3* db = Database().Get();
    // The job's place is counted rather than its printer's queue listed, so that a
    // look at one job does not grow with the queue.
    Statement s(db, (std::string(kJobColumns) +
                     ", (SELECT COUNT(*) FROM jobs o WHERE o.printer = jobs.printer AND"
                     " (o.seq < jobs.seq OR (o.seq = jobs.seq AND o.id <= jobs.id)))"
                     " FROM jobs WHERE id = ?1")
                        .c_str());
    s.Bind(1, jobId);
    if (s.Step() != SQLITE_ROW) return ERROR_INVALID_PARAMETER;
    *out = ReadJob(s);
    out->position = static_cast<DWORD>(s.Int(15));
    return ERROR_SUCCESS;
}

std::vector<JobRecord> ListJobs(std::u16string_view printer) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    return ListLocked(Database().Get(), printer);
}

std::string JobDataPath(DWORD jobId) { return DataPath(RootPath(), jobId); }

DWORD UpdateJobProgress(DWORD jobId, DWORD status, DWORD pagesPrinted, DWORD totalPages) {
    JobRecord job;
    DWORD rc = GetJobRecord(jobId, &job);
    if (rc != ERROR_SUCCESS) return rc;
    job.status = status;
    job.pagesPrinted = pagesPrinted;
    job.totalPages = totalPages;
    return SetJobFields(job);
}

std::string JobStatusWords(DWORD status) {
    static constexpr std::pair<DWORD, const char*> kNames[] = {
        {JOB_STATUS_PAUSED, "paused"},
        {JOB_STATUS_SPOOLING, "spooling"},
        {JOB_STATUS_PRINTING, "printing"},
        {JOB_STATUS_ERROR, "error"},
        {JOB_STATUS_OFFLINE, "offline"},
        {JOB_STATUS_PAPEROUT, "paper out"},
        {JOB_STATUS_USER_INTERVENTION, "user intervention"},
        {JOB_STATUS_BLOCKED_DEVQ, "blocked"},
        {JOB_STATUS_DELETING, "deleting"},
        {JOB_STATUS_DELETED, "deleted"},
        {JOB_STATUS_RESTART, "restarted"},
        {JOB_STATUS_COMPLETE, "sent"},
        {JOB_STATUS_PRINTED, "printed"},
    };
    std::string words;
    for (const auto& [bit, name] : kNames) {
        if (!(status & bit)) continue;
        if (!words.empty()) words += ", ";
        words += name;
    }
    return words.empty() ? "queued" : words;
}

DWORD RemoveJob(DWORD jobId) {
    std::lock_guard<std::mutex> guard(Database().Lock());
    return RemoveLocked(Database().Get(), jobId);
}

}  // namespace plat::spool
