#include "engine/storage/PreferenceStore.h"

#include <sqlite3.h>

#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <variant>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/storage/File.h"
#include "engine/storage/PersistentFolder.h"

namespace zemba {
namespace {

using Value = std::variant<std::int32_t, std::string>;
using ValueMap = std::map<std::string, Value, std::less<>>;

// Another game process committing at the same moment holds the lock only briefly.
constexpr int BUSY_TIMEOUT_MS = 200;

enum class OpenResult { Ok, ReadOnly, CannotOpen, Damaged };

bool IsDamageCode(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// Why SQLite must not be given the file, or empty. SQLite waits for ever on a named pipe, and takes
// a file too short for its header for an empty database and writes a new one over it. An empty file
// is fine (SQLite makes one before its first write); anything else without the header is damage.
std::string Unusable(const std::filesystem::path& file) {
    static constexpr std::string_view HEADER{"SQLite format 3\0", 16};
    std::error_code ec;
    const std::filesystem::file_type type = std::filesystem::status(file, ec).type();
    if (ec) return {};  // absent, or out of reach: SQLite says which
    if (type != std::filesystem::file_type::regular) return "not a regular file";
    std::ifstream in(file, std::ios::binary);
    char start[HEADER.size()];
    in.read(start, sizeof start);
    const auto n = static_cast<std::size_t>(in.gcount());
    return n > 0 && std::string_view(start, n) != HEADER ? "not an SQLite database" : "";
}

// Appends the (key, value) rows of `select` to `out` until they end, fail, or reach a key `out`
// already holds; returns the code of the last step. Entries of neither type are counted in `skipped`.
int ReadRows(sqlite3_stmt* select, ValueMap& out, int& skipped) {
    for (;;) {
        int rc = sqlite3_step(select);
        if (rc != SQLITE_ROW) return rc;
        const char* keyText = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
        std::string key(keyText ? keyText : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 0)));
        if (out.contains(key)) return SQLITE_DONE;
        int type = sqlite3_column_type(select, 1);
        sqlite3_int64 number = sqlite3_column_int64(select, 1);
        if (type == SQLITE_INTEGER && number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max()) {
            out[std::move(key)] = static_cast<std::int32_t>(number);
        } else if (type == SQLITE_TEXT) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(select, 1));
            out[std::move(key)] = std::string(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(select, 1)));
        } else {
            ++skipped;
        }
    }
}

}  // namespace

// The content lives in `values`; the database mirrors it. Reads never touch SQLite, and when the file
// fails mid-run nothing the player did this run is lost from the game's view.
struct PreferenceStore::Impl {
    std::filesystem::path file;
    sqlite3* db = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* remove = nullptr;
    bool inTransaction = false;
    ValueMap values;

    ~Impl() { Close(); }

    void Close() {
        sqlite3_finalize(upsert);
        sqlite3_finalize(remove);
        upsert = remove = nullptr;
        if (db) sqlite3_close_v2(db);  // an uncommitted transaction is rolled back
        db = nullptr;
        inTransaction = false;
    }

    std::string Describe(int rc) const {
        return std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    }

    int Exec(const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

    OpenResult TryOpen(std::string& reason) {
        if (reason = Unusable(file); !reason.empty()) return OpenResult::Damaged;
        int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc != SQLITE_OK) {
            reason = Describe(rc);
            Close();
            return OpenResult::CannotOpen;
        }
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        auto failed = [&](int code) {
            reason = Describe(code);
            Close();
            return IsDamageCode(code) ? OpenResult::Damaged : OpenResult::CannotOpen;
        };

        sqlite3_stmt* check = nullptr;
        rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const char* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            if (!verdict || std::string_view(verdict) != "ok") {
                reason = verdict ? verdict : "integrity check failed";
                sqlite3_finalize(check);
                Close();
                return OpenResult::Damaged;
            }
            rc = SQLITE_OK;
        }
        sqlite3_finalize(check);
        if (rc != SQLITE_OK) return failed(rc);

        rc = Exec("PRAGMA synchronous=FULL");
        if (rc == SQLITE_OK)
            rc = Exec("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID");
        if (rc != SQLITE_OK) return failed(rc);

        rc = Load(reason);
        if (rc != SQLITE_OK) {
            // A readable database whose prefs table is not ours is as useless as a damaged one.
            bool foreign = (rc & 0xff) == SQLITE_ERROR;
            OpenResult result = failed(rc);
            return foreign ? OpenResult::Damaged : result;
        }
        if (sqlite3_db_readonly(db, "main") == 1) {
            reason = "the file is read-only";
            Close();
            return OpenResult::ReadOnly;
        }
        rc = sqlite3_prepare_v2(db, "INSERT INTO prefs (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = ?2",
                                -1, &upsert, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_prepare_v2(db, "DELETE FROM prefs WHERE key = ?1", -1, &remove, nullptr);
        if (rc != SQLITE_OK) return failed(rc);
        return OpenResult::Ok;
    }

