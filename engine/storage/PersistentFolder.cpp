/*
 * Works out which folder to write to, from an explicit override or else the environment, and
 * creates it on request. The override and the last logged failure share one static state, which
 * SetDataDir resets and Path reads. The result is not cached, so each Path call resolves the
 * folder and tries creation again.
 */
#include "engine/storage/PersistentFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

#include "engine/core/Log.h"

namespace zemba {
namespace {

struct FolderState {
    std::filesystem::path dataDir;   // from --data-dir; empty = default
    std::filesystem::path reported;  // last folder whose creation failure was logged (one line, not one per save)
};

FolderState& State() {
    static FolderState state;
    return state;
}

}  // namespace

void PersistentFolder::SetDataDir(const std::filesystem::path& dir) {
    std::error_code ec;
    std::filesystem::path absolute = dir.empty() ? dir : std::filesystem::absolute(dir, ec);
    // An empty dir skips absolute() and leaves ec clear, so empty is stored and Path falls back to
    // DefaultPath. If absolute() fails, the path is kept as given.
    State().dataDir = ec ? dir : absolute;
    State().reported.clear();
}

const std::filesystem::path& PersistentFolder::DataDir() { return State().dataDir; }

std::filesystem::path PersistentFolder::DefaultPath() {
    // The XDG rules say a relative value is invalid and must be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && std::filesystem::path(xdg).is_absolute()) return std::filesystem::path(xdg) / FOLDER_NAME;
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".local" / "share" / FOLDER_NAME;
    std::error_code ec;
    // If the working directory cannot be read, current_path yields an empty path and the result is
    // just the relative folder name.
    return std::filesystem::current_path(ec) / FOLDER_NAME;
}

std::filesystem::path PersistentFolder::Path() {
    FolderState& state = State();
    std::filesystem::path folder = state.dataDir.empty() ? DefaultPath() : state.dataDir;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::error_code statEc;
    // A separate statEc keeps the creation error in ec for the message below.
    if (ec && !std::filesystem::is_directory(folder, statEc)) {
        if (state.reported != folder) {
            state.reported = folder;
            Debug::LogError("Persistent folder \"" + folder.string() + "\" could not be created (" + ec.message() +
                            "); nothing will be saved this run.");
        }
    }
    return folder;
}

}  // namespace zemba
