// One JSON file per record in the persistent folder: "<saveName>.zemba", holding exactly the record's
// compact JSON text (see engine/storage/JsonRecord.h for the rules). Writes are atomic, so a crash
// leaves the old record or the new one, never a torn file. A file that cannot be read or parsed is
// never passed on and never destroyed: it is moved aside as "<saveName>.zemba.corrupt" (".corrupt.1",
// ... when older ones exist) with one warning, and loads as absent, so the reader's usual fallback
// runs and may write a fresh record without touching what the player had. The same goes for what no
// save of ours can be: anything but a regular file (never opened, so a named pipe cannot hang the
// game), a file over MAX_SAVE_FILE_BYTES (never read) and text nested past JsonRecord's depth limit.
// Staging files that a killed run left behind ("<saveName>.zemba.tmp") are removed the first time a
// run touches the folder's saves.
#pragma once

#include <concepts>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/storage/JsonRecord.h"
#include "game/framework/SaveData.h"

namespace zemba {

template <class T>
concept SaveRecord = std::derived_from<T, SaveData> && JsonRecordType<T> && std::default_initializable<T>;

class SaveUtility {
public:
    static constexpr std::string_view saveFileExtension = ".zemba";
    // A record is well under a kilobyte; anything this large is not one of ours.
    static constexpr std::size_t MAX_SAVE_FILE_BYTES = 1 << 20;

    // Creates the file or replaces its whole content. False (with an error line) when it could not be
    // written; the previous file is then unchanged.
    template <SaveRecord T>
    static bool SaveToDisk(const T& data, std::string_view saveName);

    // None when the file does not exist, or when it was damaged (then set aside, with a warning).
    template <SaveRecord T>
    static std::optional<T> LoadFromDisk(std::string_view saveName);

    // Deletes the file if it exists.
    static void DeleteData(std::string_view saveName);

    // A text that changes whenever the file is written again (its modification time and size); none
    // when there is no file. Lets a reader that must use a record once (a battle's payout) mark which
    // file it has used, so a record written later is never taken for it.
    static std::optional<std::string> Version(std::string_view saveName);

private:
    static std::filesystem::path BuildPath(std::string_view saveName);
    static bool WriteText(std::string_view saveName, const std::string& text);
    // The file's text; none when absent, or unreadable (then set aside).
    static std::optional<std::string> ReadText(const std::filesystem::path& path);
    static void SetAside(const std::filesystem::path& path, std::string_view problem);
};

template <SaveRecord T>
bool SaveUtility::SaveToDisk(const T& data, std::string_view saveName) {
    return WriteText(saveName, JsonRecord::ToText(data));
}

template <SaveRecord T>
std::optional<T> SaveUtility::LoadFromDisk(std::string_view saveName) {
    std::filesystem::path path = BuildPath(saveName);
    std::optional<std::string> text = ReadText(path);
    if (!text) return std::nullopt;
    std::string error;
    std::optional<T> record = JsonRecord::FromText<T>(*text, &error);
    if (!record) SetAside(path, error);
    return record;
}

}  // namespace zemba
