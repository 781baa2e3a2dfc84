#include "engine/storage/File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace zemba {
namespace {

constexpr int MAX_ASIDE_NUMBER = 999;
constexpr std::string_view TEMPORARY_SUFFIX = ".tmp";

void SetError(std::string* error, std::string_view step, int err) {
    if (error) *error = std::string(step) + ": " + std::strerror(err);
}

// Closes on scope exit; close errors on a written file are checked explicitly before that.
class Fd {
public:
    explicit Fd(int fd) : descriptor(fd) {}
    ~Fd() {
        if (descriptor >= 0) ::close(descriptor);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int Get() const { return descriptor; }
    int Release() {
        int fd = descriptor;
        descriptor = -1;
        return fd;
    }

private:
    int descriptor;
};

bool WriteAll(int fd, std::string_view text) {
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

// Makes the rename itself durable. Some file systems cannot sync a directory (EINVAL); the rename has
// still happened, so that is not a failure of the write.
void SyncFolder(const std::filesystem::path& folder) {
    int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Rename that fails with EEXIST instead of replacing `to`.
int RenameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // No RENAME_NOREPLACE on this file system: a hard link is the other atomic no-replace step.
    if (::link(from.c_str(), to.c_str()) == 0) {
        ::unlink(from.c_str());
        return 0;
    }
    if (errno == EEXIST) return EEXIST;
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) return EEXIST;
    return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// Why a file is not to be read at all; empty when it may be.
std::string Refusal(const struct stat& st, std::size_t maxBytes) {
    if (!S_ISREG(st.st_mode)) return "not a regular file";
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes)
        return std::to_string(st.st_size) + " bytes, over the limit of " + std::to_string(maxBytes);
    return {};
}

}  // namespace

bool File::Exists(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::optional<std::string> File::ReadAllText(const std::filesystem::path& path, std::string* error,
                                             std::size_t maxBytes) {
    auto refuse = [&](const struct stat& st) {
        std::string why = Refusal(st, maxBytes);
        if (!why.empty() && error) *error = why;
        return !why.empty();
    };
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        SetError(error, "open", errno);
        return std::nullopt;
    }
    if (refuse(st)) return std::nullopt;
    // Non-blocking, in case a pipe took the file's place since the check; reads of a regular file
    // ignore the flag.
    Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (fd.Get() < 0) {
        SetError(error, "open", errno);
        return std::nullopt;
    }
    if (::fstat(fd.Get(), &st) != 0) {
        SetError(error, "stat", errno);
        return std::nullopt;
    }
    if (refuse(st)) return std::nullopt;
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[16384];
    for (;;) {
        ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            SetError(error, "read", errno);
            return std::nullopt;
        }
        if (n == 0) break;
        // A file that grows while it is read is held to the same limit.
        if (static_cast<std::size_t>(n) > maxBytes - text.size()) {
            if (error) *error = "grew past the limit of " + std::to_string(maxBytes) + " bytes while being read";
            return std::nullopt;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    return text;
}

bool File::WriteAllTextAtomic(const std::filesystem::path& path, std::string_view text, std::string* error) {
    const std::filesystem::path temporary = TemporaryPathFor(path);
    // A temporary left by a killed writer is stale by definition (one writer per file: the game's main
    // thread), so it is removed rather than reused; O_EXCL then guarantees we own what we write.
    ::unlink(temporary.c_str());
    Fd fd(::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        SetError(error, "create " + temporary.filename().string(), errno);
        return false;
    }
    auto fail = [&](std::string_view step, int err) {
        SetError(error, step, err);
        ::unlink(temporary.c_str());
        return false;
    };
    if (!WriteAll(fd.Get(), text)) return fail("write", errno);
    if (::fsync(fd.Get()) != 0) return fail("sync", errno);
    if (::close(fd.Release()) != 0) return fail("close", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail("rename", errno);
    SyncFolder(path.parent_path());
    return true;
}

bool File::WriteAllBytes(const std::filesystem::path& path, std::string_view bytes, std::string* error) {
    Fd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (fd.Get() < 0) {
        SetError(error, "open", errno);
        return false;
    }
    if (!WriteAll(fd.Get(), bytes)) {
        SetError(error, "write", errno);
        return false;
    }
    if (::close(fd.Release()) != 0) {
        SetError(error, "close", errno);
        return false;
    }
    return true;
}

bool File::Delete(const std::filesystem::path& path, std::string* error) {
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    SetError(error, "delete", errno);
    return false;
}

std::optional<std::filesystem::path> File::MoveAside(const std::filesystem::path& path, std::string_view suffix,
                                                     std::string* error) {
    const std::string base = path.string() + std::string(suffix);
    for (int number = 0; number <= MAX_ASIDE_NUMBER; ++number) {
        std::filesystem::path target = number == 0 ? base : base + "." + std::to_string(number);
        int err = RenameNoReplace(path, target);
        if (err == 0) {
            SyncFolder(path.parent_path());
            return target;
        }
        if (err != EEXIST && err != ENOTEMPTY) {
            SetError(error, "rename to " + target.filename().string(), err);
            return std::nullopt;
        }
    }
    if (error) *error = "every name up to " + base + "." + std::to_string(MAX_ASIDE_NUMBER) + " is taken";
    return std::nullopt;
}

std::filesystem::path File::TemporaryPathFor(const std::filesystem::path& path) {
    std::filesystem::path temporary = path;
    temporary += TEMPORARY_SUFFIX;
    return temporary;
}

int File::RemoveTemporaries(const std::filesystem::path& folder, std::string_view extension) {
    const std::string ending = std::string(extension) + std::string(TEMPORARY_SUFFIX);
    int removed = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() <= ending.size() || !name.ends_with(ending)) continue;
        std::error_code typeEc;
        if (it->symlink_status(typeEc).type() == std::filesystem::file_type::regular && ::unlink(it->path().c_str()) == 0)
            ++removed;
    }
    return removed;
}

}  // namespace zemba
