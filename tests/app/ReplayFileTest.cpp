// The replay file: what a recording writes reads back bit for bit, and a file from another build or
// format, cut off or damaged is refused with one line naming the file and what is wrong.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/BuildVersion.h"
#include "app/Replay.h"
#include "engine/storage/File.h"
#include "tests/engine/storage/TempFolder.h"

namespace zemba {
namespace {

using Kind = InputSystem::FingerEventKind;
using Event = InputSystem::FingerEvent;

// Writes small recordings with ReplayWriter into a temporary folder and loads them with
// Replay::Load. The round-trip test compares the loaded header, steps, events and hash with the
// values Record put in. The refusal cases take the text of such a recording, change it, save it
// under another name and look for an expected phrase in the error. All of them lean on the
// fixture's header and busy events, so a change there can shift the frame counts and line numbers
// the cases expect.
class ReplayFileTest : public testing::Test {
protected:
    // A recording of three frames: a quiet one, one with every kind of event at awkward positions,
    // one more; real-time steps.
    std::string Record(const std::string& name) {
        const std::string path = (folder / name).string();
        ReplayWriter writer;
        std::string error;
        EXPECT_TRUE(writer.Open(path, header, error)) << error;
        writer.WriteFrame(1.0 / 60.0, {});
        writer.WriteFrame(0.0123456789012345, busy);
        // Takes just the Down event, so the last frame holds one event and the middle one four;
        // events credited to the wrong frame would show in the counts.
        writer.WriteFrame(0.1, std::span<const Event>(busy).first(1));
        // The hash begins with a zero digit, so the read-back also shows that the text is padded
        // to 16 digits.
        EXPECT_TRUE(writer.Close(0x0123456789abcdefull, error)) << error;
        return path;
    }
    std::string Text(const std::string& path) { return File::ReadAllText(path).value_or(""); }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // Binary mode keeps bytes such as the \r\n in the NotAReplay case as they are. The
        // temporary stream closes at the end of this statement, so the file is complete before its
        // path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    test::TempFolder folder;
    // The seed is the largest 64-bit value. A double holds whole numbers exactly up to 2^53, so a
    // seed that passed through one would come back changed.
    ReplayHeader header{BuildVersion(), 18446744073709551615ull, 0.0, 52, 1280, 720};
    // Positions that careless number formatting would alter: the float just above 1, a tiny value
    // that may need an exponent, a negative zero, and the float just below 720. The ids include a
    // negative one.
    std::vector<Event> busy{{Kind::Down, 0, {640.0f, 158.4f}},
                            {Kind::Move, 3, {std::nextafter(1.0f, 2.0f), 1.0e-7f}},
                            {Kind::Up, -2, {-0.0f, 719.99994f}},
                            {Kind::Cancel, 9, {0.0f, 0.0f}}};
};

TEST_F(ReplayFileTest, ReadsBackWhatWasRecordedBitForBit) {
    Replay replay;
    std::string error;
    ASSERT_TRUE(Replay::Load(Record("r.zrp"), replay, error)) << error;
    EXPECT_EQ(replay.header.build, BuildVersion());
    EXPECT_EQ(replay.header.seed, header.seed);
    EXPECT_EQ(replay.header.scene, 52);
    EXPECT_EQ(replay.header.screenWidth, 1280);
    EXPECT_EQ(replay.header.screenHeight, 720);
    ASSERT_EQ(replay.frames.size(), 3u);
    EXPECT_EQ(replay.frames[0].dt, 1.0 / 60.0);
    EXPECT_EQ(replay.frames[1].dt, 0.0123456789012345);
    EXPECT_TRUE(replay.EventsOf(0).empty());
    const std::span<const Event> events = replay.EventsOf(1);
    ASSERT_EQ(events.size(), busy.size());
    for (std::size_t i = 0; i < busy.size(); ++i) {
        EXPECT_EQ(events[i].kind, busy[i].kind) << i;
        EXPECT_EQ(events[i].fingerId, busy[i].fingerId) << i;
        // Compares the bits because -0.0f == 0.0f is true, so a plain comparison would miss a lost
        // sign.
        EXPECT_EQ(std::bit_cast<std::uint32_t>(events[i].position.x), std::bit_cast<std::uint32_t>(busy[i].position.x)) << i;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(events[i].position.y), std::bit_cast<std::uint32_t>(busy[i].position.y)) << i;
    }
    EXPECT_EQ(replay.EventsOf(2).size(), 1u);
    EXPECT_EQ(replay.stateHash, "0123456789abcdef");
}

TEST_F(ReplayFileTest, ARecordingThatNeverClosedReadsAsCutOff) {
    const std::string path = (folder / "killed.zrp").string();
    {
        // The inner scope destroys the writer without a call to Close, so what it wrote is on disk
        // but has no end line when Load opens the file.
        ReplayWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Open(path, header, error)) << error;
        writer.WriteFrame(0.02, busy);
    }
    Replay replay;
    std::string error;
    EXPECT_FALSE(Replay::Load(path, replay, error));
    EXPECT_NE(error.find("cut off after 1 frame (no end line)"), std::string::npos) << error;
}

