#include "platform/store/key_value_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>
#include <utility>

namespace arena::store {
namespace fs = std::filesystem;

namespace {

// Marks a file as this game's store, so a database of any other program is told apart.
constexpr std::int32_t kApplicationId = 0x41524E41;  // "ARNA"
constexpr std::int64_t kSchemaVersion = 1;
// Another copy of the game may hold the write lock for a moment.
constexpr int kBusyTimeoutMs = 2000;

// The value column has no declared type, so SQLite applies no conversion: integers stay
// INTEGER and strings, bound as blobs, stay byte-exact (embedded NULs and invalid UTF-8
// included).
constexpr const char* kCreateSchema =
    "CREATE TABLE kv (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";
constexpr const char* kSelectValue = "SELECT value FROM kv WHERE key = ?1";
constexpr const char* kSelectPresence = "SELECT 1 FROM kv WHERE key = ?1";
// The sum is worked out by SQLite under its write lock. A value GetInt would not read (text,
// a real, a wider integer) counts as 0.
constexpr const char* kAdd =
    "INSERT INTO kv (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = CASE "
    "WHEN typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647 "
    "THEN max(-2147483648, min(2147483647, value + excluded.value)) "
    "ELSE excluded.value END "
    "RETURNING value";
constexpr const char* kUpsert =
    "INSERT INTO kv (key, value) VALUES (?1, ?2) "
    "ON CONFLICT (key) DO UPDATE SET value = excluded.value";

struct DbCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
struct StatementFinalizer {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using Db = std::unique_ptr<sqlite3, DbCloser>;
using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

// Leaves a kept statement ready for the next call however the current one ends, so no
// read transaction stays open between calls.
class StatementUse {
public:
    explicit StatementUse(sqlite3_stmt* s) : s_(s) {}
    ~StatementUse() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;

private:
    sqlite3_stmt* s_;
};

// An empty string_view may carry a null pointer, which SQLite would bind as NULL.
const char* NonNull(std::string_view s) {
    return s.data() != nullptr ? s.data() : "";
}

int BindKey(sqlite3_stmt* s, std::string_view key) {
    return sqlite3_bind_text64(s, 1, NonNull(key), key.size(), SQLITE_STATIC, SQLITE_UTF8);
}

// Keys reach the log; keep a line a single line of bounded length.
std::string Printable(std::string_view key) {
    constexpr std::size_t kMax = 64;
    std::string out = "\"";
    for (std::size_t i = 0; i < key.size() && i < kMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(key[i]);
        out += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
    }
    if (key.size() > kMax) out += "...";
    return out + "\"";
}

int Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

// Runs a statement that answers with one integer. Returns the SQLite result code.
int QueryInt(sqlite3* db, const char* sql, std::int64_t& out) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &raw, nullptr);
    Statement s(raw);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_ERROR : rc;
    out = sqlite3_column_int64(s.get(), 0);
    return SQLITE_OK;
}

std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

fs::path WithSuffix(const fs::path& p, std::string_view suffix) {
    fs::path out = p;
    out += suffix;
    return out;
}

// SQLite keeps a store in up to three files; the companions belong to the main file and
// would be replayed into a fresh one if left behind.
constexpr std::string_view kCompanions[] = {"-wal", "-shm", "-journal"};

// Moves a store that cannot be used out of the way, with its companion files, under a name
// that no earlier set-aside holds. Returns the new name, or nothing when the move failed.
std::optional<fs::path> SetAside(const fs::path& path, std::string& error) {
    std::error_code ec;
    if (!fs::is_regular_file(fs::symlink_status(path, ec))) {
        error = "not a regular file";  // never moves a device, a folder or a link
        return std::nullopt;
    }
    const fs::path base = WithSuffix(path, ".corrupt-" + Timestamp());
    fs::path aside = base;
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        if (n > 1000) {
            error = "no free name beside it";
            return std::nullopt;
        }
        aside = WithSuffix(WithSuffix(base, "-"), std::to_string(n));
    }
    fs::rename(path, aside, ec);
    if (ec) {
        error = ec.message();
        return std::nullopt;
    }
    for (std::string_view companion : kCompanions) {
        const fs::path from = WithSuffix(path, companion);
        if (!fs::exists(fs::symlink_status(from, ec))) continue;
        fs::rename(from, WithSuffix(aside, companion), ec);
        if (ec) {
            error = "moved the file but not " + from.string() + ": " + ec.message();
            return std::nullopt;
        }
    }
    return aside;
}

