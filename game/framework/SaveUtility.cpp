#include "game/framework/SaveUtility.h"

#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/File.h"
#include "engine/storage/PersistentFolder.h"

namespace zemba {

std::filesystem::path SaveUtility::BuildPath(std::string_view saveName) {
    // Save names are constants in code; one that could leave the folder is a programmer error.
    ZEMBA_ASSERT(!saveName.empty() && saveName != "." && saveName != ".." && saveName.find('/') == saveName.npos,
                 "a save name is a plain file name");
    std::string fileName(saveName);
    fileName += saveFileExtension;
    std::filesystem::path folder = PersistentFolder::Path();
    // Once per folder and run: nothing reads a staging file, and a kill mid-write leaves one behind.
    static std::filesystem::path swept;
    if (folder != swept) {
        swept = folder;
        if (int removed = File::RemoveTemporaries(folder, saveFileExtension); removed > 0)
            Debug::Log("Removed " + std::to_string(removed) + " unfinished save file(s) left in \"" + folder.string() +
                       "\" by an interrupted run.");
    }
    return folder / fileName;
}

bool SaveUtility::WriteText(std::string_view saveName, const std::string& text) {
    std::filesystem::path path = BuildPath(saveName);
    std::string error;
    if (File::WriteAllTextAtomic(path, text, &error)) return true;
    Debug::LogError("Save file \"" + path.string() + "\" could not be written (" + error +
                    "); the previous file is unchanged.");
    return false;
}

std::optional<std::string> SaveUtility::ReadText(const std::filesystem::path& path) {
    if (!File::Exists(path)) return std::nullopt;
    std::string error;
    std::optional<std::string> text = File::ReadAllText(path, &error, MAX_SAVE_FILE_BYTES);
    if (!text) SetAside(path, "unreadable: " + error);
    return text;
}

// If the rename fails, the folder does not take new names, so the fallback's atomic write cannot
// replace the damaged file either: it stays where it is, untouched.
void SaveUtility::SetAside(const std::filesystem::path& path, std::string_view problem) {
    std::string error;
    std::optional<std::filesystem::path> aside = File::MoveAside(path, ".corrupt", &error);
    if (aside)
        Debug::LogWarning("Save file \"" + path.string() + "\" is damaged (" + std::string(problem) + "); kept it as \"" +
                          aside->filename().string() + "\" and loading it as absent.");
    else
        Debug::LogWarning("Save file \"" + path.string() + "\" is damaged (" + std::string(problem) +
                          ") and could not be moved aside (" + error + "); loading it as absent.");
}

std::optional<std::string> SaveUtility::Version(std::string_view saveName) {
    const std::filesystem::path path = BuildPath(saveName);
    std::error_code error;
    const auto written = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    return std::to_string(written.time_since_epoch().count()) + ":" + std::to_string(size);
}

void SaveUtility::DeleteData(std::string_view saveName) {
    std::filesystem::path path = BuildPath(saveName);
    std::string error;
    if (!File::Delete(path, &error))
        Debug::LogWarning("Save file \"" + path.string() + "\" could not be deleted (" + error + ").");
}

}  // namespace zemba
