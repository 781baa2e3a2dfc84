// Whole-file text: exact bytes, atomic replacement, failures that leave the old file alone, and
// files set aside without ever replacing an earlier copy.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>

#include "engine/storage/File.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using test::FolderEntries;
using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Runs the File functions on real files in a temporary folder and checks the bytes, the folder's
// entries and the error text afterwards. An atomic write goes through a staging file, whose path
// TemporaryPathFor gives, so several tests look for that file as well as the target. ReadBytes and
// WriteBytes set up and inspect files without going through the code under test. Two tests work in
// a child process, because they could hang or because they change a limit of the whole process.
class FileTest : public ::testing::Test {
protected:
    TempFolder folder;
};

TEST_F(FileTest, WriteThenReadGivesBackTheExactBytes) {
    // The third text needs its explicit length: a plain literal would end at the embedded nul. The
    // 13 bytes are the 12 written characters and the literal's closing nul.
    const std::string cases[] = {
        "",
        "{\"chassis\":0}",
        std::string("nul\0inside\xff\xfe", 13),
        std::string(1 << 20, 'z'),  // larger than any single read or write chunk
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.size());
        std::string error;
        ASSERT_TRUE(File::WriteAllTextAtomic(folder / "a.zemba", text, &error)) << error;
        std::optional<std::string> back = File::ReadAllText(folder / "a.zemba");
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, text);
    }
    // Only the file itself remains: no staging file is left behind by successful writes.
    EXPECT_EQ(FolderEntries(folder.path), std::vector<std::string>{"a.zemba"});
}

TEST_F(FileTest, ShorterTextLeavesNoTrailingBytesOfTheOldFile) {
    ASSERT_TRUE(File::WriteAllTextAtomic(folder / "a", std::string(5000, 'x')));
    ASSERT_TRUE(File::WriteAllTextAtomic(folder / "a", "{}"));
    EXPECT_EQ(ReadBytes(folder / "a"), "{}");
}

