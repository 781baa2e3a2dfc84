// Whole-file text access for save data. Every call reports failure to its caller (false / none plus
// an OS reason in `error`) and never throws. Writes are atomic: a reader, or the next run after a crash
// or power cut, sees either the complete old file or the complete new one, never a mix.
// Not for large or streamed files; main thread only.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zemba {

class File {
public:
    static bool Exists(const std::filesystem::path& path);

    static constexpr std::size_t NO_SIZE_LIMIT = static_cast<std::size_t>(-1);

    // The whole content; none when the file is absent, not a regular file, larger than `maxBytes` or
    // cannot be read. Anything but a regular file (a named pipe, a device) is refused without being
    // opened, so a pipe with no writer cannot stall the caller, and an oversized file is refused before
    // a byte of it is read.
    static std::optional<std::string> ReadAllText(const std::filesystem::path& path, std::string* error = nullptr,
                                                  std::size_t maxBytes = NO_SIZE_LIMIT);

    // Stages `text` in TemporaryPathFor(path) (same folder), syncs it, renames it over `path`, then syncs
    // the folder. On failure the old file is untouched and the temporary is removed. A temporary left by
    // a killed writer is simply replaced by the next write; nothing ever reads it.
    static bool WriteAllTextAtomic(const std::filesystem::path& path, std::string_view text,
                                   std::string* error = nullptr);

    // Replaces `path` with `bytes` in place, no temporary: for outputs written once at a path the user
    // chose (a run report, a screenshot), which may be a device or a pipe. False when any byte fails to
    // reach it (a full disk, a missing folder); what it held before may then be lost.
    static bool WriteAllBytes(const std::filesystem::path& path, std::string_view bytes, std::string* error = nullptr);

    // True when the file is gone afterwards (an absent file counts as deleted).
    static bool Delete(const std::filesystem::path& path, std::string* error = nullptr);

    // Renames `path` to path + suffix, or, when that name is taken, path + suffix + ".1", ".2", ...:
    // an earlier file set aside is never replaced. Returns the new path.
    static std::optional<std::filesystem::path> MoveAside(const std::filesystem::path& path, std::string_view suffix,
                                                          std::string* error = nullptr);

    static std::filesystem::path TemporaryPathFor(const std::filesystem::path& path);
    // Removes the staging files that killed writers left in `folder` (not below it) for files whose
    // names end in `extension`: regular files named "<name><extension>" plus TemporaryPathFor's suffix.
    // Returns how many went.
    static int RemoveTemporaries(const std::filesystem::path& folder, std::string_view extension);
};

}  // namespace zemba