struct Refusal {
    const char* name;
    // Turns a good recording's text into the file to load.
    std::function<std::string(const std::string& good)> make;
    // Part of the expected message, not the whole. It is a std::string because one case builds it
    // from BuildVersion() at run time.
    std::string says;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a dump
// of its bytes.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Returns the text unchanged when the pattern is absent. A case whose pattern no longer matches
// the format then loads a good recording, and its EXPECT_FALSE on Load reports it.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

class ReplayRefusal : public ReplayFileTest, public testing::WithParamInterface<Refusal> {};

TEST_P(ReplayRefusal, SaysWhyInOneLineNamingTheFile) {
    const std::string good = Text(Record("good.zrp"));
    // Text gives an empty string for a file it cannot read, and several edits would then produce
    // an empty file that is refused for the wrong reason.
    ASSERT_FALSE(good.empty());
    const std::string path = Write("bad.zrp", GetParam().make(good));
    Replay replay;
    std::string error;
    EXPECT_FALSE(Replay::Load(path, replay, error));
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    EXPECT_NE(error.find("cannot replay '" + path + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(GetParam().says), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayRefusal,
    testing::Values(
        Refusal{"AnotherBuild",
                [](const std::string& g) { return ReplaceFirst(g, BuildVersion(), "0.9-other"); },
                "recorded by build '0.9-other'; this is build '" + std::string(BuildVersion()) + "'"},
        Refusal{"AnotherFormat", [](const std::string& g) { return ReplaceFirst(g, "\"zembaReplay\":1", "\"zembaReplay\":2"); },
                "replay format 2; this build reads format 1"},
        Refusal{"CutMidLine", [](const std::string& g) { return g.substr(0, g.size() - 30); }, "cut off after 3 frames"},
        Refusal{"CutBeforeTheEndLine", [](const std::string& g) { return g.substr(0, g.rfind("{\"end\"")); },
                "cut off after 3 frames (no end line)"},
        Refusal{"CutInsideAFrame", [](const std::string& g) { return g.substr(0, g.find("\"move\"")); }, "cut off after 1 frame"},
        Refusal{"Empty", [](const std::string&) { return std::string(); }, "it is empty"},
        Refusal{"NotAReplay", [](const std::string&) { return std::string("\x89PNG\r\n\x1a\n"); }, "not a replay file"},
        Refusal{"AFrameLost", [](const std::string& g) { return ReplaceFirst(g, "{\"frame\":1,", "{\"frame\":2,"); },
                "damaged at line 3: the field 'frame' should be 1"},
        Refusal{"AnUnknownFingerEvent", [](const std::string& g) { return ReplaceFirst(g, "\"move\"", "\"hover\""); },
                "damaged at line 3: a finger event"},
        Refusal{"ANegativeStep", [](const std::string& g) { return ReplaceFirst(g, "\"dt\":0.1", "\"dt\":-0.1"); },
                "damaged at line 4: the field 'dt'"},
        Refusal{"AHeaderWithoutASeed", [](const std::string& g) { return ReplaceFirst(g, "\"seed\"", "\"sed\""); },
                "damaged at line 1: the field 'seed'"},
        Refusal{"AnEndLineThatMiscounts", [](const std::string& g) { return ReplaceFirst(g, "\"frames\":3", "\"frames\":4"); },
                "does not match the 3 frames before it"},
        Refusal{"TextAfterTheEnd", [](const std::string& g) { return g + "{\"frame\":3,\"dt\":0.1}\n"; },
                "more after the end line"}),
    [](const testing::TestParamInfo<Refusal>& param) { return std::string(param.param.name); });

// Needs no fixture, as nothing is written; a failure to open must carry the same prefix with the
// path as damaged contents do.
TEST(ReplayFile, AMissingFileIsRefusedWithTheReason) {
    Replay replay;
    std::string error;
    EXPECT_FALSE(Replay::Load("/no/such/replay.zrp", replay, error));
    EXPECT_NE(error.find("cannot replay '/no/such/replay.zrp'"), std::string::npos) << error;
}

}  // namespace
}  // namespace zemba