enum class OpenStatus {
    kReady,
    // The file is there but is no usable store: set it aside.
    kUnusable,
    // Nothing to set aside (no file could be created, another process holds the file, or
    // memory ran out): keep the file as it is and run from memory.
    kUnavailable,
    // The path names something other than a regular file (a folder, a device, a FIFO, a
    // symbolic link): never opened, moved or written; the store runs from memory.
    kNotAFile,
};

struct OpenResult {
    OpenStatus status;
    std::string reason;
    int code = SQLITE_OK;
};

OpenResult Failure(sqlite3* db, int rc) {
    const int primary = rc & 0xFF;
    const OpenStatus status =
        (primary == SQLITE_BUSY || primary == SQLITE_LOCKED || primary == SQLITE_NOMEM)
            ? OpenStatus::kUnavailable
            : OpenStatus::kUnusable;
    return {status, sqlite3_errmsg(db), primary};
}

// Tells a healthy store of ours from anything else, by reading only.
OpenResult CheckStore(sqlite3* db) {
    sqlite3_stmt* raw = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &raw, nullptr);
    Statement check(raw);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check.get());
        if (rc == SQLITE_ROW) {
            const auto* first = sqlite3_column_text(check.get(), 0);
            const std::string verdict = first ? reinterpret_cast<const char*>(first) : "";
            if (verdict != "ok") {
                return {OpenStatus::kUnusable, "integrity check: " + verdict.substr(0, 200)};
            }
            rc = SQLITE_OK;
        }
    }
    if (rc != SQLITE_OK) return Failure(db, rc);

    std::int64_t app = 0, version = 0, objects = 0;
    rc = QueryInt(db, "PRAGMA application_id", app);
    if (rc == SQLITE_OK) rc = QueryInt(db, "PRAGMA user_version", version);
    if (rc == SQLITE_OK) rc = QueryInt(db, "SELECT count(*) FROM sqlite_master", objects);
    if (rc != SQLITE_OK) return Failure(db, rc);

    // An empty database, such as a file of zero bytes, becomes the store.
    if (app == 0 && version == 0 && objects == 0) return {OpenStatus::kReady, ""};
    if (app != kApplicationId) return {OpenStatus::kUnusable, "a database of another program"};
    if (version != kSchemaVersion) {
        return {OpenStatus::kUnusable, "schema version " + std::to_string(version)};
    }
    raw = nullptr;
    rc = sqlite3_prepare_v2(db, "SELECT name, pk FROM pragma_table_info('kv') ORDER BY cid", -1,
                            &raw, nullptr);
    Statement columns(raw);
    if (rc != SQLITE_OK) return Failure(db, rc);
    std::string shape;
    while ((rc = sqlite3_step(columns.get())) == SQLITE_ROW) {
        const auto* name = sqlite3_column_text(columns.get(), 0);
        shape += name ? reinterpret_cast<const char*>(name) : "";
        shape += ':' + std::to_string(sqlite3_column_int(columns.get(), 1)) + ' ';
    }
    if (rc != SQLITE_DONE) return Failure(db, rc);
    if (shape != "key:1 value:0 ") return {OpenStatus::kUnusable, "unexpected table layout"};
    return {OpenStatus::kReady, ""};
}

