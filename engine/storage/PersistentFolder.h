// The folder where the game keeps what must survive restarts and updates: save files and the
// preference store. `--data-dir` wins; otherwise the user's XDG data folder. It is created on first
// use; when that fails the path is still returned (with one error line) and each write then reports
// its own failure, so the game keeps running without persistence.
#pragma once

#include <filesystem>
#include <string_view>

namespace zemba {

class PersistentFolder {
public:
    static constexpr std::string_view FOLDER_NAME = "zemba-arena";

    // The app passes `--data-dir` here; an empty path restores the default. Relative paths are made
    // absolute now, so a later change of working directory does not move the saves.
    static void SetDataDir(const std::filesystem::path& dir);
    // What SetDataDir was last given (absolute), or empty for the default.
    static const std::filesystem::path& DataDir();

    // The folder in use, created if missing.
    static std::filesystem::path Path();

    // $XDG_DATA_HOME/zemba-arena when that variable holds an absolute path, else
    // $HOME/.local/share/zemba-arena, else ./zemba-arena. Not created.
    static std::filesystem::path DefaultPath();
};

}  // namespace zemba