    int Load(std::string& reason) {
        values.clear();
        sqlite3_stmt* select = nullptr;
        int skipped = 0;
        int rc = sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &select, nullptr);
        if (rc == SQLITE_OK) rc = ReadRows(select, values, skipped);
        sqlite3_finalize(select);
        if (rc != SQLITE_DONE) {
            reason = Describe(rc);
            values.clear();
            return rc;
        }
        if (skipped > 0)
            Debug::LogWarning("Preference store \"" + file.string() + "\": ignored " + std::to_string(skipped) +
                              " entries that are neither a 32-bit integer nor a string.");
        return SQLITE_OK;
    }

    // What a damaged file still gives: the keys in order up to the first page that cannot be read,
    // then from the last key backwards to the next such page, so one bad page costs only its own keys.
    ValueMap Salvage() const {
        ValueMap found;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(file, ec)) return found;
        sqlite3* damaged = nullptr;
        if (sqlite3_open_v2(file.c_str(), &damaged, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            int skipped = 0;
            for (const char* sql : {"SELECT key, value FROM prefs ORDER BY key", "SELECT key, value FROM prefs ORDER BY key DESC"}) {
                sqlite3_stmt* select = nullptr;
                if (sqlite3_prepare_v2(damaged, sql, -1, &select, nullptr) == SQLITE_OK) ReadRows(select, found, skipped);
                sqlite3_finalize(select);
            }
        }
        sqlite3_close_v2(damaged);
        return found;
    }

    // Moves the damaged database and its journals aside, so SQLite never replays an old journal into
    // the fresh file. Returns where the database went.
    std::optional<std::filesystem::path> SetAside(std::string& error) {
        std::optional<std::filesystem::path> aside = File::MoveAside(file, ".corrupt", &error);
        if (!aside) return std::nullopt;
        for (const char* companion : {"-journal", "-wal", "-shm"}) {
            std::filesystem::path from = file.string() + companion;
            if (File::Exists(from)) File::MoveAside(from, ".corrupt");
        }
        return aside;
    }

    void Open() {
        std::string reason;
        OpenResult result = TryOpen(reason);
        if (result == OpenResult::Damaged) return ReplaceDamaged(reason);
        if (result == OpenResult::ReadOnly) {
            Debug::LogError("Preference store \"" + file.string() + "\" is read-only; its values are kept, but changes " +
                            "stay in memory and are lost at exit.");
        } else if (result == OpenResult::CannotOpen) {
            Debug::LogError("Preference store \"" + file.string() + "\" could not be opened (" + reason +
                            "); working in memory, nothing will be saved this run.");
        }
    }

    // Every key that can still be read goes into a fresh store; the damaged file is kept aside. When
    // there can be no fresh file, the keys stay in memory for the run.
    void ReplaceDamaged(const std::string& reason) {
        ValueMap salvaged = Salvage();
        const std::string damage = "Preference store \"" + file.string() + "\" is damaged (" + reason + ")";
        std::string moveError;
        std::optional<std::filesystem::path> aside = SetAside(moveError);
        if (!aside) {
            values = std::move(salvaged);
            Debug::LogError(damage + " and could not be moved aside (" + moveError +
                            "); working in memory, nothing will be saved this run.");
            return;
        }
        const std::string kept = "; kept it as \"" + aside->filename().string() + "\"";
        std::string freshReason;
        if (TryOpen(freshReason) != OpenResult::Ok) {
            values = std::move(salvaged);
            Debug::LogError(damage + kept + ", but a fresh one could not be created (" + freshReason +
                            "); working in memory, nothing will be saved this run.");
            return;
        }
        const std::size_t count = salvaged.size();
        for (auto& [key, value] : salvaged) Put(key, std::move(value));
        Debug::LogWarning(damage + kept + " and started a fresh one with the " + std::to_string(count) +
                          " keys that could still be read.");
        Commit();
    }

    // From here on the store works in memory; `values` already holds every write.
    void Fail(std::string_view step) {
        Debug::LogError("Preference store \"" + file.string() + "\" could not be written (" + std::string(step) + ": " +
                        sqlite3_errmsg(db) + "); keeping changes in memory for the rest of the run.");
        Close();
    }

    template <class Bind>
    void Write(sqlite3_stmt* statement, Bind bind) {
        if (!db) return;
        if (!inTransaction) {
            if (Exec("BEGIN") != SQLITE_OK) return Fail("begin");
            inTransaction = true;
        }
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
        bind(statement);
        int rc = sqlite3_step(statement);
        sqlite3_reset(statement);
        if (rc != SQLITE_DONE) Fail("write");
    }

    void Put(std::string_view key, Value value) {
        Write(upsert, [&](sqlite3_stmt* s) {
            sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
            if (const auto* number = std::get_if<std::int32_t>(&value))
                sqlite3_bind_int(s, 2, *number);
            else {
                const std::string& text = std::get<std::string>(value);
                sqlite3_bind_text(s, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            }
        });
        auto it = values.find(key);
        if (it == values.end())
            values.emplace(std::string(key), std::move(value));
        else
            it->second = std::move(value);
    }

    bool Commit() {
        if (!db) return false;
        if (!inTransaction) return true;
        if (Exec("COMMIT") != SQLITE_OK) {
            Fail("commit");
            return false;
        }
        inTransaction = false;
        return true;
    }
};

