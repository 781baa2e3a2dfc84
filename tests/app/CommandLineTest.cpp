// The command line: good flags land in the options, bad ones come back as one error naming them.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace zemba {
namespace {

// Calls ParseCommandLine in process with plain argument lists, leaving out the program name, and
// inspects the ParseResult it returns. Accepted input is checked field by field against the
// options. Refused input is a table: each BadCase row goes through the CommandLineBad fixture into
// one shared test body, which searches the error for the row's text. Rows share no state, so
// covering another refusal takes only another row.
TEST(CommandLine, ReadsEveryFlag) {
    // --record and --replay can stand together here because they name different files; the table
    // below has the same pair refused when both name a.zrp.
    ParseResult r = ParseCommandLine({"--headless", "--frames", "300", "--fixed-dt", "0.02", "--seed", "7",
                                      "--data-dir", "/tmp/d", "--scene", "1", "--report", "r.json", "--workers", "3",
                                      "--hash-every", "50", "--record", "in.zrp", "--replay", "out.zrp", "--car",
                                      "E_ChassisJ,BumperD,TireB"});
    // Stops the test on a refused line, so the real error is shown instead of a string of field
    // mismatches.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.frames, 300);
    EXPECT_DOUBLE_EQ(r.options.fixedDt, 0.02);
    EXPECT_EQ(r.options.seed, 7u);
    EXPECT_EQ(r.options.dataDir, "/tmp/d");
    EXPECT_EQ(r.options.scene, "1");
    EXPECT_EQ(r.options.reportPath, "r.json");
    EXPECT_EQ(r.options.workers, 3);
    EXPECT_EQ(r.options.hashEvery, 50);
    EXPECT_EQ(r.options.recordPath, "in.zrp");
    EXPECT_EQ(r.options.replayPath, "out.zrp");
    // The value is split at its commas in the order chassis, bumper, tire, and each name is
    // spelled as its enumerator, E_ prefix included.
    EXPECT_EQ(r.options.car, (SandboxCarParts{ChassisType::E_ChassisJ, BumperType::BumperD, TireType::TireB}));
    EXPECT_FALSE(ParseCommandLine({"--headless"}).options.car) << "the layout's parts unless asked";
    EXPECT_FALSE(r.options.autopilot) << "the player plays unless asked";
    // Needs a parse of its own: the first list holds --replay, which is refused beside
    // --autopilot, while --record is accepted with it.
    const ParseResult pilot = ParseCommandLine({"--autopilot", "--record", "a.zrp"});
    ASSERT_EQ(pilot.error, "");
    EXPECT_TRUE(pilot.options.autopilot);
}

struct BadCase {
    std::vector<std::string> args;
    // A fragment of the expected error, matched case-sensitively. It must not be empty, since an
    // empty string is found in any text, even in the empty error of a successful parse.
    std::string mentions;
};

class CommandLineBad : public ::testing::TestWithParam<BadCase> {};

TEST_P(CommandLineBad, NamesTheOffendingFlag) {
    ParseResult r = ParseCommandLine(GetParam().args);
    // Also catches a bad line that was accepted: its error is empty, so the search finds nothing
    // and the row fails.
    EXPECT_NE(r.error.find(GetParam().mentions), std::string::npos) << r.error;
}

// Numeric rows sit at the edges: 0 and 257 fall just outside the 1 to 256 workers allowed, and nan
// is listed because it compares false with every bound. "--report --headless" shows that a
// following flag is not swallowed as a value. The --car rows cover too few and too many parts,
// wrong letter case, and numbers in place of names.
INSTANTIATE_TEST_SUITE_P(Cases, CommandLineBad,
                         ::testing::Values(BadCase{{"--frams", "3"}, "--frams"},
                                           BadCase{{"--frames"}, "--frames"},
                                           BadCase{{"--frames", "-1"}, "--frames"},
                                           BadCase{{"--frames", "12x"}, "12x"},
                                           BadCase{{"--fixed-dt", "0"}, "--fixed-dt"},
                                           BadCase{{"--fixed-dt", "nan"}, "--fixed-dt"},
                                           BadCase{{"--seed", "-4"}, "--seed"},
                                           BadCase{{"--report", "--headless"}, "--report"},
                                           BadCase{{"--scene", ""}, "unknown scene ''"},
                                           BadCase{{"--report", ""}, "--report"},
                                           BadCase{{"--screenshot", ""}, "--screenshot"},
                                           BadCase{{"--data-dir", ""}, "--data-dir"},
                                           BadCase{{"--workers", "0"}, "--workers needs a whole number of worker threads from 1 to 256, not '0'"},
                                           BadCase{{"--workers", "257"}, "'257'"},
                                           BadCase{{"--workers", "two"}, "'two'"},
                                           BadCase{{"--workers"}, "--workers needs a value"},
                                           BadCase{{"--hash-every", "0"}, "--hash-every needs a whole number of fixed steps"},
                                           BadCase{{"--hash-every", "1.5"}, "'1.5'"},
                                           BadCase{{"--record", ""}, "--record needs a file name"},
                                           BadCase{{"--replay", ""}, "--replay needs a file name"},
                                           BadCase{{"--record", "a.zrp", "--replay", "a.zrp"}, "--record and --replay name one file"},
                                           BadCase{{"--autopilot", "--replay", "a.zrp"}, "--autopilot and --replay"},
                                           BadCase{{"--car"}, "--car"},
                                           BadCase{{"--car", ""}, "--car needs chassis,bumper,tire"},
                                           BadCase{{"--car", "ChassisA,BumperA"}, "not 'ChassisA,BumperA'"},
                                           BadCase{{"--car", "ChassisA,BumperA,TireA,Sniper"}, "--car needs"},
                                           BadCase{{"--car", "E_ChassisH,BumperA,TireA"}, "'E_ChassisH' is not a chassis"},
                                           BadCase{{"--car", "ChassisA,bumperA,TireA"}, "'bumperA' is not a bumper"},
                                           BadCase{{"--car", "ChassisA,BumperA,TireF"}, "'TireF' is not a tire"},
                                           BadCase{{"--car", "0,0,0"}, "'0' is not a chassis"}));

}  // namespace
}  // namespace zemba
