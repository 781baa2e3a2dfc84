// An append-only log of JSON objects, one compact object per line, for records that pile up over many
// runs (analytics events). Each line is appended with one write to a file kept open, so the file is
// never rewritten. A line torn by a crash or a full disk is cut off or closed, so the next line always
// starts on its own line. The first failure to open or write logs one error naming the file and the
// reason; the file is then left alone for the rest of the run, quietly. Main thread only.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/storage/JsonRecord.h"

namespace zemba {

class JsonLinesFile {
public:
    // `what` names the content in the failure line ("analytics events"). Nothing is opened before the
    // first Append.
    JsonLinesFile(std::filesystem::path path, std::string what);
    ~JsonLinesFile();
    JsonLinesFile(const JsonLinesFile&) = delete;
    JsonLinesFile& operator=(const JsonLinesFile&) = delete;

    // False when the line was not stored (now, or since an earlier failure).
    bool Append(const OrderedJson& object);

    bool Failed() const { return failed; }
    const std::filesystem::path& Path() const { return path; }

private:
    bool Open();
    void Fail(std::string_view step, int err);

    std::filesystem::path path;
    std::string what;
    int fd = -1;
    bool failed = false;
};

}  // namespace zemba