PreferenceStore::PreferenceStore(const std::filesystem::path& file) : impl(std::make_unique<Impl>()) {
    impl->file = file;
    impl->Open();
}

PreferenceStore::~PreferenceStore() { impl->Commit(); }

std::int32_t PreferenceStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    auto it = impl->values.find(key);
    if (it == impl->values.end()) return defaultValue;
    const auto* number = std::get_if<std::int32_t>(&it->second);
    return number ? *number : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto it = impl->values.find(key);
    if (it == impl->values.end()) return std::string(defaultValue);
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? *text : std::string(defaultValue);
}

void PreferenceStore::SetInt(std::string_view key, std::int32_t value) { impl->Put(key, value); }

void PreferenceStore::SetString(std::string_view key, std::string_view value) { impl->Put(key, std::string(value)); }

bool PreferenceStore::HasKey(std::string_view key) const { return impl->values.find(key) != impl->values.end(); }

void PreferenceStore::DeleteKey(std::string_view key) {
    auto it = impl->values.find(key);
    if (it == impl->values.end()) return;
    impl->values.erase(it);
    impl->Write(impl->remove, [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    });
}

void PreferenceStore::DeleteAll() {
    impl->values.clear();
    if (!impl->db) return;
    if (!impl->inTransaction) {
        if (impl->Exec("BEGIN") != SQLITE_OK) return impl->Fail("begin");
        impl->inTransaction = true;
    }
    if (impl->Exec("DELETE FROM prefs") != SQLITE_OK) impl->Fail("delete all");
}

bool PreferenceStore::Save() { return impl->Commit(); }

bool PreferenceStore::IsPersistent() const { return impl->db != nullptr; }

const std::filesystem::path& PreferenceStore::FilePath() const { return impl->file; }

// ---- the shared store ------------------------------------------------------------------------------

namespace {

struct SharedSlot {
    std::unique_ptr<PreferenceStore> store;
    std::filesystem::path folder;  // empty: the persistent folder
};

SharedSlot& Slot() {
    // Statics die in reverse order of construction, and the shared store's destructor commits and may
    // log a failure, so the log is made to exist first.
    static const bool logFirst = (Debug::Count(LogType::Info), true);
    static SharedSlot slot;
    (void)logFirst;
    return slot;
}

// A paused phone app may be ended without another word: what was written since the last Save goes to
// disk as the application pauses.
class SharedStoreFlush final : public FrameSystem {
public:
    void ApplicationPause(bool paused) override {
        if (paused && Slot().store) Slot().store->Save();
    }
};

void JoinCurrentWorld() {
    World* world = World::TryCurrent();
    if (world && !world->FindSystem<SharedStoreFlush>()) world->AdoptSystem(std::make_unique<SharedStoreFlush>());
}

}  // namespace

PreferenceStore& PreferenceStore::Shared() {
    JoinCurrentWorld();
    SharedSlot& slot = Slot();
    if (!slot.store) {
        std::filesystem::path folder = slot.folder.empty() ? PersistentFolder::Path() : slot.folder;
        slot.store = std::make_unique<PreferenceStore>(folder / FILE_NAME);
    }
    return *slot.store;
}

void PreferenceStore::UseFolder(const std::filesystem::path& folder) {
    CloseShared();
    Slot().folder = folder;
}

void PreferenceStore::CloseShared() { Slot().store.reset(); }

std::int32_t Prefs::GetInt(std::string_view key, std::int32_t defaultValue) {
    return PreferenceStore::Shared().GetInt(key, defaultValue);
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return PreferenceStore::Shared().GetString(key, defaultValue);
}
void Prefs::SetInt(std::string_view key, std::int32_t value) { PreferenceStore::Shared().SetInt(key, value); }
void Prefs::SetString(std::string_view key, std::string_view value) { PreferenceStore::Shared().SetString(key, value); }
bool Prefs::HasKey(std::string_view key) { return PreferenceStore::Shared().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { PreferenceStore::Shared().DeleteKey(key); }
void Prefs::DeleteAll() { PreferenceStore::Shared().DeleteAll(); }
bool Prefs::Save() { return PreferenceStore::Shared().Save(); }

}  // namespace zemba