// What the path names, without following a symbolic link. Empty for a regular file or
// nothing at all.
std::string NotARegularFile(const fs::path& file) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(file, ec);
    switch (st.type()) {
        case fs::file_type::regular:
        case fs::file_type::not_found:
            return {};
        case fs::file_type::symlink:
            return "a symbolic link";
        case fs::file_type::directory:
            return "a folder";
        case fs::file_type::character:
        case fs::file_type::block:
            return "a device";
        case fs::file_type::fifo:
            return "a FIFO";
        case fs::file_type::socket:
            return "a socket";
        default:
            return ec ? "unreadable (" + ec.message() + ")" : "not a regular file";
    }
}

// Links are refused by SQLite too, should one appear between the check and the open.
constexpr int kNoFollow = SQLITE_OPEN_NOFOLLOW;

OpenResult CheckReadOnly(const fs::path& file) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, SQLITE_OPEN_READONLY | kNoFollow, nullptr);
    const Db db(raw);
    if (rc != SQLITE_OK)
        return raw ? Failure(raw, rc) : OpenResult{OpenStatus::kUnusable, "cannot open"};
    // Another process closing or writing the file holds its lock a moment: wait for it like
    // the writer does, or a busy instant would send this whole run to memory.
    sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
    return CheckStore(db.get());
}

}  // namespace

struct KeyValueStore::Impl {
    LogSink log;
    Db db;
    Statement select_value;
    Statement select_presence;
    Statement upsert;
    Statement add;
    fs::path path;
    bool read_error_logged = false;
    // A profile the game may read but not write: it plays on, saving nothing.
    bool read_only = false;

    void Log(const std::string& line) const {
        if (log) log(line);
    }

    void Close() {
        select_value.reset();
        select_presence.reset();
        upsert.reset();
        add.reset();
        db.reset();
        path.clear();
        read_only = false;
    }

    std::string Error() const { return db ? sqlite3_errmsg(db.get()) : "no database"; }