TEST_F(FileTest, ReadReportsNoneForWhatIsNotARegularFile) {
    std::filesystem::create_directory(folder / "dir");
    for (const char* name : {"missing", "dir"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_FALSE(File::ReadAllText(folder / name, &error));
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(File::Exists(folder / "missing"));
    // Exists is true for a directory even though ReadAllText refuses it, so existing does not
    // imply readable.
    EXPECT_TRUE(File::Exists(folder / "dir"));
}

// A pipe with no writer would block an ordinary open for ever; the child gives up after 5 s, so a
// regression fails the test instead of hanging the run.
TEST_F(FileTest, ReadRefusesANamedPipeWithoutWaitingForAWriter) {
    const std::filesystem::path pipe = folder / "a.zemba";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    // The child ends through _exit, which skips destructors, so it does not remove the folder the
    // parent still uses. Both a hang and a wrong error text give an exit status other than 0.
    EXPECT_EXIT(
        {
            alarm(5);
            std::string error;
            bool refused = !File::ReadAllText(pipe, &error);
            _exit(refused && error == "not a regular file" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FileTest, ReadRefusesAFileOverTheLimitAndSaysSo) {
    const std::size_t limit = 40000;
    struct Case {
        std::size_t size;
        bool read;
    };
    // The limit itself is allowed: 40000 bytes are read, 40001 are refused. The error gives the
    // file's real size, as in "40001 bytes, over the limit of 40000".
    for (const Case c : {Case{0, true}, Case{limit, true}, Case{limit + 1, false}, Case{3 * limit, false}}) {
        SCOPED_TRACE(c.size);
        WriteBytes(folder / "a", std::string(c.size, 'x'));
        std::string error;
        std::optional<std::string> text = File::ReadAllText(folder / "a", &error, limit);
        ASSERT_EQ(text.has_value(), c.read);
        if (c.read) {
            EXPECT_EQ(text->size(), c.size);
        } else {
            EXPECT_EQ(error, std::to_string(c.size) + " bytes, over the limit of 40000");
        }
    }
}

TEST_F(FileTest, RemoveTemporariesTakesOnlyStagingFilesOfTheExtension) {
    for (const char* name : {"a.zemba.tmp", "b.zemba.tmp", "b.zemba", "c.zemba.corrupt", "notes.tmp", ".zemba.tmp",
                             "a.zemba.tmp.corrupt"})
        WriteBytes(folder / name, "x");
    std::filesystem::create_directory(folder / "d.zemba.tmp");
    std::filesystem::create_directory(folder / "inner");
    WriteBytes(folder / "inner" / "e.zemba.tmp", "x");

    // The two are a.zemba.tmp and b.zemba.tmp. The file .zemba.tmp stays because nothing comes
    // before the extension, d.zemba.tmp because it is a directory, and the one in inner because
    // subfolders are not searched.
    EXPECT_EQ(File::RemoveTemporaries(folder.path, ".zemba"), 2);
    EXPECT_EQ(FolderEntries(folder.path), (std::vector<std::string>{".zemba.tmp", "a.zemba.tmp.corrupt", "b.zemba",
                                                                    "c.zemba.corrupt", "d.zemba.tmp", "inner",
                                                                    "notes.tmp"}));
    EXPECT_TRUE(File::Exists(folder / "inner" / "e.zemba.tmp"));
    // A missing folder counts as nothing to remove, not as an error.
    EXPECT_EQ(File::RemoveTemporaries(folder / "missing", ".zemba"), 0);
}

TEST_F(FileTest, WriteIntoMissingFolderFailsAndSaysWhy) {
    std::string error;
    // Missing parent folders are not created; the write fails instead.
    EXPECT_FALSE(File::WriteAllTextAtomic(folder / "no" / "such" / "a", "x", &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

// A report or a screenshot goes where the user pointed it; every way the bytes can fail to arrive is
// a failure with its reason, never a quiet success.
TEST_F(FileTest, WriteAllBytesReportsEveryByteThatDoesNotArrive) {
    struct Case {
        std::filesystem::path path;
        const char* says;
    };
    // On Linux /dev/full opens normally and refuses each write as if the disk were full. The first
    // word of the reason tells which step failed.
    for (const Case& c : {Case{"/dev/full", "write: No space left on device"},
                          Case{folder / "no" / "such" / "a.png", "open: No such file or directory"}}) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(File::WriteAllBytes(c.path, "\x89PNG", &error));
        EXPECT_EQ(error, c.says);
    }
    ASSERT_TRUE(File::WriteAllBytes(folder / "a", std::string(5000, 'x')));
    // Four bytes over 5000: the old tail must go, and the leading nul must not end the text early.
    ASSERT_TRUE(File::WriteAllBytes(folder / "a", std::string("\0png", 4)));
    EXPECT_EQ(ReadBytes(folder / "a"), std::string("\0png", 4));
}

// The disk fills up half-way through the new content (a file-size limit stands in for a full disk,
// and works for root too): the write is reported, the old file keeps every byte, no temporary stays.
TEST_F(FileTest, FailedWriteLeavesTheOldFileUntouched) {
    const std::filesystem::path path = folder / "a.zemba";
    const std::string old = "{\"data\":{\"isSuccessful\":true,\"currencyGain\":120}}";
    WriteBytes(path, old);
    // The limit holds for the whole process, so it is set in a child and ends with it. Ignoring
    // SIGXFSZ matters: by default the signal would kill the child, while ignored it lets write
    // fail with an error the code can report. The new text has 100000 bytes and the limit is 4096,
    // so the write fails part of the way through.
    EXPECT_EXIT(
        {
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit limit{};
            getrlimit(RLIMIT_FSIZE, &limit);
            limit.rlim_cur = 4096;
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string error;
            bool written = File::WriteAllTextAtomic(path, std::string(100000, 'n'), &error);
            bool reported = !written && error.find("write") != std::string::npos;
            bool intact = ReadBytes(path) == old;
            bool clean = !File::Exists(File::TemporaryPathFor(path));
            _exit(reported && intact && clean ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(FileTest, StaleTemporaryFromAKilledWriterIsReplaced) {
    const std::filesystem::path path = folder / "a.zemba";
    // The staging path depends only on the target, so a leftover sits exactly where the next write
    // stages its text. It must be replaced, neither added to nor taken as a reason to fail.
    WriteBytes(File::TemporaryPathFor(path), "{\"half-writ");
    ASSERT_TRUE(File::WriteAllTextAtomic(path, "{}"));
    EXPECT_EQ(ReadBytes(path), "{}");
    EXPECT_FALSE(File::Exists(File::TemporaryPathFor(path)));
}

TEST_F(FileTest, MoveAsideNeverReplacesAnEarlierCopy) {
    const std::filesystem::path path = folder / "a.zemba";
    // The plain suffix is used first, then numbers from 1 upwards as the earlier names are taken.
    const char* expected[] = {"a.zemba.corrupt", "a.zemba.corrupt.1", "a.zemba.corrupt.2"};
    for (int i = 0; i < 3; ++i) {
        // Each round has its own text, so the loop at the end would notice a copy that was
        // overwritten or swapped.
        WriteBytes(path, "copy " + std::to_string(i));
        std::string error;
        std::optional<std::filesystem::path> aside = File::MoveAside(path, ".corrupt", &error);
        ASSERT_TRUE(aside) << error;
        EXPECT_EQ(aside->filename(), expected[i]);
        // The file is moved, not copied, which leaves the path free for the next round's write.
        EXPECT_FALSE(File::Exists(path));
    }
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ReadBytes(folder / expected[i]), "copy " + std::to_string(i));
}

TEST_F(FileTest, MoveAsideOfAMissingFileFails) {
    std::string error;
    EXPECT_FALSE(File::MoveAside(folder / "missing", ".corrupt", &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(FileTest, DeleteCountsAnAbsentFileAsDeleted) {
    WriteBytes(folder / "a", "x");
    EXPECT_TRUE(File::Delete(folder / "a"));
    EXPECT_FALSE(File::Exists(folder / "a"));
    // Callers want the file gone, so finding it already gone is success. A directory is refused
    // with a reason, even an empty one.
    EXPECT_TRUE(File::Delete(folder / "a"));
    std::filesystem::create_directory(folder / "dir");
    std::string error;
    EXPECT_FALSE(File::Delete(folder / "dir", &error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace zemba
