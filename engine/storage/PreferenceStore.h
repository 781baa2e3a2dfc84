// The preference store: small named 32-bit integers and strings (counters, flags, the currency count,
// claim timestamps) in one SQLite file in the persistent folder. Writes are batched in an open
// transaction and reach the disk at Save() or when the store closes, so a crash loses what was written
// since the last Save, never what was saved: callers Save before any file operation that depends on a
// write. The shared store also commits when the application pauses (World::SetPaused), in every world
// that has used it. A damaged file (one SQLite refuses, or one without a database header, such as a file cut
// short) is kept aside as "prefs.sqlite.corrupt" with one warning, and a fresh store is started with
// every key that could still be read from it; when no file can be used at all (unwritable folder,
// failing disk) the store logs one line and keeps working in memory for the run. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zemba {

class PreferenceStore {
public:
    static constexpr std::string_view FILE_NAME = "prefs.sqlite";

    explicit PreferenceStore(const std::filesystem::path& file);
    ~PreferenceStore();  // commits
    PreferenceStore(const PreferenceStore&) = delete;
    PreferenceStore& operator=(const PreferenceStore&) = delete;

    // A key that holds the other type reads as absent: the default comes back.
    std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0) const;
    std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
    // Setting replaces the key's value whatever its type was.
    void SetInt(std::string_view key, std::int32_t value);
    void SetString(std::string_view key, std::string_view value);
    bool HasKey(std::string_view key) const;
    void DeleteKey(std::string_view key);
    void DeleteAll();

    // Commits every write since the last Save; true when they are on disk.
    bool Save();
    // False once the store works in memory only.
    bool IsPersistent() const;
    const std::filesystem::path& FilePath() const;

    // The process-wide store: FILE_NAME in the persistent folder, opened on first use. Using it joins
    // the current world's frame, so that world's application pause commits it.
    static PreferenceStore& Shared();
    // Commits and closes the shared store; the next Shared() opens FILE_NAME in `folder` (empty: the
    // persistent folder again). For tests and tools.
    static void UseFolder(const std::filesystem::path& folder);
    // Commits and closes the shared store (the app calls it at exit); the next Shared() reopens it.
    static void CloseShared();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The shared store through static calls, the way game code reaches it.
class Prefs {
public:
    static std::int32_t GetInt(std::string_view key, std::int32_t defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = "");
    static void SetInt(std::string_view key, std::int32_t value);
    static void SetString(std::string_view key, std::string_view value);
    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    static bool Save();
};

}  // namespace zemba