    int Prepare(const char* sql, Statement& out) {
        sqlite3_stmt* raw = nullptr;
        const int rc =
            sqlite3_prepare_v3(db.get(), sql, -1, SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
        out.reset(raw);
        return rc;
    }

    int PrepareAll() {
        int rc = Prepare(kSelectValue, select_value);
        if (rc == SQLITE_OK) rc = Prepare(kSelectPresence, select_presence);
        if (rc == SQLITE_OK) rc = Prepare(kUpsert, upsert);
        if (rc == SQLITE_OK) rc = Prepare(kAdd, add);
        return rc;
    }

    int CreateSchema() {
        int rc = Exec(db.get(), "BEGIN IMMEDIATE");
        if (rc != SQLITE_OK) return rc;
        rc = Exec(db.get(), kCreateSchema);
        if (rc == SQLITE_OK) {
            const std::string ids = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                                    "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
            rc = Exec(db.get(), ids.c_str());
        }
        if (rc == SQLITE_OK) rc = Exec(db.get(), "COMMIT");
        if (rc != SQLITE_OK) Exec(db.get(), "ROLLBACK");
        return rc;
    }

    OpenResult OpenFile(const fs::path& file) {
        Close();
        if (const std::string what = NotARegularFile(file); !what.empty()) {
            return {OpenStatus::kNotAFile, what};
        }
        std::error_code ec;
        const bool existed = fs::exists(fs::symlink_status(file, ec));
        if (!existed && file.has_parent_path()) fs::create_directories(file.parent_path(), ec);

        if (existed) {
            // Judge the file on a read-only connection first: it never writes the file, so a
            // file that fails is set aside exactly as it was found. A hot journal needs a
            // writer to roll it back, so that case is judged by the writer below.
            const OpenResult first = CheckReadOnly(file);
            if (first.status != OpenStatus::kReady && first.code != SQLITE_READONLY) return first;
        }

        sqlite3* raw = nullptr;
        int rc = sqlite3_open_v2(file.c_str(), &raw,
                                 SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kNoFollow, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK) {
            return {existed ? OpenStatus::kUnusable : OpenStatus::kUnavailable, Error()};
        }
        sqlite3_busy_timeout(db.get(), kBusyTimeoutMs);
        // SQLite opens a write-protected file read-only without saying so. A store of ours
        // that cannot be written is still the player's progress: read it, write nothing.
        if (sqlite3_db_readonly(db.get(), "main") == 1) {
            if (!existed) return {OpenStatus::kUnavailable, "read-only"};
            OpenResult checked = CheckStore(db.get());
            if (checked.status != OpenStatus::kReady) return checked;
            std::int64_t objects = 0;
            rc = QueryInt(db.get(), "SELECT count(*) FROM sqlite_master", objects);
            if (rc == SQLITE_OK && objects == 0) {
                return {OpenStatus::kUnavailable, "read-only and empty"};
            }
            if (rc == SQLITE_OK) rc = PrepareAll();
            if (rc != SQLITE_OK) return Failure(db.get(), rc);
            path = file;
            read_only = true;
            Log("store: " + file.string() + " is read-only; playing on, progress is not saved");
            return {OpenStatus::kReady, ""};
        }

        OpenResult checked = CheckStore(db.get());
        if (checked.status != OpenStatus::kReady) {
            // A file of ours that failed before it held anything is not worth setting aside.
            if (!existed && checked.status == OpenStatus::kUnusable) {
                checked.status = OpenStatus::kUnavailable;
            }
            return checked;
        }

        // The write-ahead log with a full sync makes each commit durable with one sync of the
        // log; the rollback journal needs several and measured about four times slower.
        sqlite3_stmt* mode_raw = nullptr;
        rc = sqlite3_prepare_v2(db.get(), "PRAGMA journal_mode = WAL", -1, &mode_raw, nullptr);
        Statement mode(mode_raw);
        if (rc == SQLITE_OK) rc = sqlite3_step(mode.get());
        if (rc == SQLITE_ROW) {
            const auto* answer = sqlite3_column_text(mode.get(), 0);
            if (!answer || std::string_view(reinterpret_cast<const char*>(answer)) != "wal") {
                Log("store: write-ahead log unavailable for " + file.string() +
                    ", using the rollback journal");
            }
            rc = SQLITE_OK;
        }
        mode.reset();
        if (rc == SQLITE_OK) rc = Exec(db.get(), "PRAGMA synchronous = FULL");
        if (rc != SQLITE_OK) return Failure(db.get(), rc);
        return Finish(file, existed);
    }

    OpenResult Finish(const fs::path& file, bool existed) {
        std::int64_t objects = 0;
        int rc = QueryInt(db.get(), "SELECT count(*) FROM sqlite_master", objects);
        if (rc == SQLITE_OK && objects == 0) rc = CreateSchema();
        if (rc == SQLITE_OK) rc = PrepareAll();
        if (rc != SQLITE_OK) {
            OpenResult failed = Failure(db.get(), rc);
            if (!existed) failed.status = OpenStatus::kUnavailable;
            return failed;
        }
        path = file;
        return {OpenStatus::kReady, ""};
    }

    bool OpenMemory() {
        Close();
        sqlite3* raw = nullptr;
        const int rc =
            sqlite3_open_v2(":memory:", &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        db.reset(raw);
        if (rc != SQLITE_OK || CreateSchema() != SQLITE_OK || PrepareAll() != SQLITE_OK) {
            Log("store: cannot open a store in memory: " + Error());
            Close();
            return false;
        }
        return true;
    }

    void FallBackToMemory(const std::string& why) {
        Log("store: " + why + "; keeping the profile in memory for this run");
        OpenMemory();
    }

    void Write(std::string_view key, sqlite3_stmt* s) {
        if (read_only) return;  // said once, at the open
        const int rc = sqlite3_step(s);
        if (rc != SQLITE_DONE) {
            Log("store: write of key " + Printable(key) + " failed: " + Error());
        }
    }

    // Steps a read; true with the row in place when the key is present.
    bool Read(sqlite3_stmt* s) {
        const int rc = sqlite3_step(s);
        if (rc == SQLITE_ROW) return true;
        // Reads run every frame; one line tells the story without flooding the log.
        if (rc != SQLITE_DONE && !read_error_logged) {
            read_error_logged = true;
            Log("store: read failed, giving defaults: " + Error());
        }
        return false;
    }
};

KeyValueStore::KeyValueStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
KeyValueStore::KeyValueStore(KeyValueStore&&) noexcept = default;
KeyValueStore& KeyValueStore::operator=(KeyValueStore&&) noexcept = default;
KeyValueStore::~KeyValueStore() = default;

KeyValueStore KeyValueStore::Open(const fs::path& path, LogSink log) {
    auto impl = std::make_unique<Impl>();
    impl->log = std::move(log);
    const OpenResult first = impl->OpenFile(path);
    if (first.status == OpenStatus::kReady) return KeyValueStore(std::move(impl));
    if (first.status == OpenStatus::kUnavailable) {
        impl->FallBackToMemory("cannot use " + path.string() + " (" + first.reason + ")");
        return KeyValueStore(std::move(impl));
    }
    if (first.status == OpenStatus::kNotAFile) {
        impl->FallBackToMemory(path.string() + " is " + first.reason +
                               ", not a profile file; left it as it is");
        return KeyValueStore(std::move(impl));
    }

    impl->Close();
    std::string error;
    const std::optional<fs::path> aside = SetAside(path, error);
    if (!aside) {
        impl->FallBackToMemory(path.string() + " is not a usable store (" + first.reason +
                               ") and cannot be set aside (" + error + ")");
        return KeyValueStore(std::move(impl));
    }
    impl->Log("store: " + path.string() + " was not a usable store (" + first.reason +
              "); kept it as " + aside->string() + " and started a fresh one");
    const OpenResult fresh = impl->OpenFile(path);
    if (fresh.status != OpenStatus::kReady) {
        impl->FallBackToMemory("cannot start a fresh store at " + path.string() + " (" +
                               fresh.reason + ")");
    }
    return KeyValueStore(std::move(impl));
}

KeyValueStore KeyValueStore::OpenInMemory(LogSink log) {
    auto impl = std::make_unique<Impl>();
    impl->log = std::move(log);
    impl->OpenMemory();
    return KeyValueStore(std::move(impl));
}

fs::path KeyValueStore::DefaultPath() {
    auto env = [](const char* name) -> std::string_view {
        const char* v = std::getenv(name);
        return v != nullptr ? v : "";
    };
    fs::path path;
    if (const auto explicit_path = env("ARENA_PROFILE_PATH"); !explicit_path.empty()) {
        path = explicit_path;
    } else if (const auto xdg = env("XDG_DATA_HOME"); !xdg.empty() && fs::path(xdg).is_absolute()) {
        // A relative XDG_DATA_HOME is invalid and must be ignored.
        path = fs::path(xdg) / "arena" / "profile.db";
    } else if (const auto home = env("HOME"); !home.empty()) {
        path = fs::path(home) / ".local" / "share" / "arena" / "profile.db";
    } else {
        path = fs::path("arena") / "profile.db";
    }
    std::error_code ec;
    if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
    return path;
}

int KeyValueStore::GetInt(std::string_view key) {
    if (!impl_ || !impl_->select_value) return 0;
    sqlite3_stmt* s = impl_->select_value.get();
    StatementUse use(s);
    if (BindKey(s, key) != SQLITE_OK || !impl_->Read(s)) return 0;
    // A string under this key, or an integer wider than 32 bits, can only come from an edited
    // file or another program; the game reads without testing, so the default stands in.
    if (sqlite3_column_type(s, 0) != SQLITE_INTEGER) return 0;
    const std::int64_t value = sqlite3_column_int64(s, 0);
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return 0;
    }
    return static_cast<int>(value);
}

void KeyValueStore::SetInt(std::string_view key, std::int32_t value) {
    if (!impl_ || !impl_->upsert) return;
    sqlite3_stmt* s = impl_->upsert.get();
    StatementUse use(s);
    if (BindKey(s, key) != SQLITE_OK || sqlite3_bind_int(s, 2, value) != SQLITE_OK) {
        impl_->Log("store: cannot bind key " + Printable(key) + ": " + impl_->Error());
        return;
    }
    impl_->Write(key, s);
}

std::int32_t KeyValueStore::AddInt(std::string_view key, std::int32_t delta) {
    auto saturated = [&] {
        const std::int64_t sum = std::int64_t{GetInt(key)} + delta;
        return static_cast<std::int32_t>(
            std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
    };
    if (!impl_ || !impl_->add || impl_->read_only) return saturated();
    sqlite3_stmt* s = impl_->add.get();
    StatementUse use(s);
    if (BindKey(s, key) != SQLITE_OK || sqlite3_bind_int(s, 2, delta) != SQLITE_OK) {
        impl_->Log("store: cannot bind key " + Printable(key) + ": " + impl_->Error());
        return saturated();
    }
    int rc = sqlite3_step(s);
    if (rc != SQLITE_ROW) {
        impl_->Log("store: write of key " + Printable(key) + " failed: " + impl_->Error());
        return saturated();
    }
    const auto value = static_cast<std::int32_t>(sqlite3_column_int64(s, 0));
    // RETURNING commits only once the statement has run to its end.
    rc = sqlite3_step(s);
    if (rc != SQLITE_DONE) {
        impl_->Log("store: write of key " + Printable(key) + " failed: " + impl_->Error());
    }
    return value;
}

std::string KeyValueStore::GetString(std::string_view key) {
    if (!impl_ || !impl_->select_value) return {};
    sqlite3_stmt* s = impl_->select_value.get();
    StatementUse use(s);
    if (BindKey(s, key) != SQLITE_OK || !impl_->Read(s)) return {};
    // Strings are written as blobs; text is accepted too, as a hand-edited file holds it.
    // An integer under this key gives the default for the same reason as in GetInt.
    const int type = sqlite3_column_type(s, 0);
    if (type != SQLITE_BLOB && type != SQLITE_TEXT) return {};
    const void* bytes = type == SQLITE_BLOB ? sqlite3_column_blob(s, 0)
                                            : static_cast<const void*>(sqlite3_column_text(s, 0));
    const int size = sqlite3_column_bytes(s, 0);
    if (bytes == nullptr || size <= 0) return {};
    return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

void KeyValueStore::SetString(std::string_view key, std::string_view value) {
    if (!impl_ || !impl_->upsert) return;
    sqlite3_stmt* s = impl_->upsert.get();
    StatementUse use(s);
    if (BindKey(s, key) != SQLITE_OK ||
        sqlite3_bind_blob64(s, 2, NonNull(value), value.size(), SQLITE_STATIC) != SQLITE_OK) {
        impl_->Log("store: cannot bind key " + Printable(key) + ": " + impl_->Error());
        return;
    }
    impl_->Write(key, s);
}

bool KeyValueStore::HasKey(std::string_view key) {
    if (!impl_ || !impl_->select_presence) return false;
    sqlite3_stmt* s = impl_->select_presence.get();
    StatementUse use(s);
    return BindKey(s, key) == SQLITE_OK && impl_->Read(s);
}

bool KeyValueStore::Checkpoint() {
    if (!IsPersistent()) return false;
    int logFrames = -1, folded = -1;
    const int rc = sqlite3_wal_checkpoint_v2(impl_->db.get(), nullptr, SQLITE_CHECKPOINT_TRUNCATE,
                                             &logFrames, &folded);
    if (rc != SQLITE_OK) {
        impl_->Log(std::string("store: checkpoint failed: ") + sqlite3_errstr(rc));
        return false;
    }
    return true;
}

bool KeyValueStore::IsPersistent() const {
    return impl_ && impl_->db && !impl_->path.empty() && !impl_->read_only;
}

const fs::path& KeyValueStore::Path() const {
    static const fs::path kNone;
    return impl_ ? impl_->path : kNone;
}

}  // namespace arena::store
