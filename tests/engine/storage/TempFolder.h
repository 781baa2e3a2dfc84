// Test helpers for storage: a fresh folder per test (removed afterwards), the persistent folder pointed
// at one for a while, and the log lines a test provoked, without echoing the expected warnings to the
// console.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Log.h"
#include "engine/storage/PersistentFolder.h"

namespace zemba::test {

class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zemba-storage-XXXXXX").string();
        path = mkdtemp(pattern.data()) ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::filesystem::path operator/(std::string_view name) const { return path / name; }

    std::filesystem::path path;
};

// Points the persistent folder at `folder` until the end of the scope, then back at the one in use
// before (not at the default, which outside a test is the player's real folder).
class ScopedDataDir {
public:
    explicit ScopedDataDir(const std::filesystem::path& folder) : previous(PersistentFolder::DataDir()) {
        PersistentFolder::SetDataDir(folder);
    }
    ~ScopedDataDir() { PersistentFolder::SetDataDir(previous); }
    ScopedDataDir(const ScopedDataDir&) = delete;
    ScopedDataDir& operator=(const ScopedDataDir&) = delete;

private:
    std::filesystem::path previous;
};

inline void WriteBytes(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file's bytes, read independently of the code under test; "<absent>" when it cannot be opened.
inline std::string ReadBytes(const std::filesystem::path& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return "<absent>";
    std::string bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, n);
    std::fclose(in);
    return bytes;
}

inline std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Silences the stderr echo and starts counting afresh; restores the echo when done.
class LogCapture {
public:
    LogCapture() {
        Debug::SetEchoToStderr(false);
        Debug::Clear();
    }
    ~LogCapture() {
        Debug::Clear();
        Debug::SetEchoToStderr(true);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::size_t Count(LogType type) const { return Debug::Count(type); }
    std::vector<std::string> Lines(LogType type) const {
        std::vector<std::string> lines;
        for (const LogEntry& e : Debug::Entries())
            if (e.type == type) lines.push_back(e.text);
        return lines;
    }
};

}  // namespace zemba::test
