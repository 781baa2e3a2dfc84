// The append-only JSON-lines file: whole compact lines added to what is there, never a rewrite, torn
// lines of an earlier run closed off, and a failure told once.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>

#include "engine/services/JsonLinesFile.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::LogCapture;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

OrderedJson Line(int n) { return OrderedJson{{"n", n}, {"name", "event " + std::to_string(n)}}; }

ino_t Inode(const std::filesystem::path& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class JsonLinesFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    LogCapture log;
};

TEST_F(JsonLinesFileTest, LinesAreAddedToWhatIsThereWithoutRewritingIt) {
    const std::filesystem::path path = folder / "events.jsonl";
    WriteBytes(path, "{\"n\":0}\n");
    const ino_t before = Inode(path);
    JsonLinesFile file(path, "test events");
    ASSERT_TRUE(file.Append(Line(1)));
    // Someone else appends in between: a writer that rewrote the file from memory would drop this.
    { std::ofstream(path, std::ios::app) << "{\"other\":true}\n"; }
    ASSERT_TRUE(file.Append(Line(2)));
    EXPECT_EQ(ReadBytes(path),
              "{\"n\":0}\n{\"n\":1,\"name\":\"event 1\"}\n{\"other\":true}\n{\"n\":2,\"name\":\"event 2\"}\n");
    EXPECT_EQ(Inode(path), before) << "the file was replaced, not appended to";
    EXPECT_EQ(log.Count(LogType::Error), 0u);
}

TEST_F(JsonLinesFileTest, NothingIsCreatedBeforeTheFirstLine) {
    JsonLinesFile file(folder / "events.jsonl", "test events");
    EXPECT_FALSE(std::filesystem::exists(folder / "events.jsonl"));
    ASSERT_TRUE(file.Append(Line(1)));
    EXPECT_EQ(ReadBytes(folder / "events.jsonl"), "{\"n\":1,\"name\":\"event 1\"}\n");
}

TEST_F(JsonLinesFileTest, ALineTornByAnEarlierRunIsClosedOff) {
    const std::filesystem::path path = folder / "events.jsonl";
    WriteBytes(path, "{\"n\":0}\n{\"n\":1,\"na");
    JsonLinesFile file(path, "test events");
    ASSERT_TRUE(file.Append(Line(2)));
    EXPECT_EQ(ReadBytes(path), "{\"n\":0}\n{\"n\":1,\"na\n{\"n\":2,\"name\":\"event 2\"}\n");
}

TEST_F(JsonLinesFileTest, AFailureIsToldOnceAndThenQuiet) {
    std::filesystem::create_directory(folder / "a folder");
    struct Case {
        const char* label;
        std::filesystem::path path;
        const char* reason;
    };
    const Case cases[] = {
        {"disk full", "/dev/full", "No space left on device"},
        {"a folder in the way", folder / "a folder", "Is a directory"},
        {"missing folder", folder / "missing" / "events.jsonl", "No such file or directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;
        Debug::Clear();
        JsonLinesFile file(c.path, "test events");
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(file.Append(Line(i)));
        EXPECT_TRUE(file.Failed());
        std::vector<std::string> errors = log.Lines(LogType::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_NE(errors[0].find(c.path.string()), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find(c.reason), std::string::npos) << errors[0];
        EXPECT_NE(errors[0].find("test events are not recorded"), std::string::npos) << errors[0];
    }
}

// The disk fills up in the middle of a line (a file-size limit stands in for a full disk and works for
// root too): the part already written is taken back, so the file still holds whole lines only.
TEST_F(JsonLinesFileTest, AHalfWrittenLineIsTakenBack) {
    const std::filesystem::path path = folder / "events.jsonl";
    const std::string old = "{\"n\":0}\n";
    WriteBytes(path, old);
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = old.size() + 10;
            setrlimit(RLIMIT_FSIZE, &limit);
            Debug::SetEchoToStderr(false);
            JsonLinesFile file(path, "test events");
            bool refused = !file.Append(OrderedJson{{"name", std::string(200, 'x')}});
            _exit(refused && ReadBytes(path) == old ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace zemba
