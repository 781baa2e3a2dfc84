#include "engine/services/JsonLinesFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "engine/core/Log.h"

namespace zemba {
namespace {

// -1 with errno on failure; a short write counts as a failure (ENOSPC when the OS gave no reason).
int WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) {
            errno = ENOSPC;
            return -1;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return 0;
}

}  // namespace

JsonLinesFile::JsonLinesFile(std::filesystem::path file, std::string content)
    : path(std::move(file)), what(std::move(content)) {}

JsonLinesFile::~JsonLinesFile() {
    if (fd >= 0) ::close(fd);
}

bool JsonLinesFile::Open() {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        Fail("open", errno);
        return false;
    }
    // Read access only for the last byte: a previous run may have died half-way through a line, which
    // is closed here so that our first line stands alone.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0) {
        char last = '\n';
        if (::pread(fd, &last, 1, st.st_size - 1) == 1 && last != '\n' && WriteAll(fd, "\n") != 0) {
            Fail("write", errno);
            return false;
        }
    }
    return true;
}

bool JsonLinesFile::Append(const OrderedJson& object) {
    if (failed) return false;
    if (fd < 0 && !Open()) return false;
    std::string text = JsonRecord::Dump(object);
    text += '\n';
    struct stat st {};
    const bool sized = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (WriteAll(fd, text) == 0) return true;
    const int err = errno;
    // Take back a partial line, so the file holds whole lines only. If even that fails, the torn tail
    // is closed off by the next run's Open.
    if (sized && ::ftruncate(fd, st.st_size) != 0) {
    }
    Fail("write", err);
    return false;
}

void JsonLinesFile::Fail(std::string_view step, int err) {
    failed = true;
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    Debug::LogError("Cannot " + std::string(step) + " \"" + path.string() + "\" (" + std::strerror(err) + "): " +
                    what + " are not recorded for the rest of this run.");
}

}  // namespace zemba
