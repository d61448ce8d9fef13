// tests/game/replay_test.cpp -- quazo-replay: its options and key scripts, its outcomes, the golden
// trace of a short run, and the crowd's run being the same every time.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game_fixture.h"
#include "support/not_a_file.h"
#include "app/headless/replay_options.h"

namespace {

using namespace gametest;
namespace fs = std::filesystem;

// ---- options and key scripts ----

struct ArgumentCase {
    // GoogleTest takes this as the end of the test's name, through the lambda at the foot of the
    // list, so it must be unique there and hold only letters, digits and underscores.
    const char* name;
    std::vector<const char*> args;
    const char* errorPart;  // null: accepted
};

class Arguments : public ::testing::TestWithParam<ArgumentCase> {};

// Each case is turned into an argv as main would get it, with the program's name in slot 0, so
// "None" parses a count of 1. A refused case only has to mention errorPart somewhere in its
// reason; the full wording is free to change.
TEST_P(Arguments, AreAcceptedOrRefusedWithAReason) {
    const ArgumentCase& c = GetParam();
    std::vector<const char*> argv = {"quazo-replay"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    replay::Options options;
    std::string error;
    const bool accepted = replay::parseArguments(static_cast<int>(argv.size()), argv.data(), options, error);
    if (!c.errorPart) {
        EXPECT_TRUE(accepted) << error;
    } else {
        EXPECT_FALSE(accepted);
        EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
        // The reason carries no line end of its own: ReplayOutcome below expects exactly one in
        // all that the program writes to its error output.
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// "All" gives --shot and --switch-at twice, so both must add up and not refuse a repeat; its 9
// frames cover the shot at 3 and the switches at 2 and 5. "FramesNotANumber" has a good number in
// front, so the whole word must be read. The value in "HugeFrames" does not fit in 64 bits.
// "SwitchBeyondTheRun" gives no --frames and so rests on the default run being shorter than 2
// frames.
INSTANTIATE_TEST_SUITE_P(
    Cases, Arguments,
    ::testing::Values(
        ArgumentCase{"None", {}, nullptr},
        ArgumentCase{"All", {"--data", "d", "--map", "m.tmx", "--frames", "9", "--keys", "k", "--trace", "t", "--shot", "3:a.png",
                             "--shot", "b.png", "--wanderers", "0", "--depth", "8", "--switch-at", "2", "--switch-at",
                             "5", "--seed-check"},
                     nullptr},
        ArgumentCase{"UnknownOption", {"--fast"}, "--fast"},
        ArgumentCase{"MissingValue", {"--frames"}, "needs a value"},
        ArgumentCase{"ZeroFrames", {"--frames", "0"}, "--frames"},
        ArgumentCase{"NegativeFrames", {"--frames", "-3"}, "--frames"},
        ArgumentCase{"FramesNotANumber", {"--frames", "12x"}, "--frames"},
        ArgumentCase{"HugeFrames", {"--frames", "99999999999999999999"}, "--frames"},
        ArgumentCase{"BadDepth", {"--depth", "15"}, "--depth"},
        ArgumentCase{"ShotNotPng", {"--shot", "out.bmp"}, ".png"},
        ArgumentCase{"ShotBeyondTheRun", {"--frames", "3", "--shot", "4:a.png"}, "beyond"},
        ArgumentCase{"ShotFrameZero", {"--shot", "0:a.png"}, "--shot"},
        ArgumentCase{"SwitchBeyondTheRun", {"--switch-at", "2"}, "beyond"},
        ArgumentCase{"NegativeWanderers", {"--wanderers", "-1"}, "--wanderers"}),
    [](const ::testing::TestParamInfo<ArgumentCase>& info) { return std::string(info.param.name); });

TEST(Arguments, ShotsKeepTheirFramesAndPaths) {
    const char* argv[] = {"quazo-replay", "--frames", "5", "--shot", "2:dir/a.png", "--shot", "last.png"};
    replay::Options options;
    std::string error;
    // 7 is the number of entries in argv with the program's name; it has to change together with
    // the array.
    ASSERT_TRUE(replay::parseArguments(7, argv, options, error)) << error;
    ASSERT_EQ(options.shots.size(), 2u);
    EXPECT_EQ(options.shots[0].frame, 2);
    EXPECT_EQ(options.shots[0].path, "dir/a.png");
    // Frame 0 marks a shot given without a frame. A written "0:" is refused by the case
    // "ShotFrameZero", so the two cannot be mixed up.
    EXPECT_EQ(options.shots[1].frame, 0);
    EXPECT_EQ(options.shots[1].path, "last.png");
}

TEST(KeyScript, ReadsSpansSkippingBlanksAndComments) {
    std::vector<headless::KeySpan> spans;
    std::string error;
    // The script mixes what must be skipped (a comment, an empty line, a line of blanks) with what
    // must be read: a span ending in \r\n, a span of the single frame 9, and a key given as a raw
    // hexadecimal code.
    ASSERT_TRUE(replay::parseKeyScript("# walk, then fire\n\n1 8 kp6\r\n  \n9 9 lshift kp8 0x1c\n", spans, error))
        << error;
    ASSERT_EQ(spans.size(), 2u);
    // A comment after the keys was refused as an unknown key.
    std::vector<headless::KeySpan> commented;
    // The # may touch the key before it: "0x1c# fire" is the key 0x1c and a comment, not an
    // unknown key. Blanks before a leading # are allowed too.
    ASSERT_TRUE(replay::parseKeyScript("  # walk\n1 8 kp6 # east\r\n9 9 lshift kp8 0x1c# fire\n", commented, error))
        << error;
    ASSERT_EQ(commented.size(), 2u);
    EXPECT_EQ(commented[0].scanCodes, (std::vector<uint16_t>{KeyNumpad6}));
    // The codes keep the order in which the line names its keys.
    EXPECT_EQ(commented[1].scanCodes, (std::vector<uint16_t>{KeyLeftShift, KeyNumpad8, 0x1C}));
    EXPECT_EQ(spans[0].first, 1);
    EXPECT_EQ(spans[0].last, 8);
    EXPECT_EQ(spans[0].scanCodes, (std::vector<uint16_t>{KeyNumpad6}));
    EXPECT_EQ(spans[1].scanCodes, (std::vector<uint16_t>{KeyLeftShift, KeyNumpad8, 0x1C}));
}

struct BadScriptCase {
    const char* name;
    const char* text;
    const char* errorPart;
};

class BadKeyScript : public ::testing::TestWithParam<BadScriptCase> {};

TEST_P(BadKeyScript, NamesTheLine) {
    std::vector<headless::KeySpan> spans;
    std::string error;
    EXPECT_FALSE(replay::parseKeyScript(GetParam().text, spans, error));
    EXPECT_NE(error.find(GetParam().errorPart), std::string::npos) << error;
}

// "NoKeys" has a good first line, which shows that one bad line refuses the whole script.
// "KeysOnlyInTheComment" needs the comment cut off before the keys are counted. 0x100 is 256, one
// more than two hexadecimal digits can hold.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadKeyScript,
    ::testing::Values(BadScriptCase{"NoKeys", "1 2 kp6\n3 4\n", "line 2"},
                      BadScriptCase{"UnknownKey", "# x\n1 2 kp5\n", "line 2: unknown key 'kp5'"},
                      BadScriptCase{"FrameZero", "0 2 kp6\n", "line 1"},
                      BadScriptCase{"KeysOnlyInTheComment", "1 2 # kp6\n", "line 1: no key given"},
                      BadScriptCase{"LastBeforeFirst", "5 4 kp6\n", "line 1"},
                      BadScriptCase{"MissingLast", "5\n", "line 1"},
                      BadScriptCase{"ScanCodeTooLong", "1 1 0x100\n", "line 1"},
                      BadScriptCase{"ScanCodeNotHex", "1 1 0xg1\n", "line 1"}),
    [](const ::testing::TestParamInfo<BadScriptCase>& info) { return std::string(info.param.name); });

// ---- the program ----

struct Outcome {
    // Stays -1 when the program has not ended by a normal exit, a value that none of the tests
    // expects.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Binary mode keeps the bytes as they are, which the PNG checks need. A file that cannot be opened
// gives an empty string and no error, so callers must check that there is something in the text.
std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Blocks until the program has ended, then reads back what it wrote. The scratch folder must exist
// already, and two runs at the same time need a folder each, since the names of the two output
// files are fixed. Nothing is quoted for the shell, so paths and arguments must hold no blanks or
// characters special to it.
Outcome runProgram(const char* program, const std::string& args, const fs::path& scratch) {
    const fs::path out = scratch / "stdout.txt";
    const fs::path err = scratch / "stderr.txt";
    const std::string command = std::string(program) + " " + args + " >" + out.string() + " 2>" + err.string();
    const int status = std::system(command.c_str());
    Outcome outcome;
    // system() returns a packed wait status, not the exit code; WEXITSTATUS has a meaning only
    // after WIFEXITED says yes.
    outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = readText(out);
    outcome.err = readText(err);
    return outcome;
}

// The short run of the golden trace: walk east two cells, stop, fire a fan at the wall column 20,
// then walk south while the explosions play.
MapLayout goldenLayout() {
    MapLayout layout{60, 50, {}, {}};
    // A wall in each of the 50 rows, so the column has no gap, whichever row the hero fires from.
    for (int y = 0; y < 50; ++y) layout.walls.push_back({20, y});
    return layout;
}
// The hero walks 4 pixels a frame, so frames 1 to 8 make 32 pixels, two cells of 16. Frames 9, 11
// to 29 and 38 to 50 hold no key.
const char* const GoldenKeys = "# golden run\n1 8 kp6\n10 10 lshift\n30 37 kp2\n";
// Also the number of lines the golden file must have. A change here or in the keys needs a new
// golden file.
constexpr int GoldenFrames = 50;

// GoogleTest builds a new object for each test, so each gets its own data folder and scratch
// folder, and a test may delete or damage the data without touching the next one.
class ReplayProgram : public ::testing::Test {
protected:
    ReplayProgram() : fixture(goldenLayout()) {
        // mkdtemp writes the folder's real name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/quazo-replay-test-XXXXXX";
        scratch = mkdtemp(pattern);
    }
    ~ReplayProgram() override {
        // With an error code, remove_all reports a failed removal here instead of throwing; an
        // exception leaving a destructor would end the whole test program.
        std::error_code ignored;
        fs::remove_all(scratch, ignored);
    }
    std::string data() const { return "--data " + fixture.path().string(); }

    FixtureFolder fixture;
    fs::path scratch;
};

TEST_F(ReplayProgram, TheShortRunMatchesTheGoldenTrace) {
    // strlen leaves the closing zero byte out, so the file holds the text alone.
    writeFile(scratch / "keys.txt", std::vector<uint8_t>(GoldenKeys, GoldenKeys + std::strlen(GoldenKeys)));
    const fs::path trace = scratch / "trace.jsonl";
    const Outcome outcome =
        runProgram(QUAZO_REPLAY, data() + " --wanderers 3 --frames " + std::to_string(GoldenFrames) + " --keys " +
                                     (scratch / "keys.txt").string() + " --trace " + trace.string(),
                   scratch);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    const fs::path golden = fs::path(QUAZO_GAME_TEST_DIR) / "golden" / "short_run.jsonl";
    // Setting the variable makes the fresh trace the golden file. The copy comes before the golden
    // file is read, so in such a run the comparison below is of the trace with itself, and only
    // the line count still tests something.
    if (std::getenv("QUAZO_UPDATE_GOLDEN")) fs::copy_file(trace, golden, fs::copy_options::overwrite_existing);

    std::istringstream expected(readText(golden));
    std::istringstream actual(readText(trace));
    std::string want;
    std::string got;
    int line = 0;
    // The trace has a line a frame, so the line number in a failure is the frame where the runs
    // part. The ASSERTs stop there, as later lines would mostly repeat the same difference.
    while (std::getline(expected, want)) {
        ++line;
        ASSERT_TRUE(std::getline(actual, got)) << "the trace ends before line " << line;
        ASSERT_EQ(got, want) << "first difference on line " << line;
    }
    // A golden file that is missing or empty reads as no lines at all, and the loop above would
    // pass without comparing anything; this count catches that.
    EXPECT_EQ(line, GoldenFrames);
    EXPECT_FALSE(std::getline(actual, got)) << "the trace is longer than the golden one";
}

TEST_F(ReplayProgram, WritesThePicturesAskedFor) {
    const fs::path early = scratch / "early.png";
    const fs::path last = scratch / "last.png";
    // Frame 1 lies before the switch and the last picture after it, so pictures are asked for on
    // both sides of a display switch.
    const Outcome outcome = runProgram(
        QUAZO_REPLAY, data() + " --frames 3 --depth 16 --switch-at 2 --shot 1:" + early.string() + " --shot " + last.string(),
        scratch);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    for (const fs::path& picture : {early, last}) {
        const std::string bytes = readText(picture);
        // 33 bytes are the 8 of the PNG signature and the 25 of the IHDR chunk, so a larger file
        // has more than its header. It is an ASSERT because substr throws when it starts past the
        // end. Width and height follow at byte 16, high byte first: 0x0280 is 640 and 0x01E0 is
        // 480.
        ASSERT_GT(bytes.size(), 33u) << picture;
        EXPECT_EQ(bytes.substr(1, 3), "PNG");
        // IHDR: 640 x 480.
        EXPECT_EQ(bytes.substr(16, 8), std::string("\0\0\x02\x80\0\0\x01\xe0", 8));
    }
}

// At 4 pixels a frame from x = 160 the hero stands at 176 after frame 4. The switch puts it back
// to 160 before frame 5 moves it, so that frame shows 164 and not 180. The frame count is not
// reset: the span 1 to 6 still holds the key.
TEST_F(ReplayProgram, ASwitchStartsTheHeroOverBeforeItsFrame) {
    const std::string script = "1 6 kp6\n";
    writeFile(scratch / "keys.txt", std::vector<uint8_t>(script.begin(), script.end()));
    const fs::path trace = scratch / "trace.jsonl";
    const Outcome outcome = runProgram(QUAZO_REPLAY,
                                       data() + " --wanderers 0 --frames 6 --switch-at 5 --keys " +
                                           (scratch / "keys.txt").string() + " --trace " + trace.string(),
                                       scratch);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    std::istringstream lines(readText(trace));
    std::vector<std::string> frames;
    for (std::string line; std::getline(lines, line);) frames.push_back(line);
    ASSERT_EQ(frames.size(), 6u);
    // frames counts from 0, so frames[3] is frame 4. The text searched for starts at the opening
    // of the list, so only the first actor, the hero, can match.
    EXPECT_NE(frames[3].find("\"actors\":[[1,176,160,"), std::string::npos) << frames[3];
    EXPECT_NE(frames[4].find("\"actors\":[[1,164,160,"), std::string::npos) << frames[4];
}

TEST_F(ReplayProgram, SeedCheckPrintsTheFirstWandererCells) {
    // The spawn fixture of the population test: the first three cells are (5, 22), (24, 11), (25, 27).
    FixtureFolder spawn({40, 30, {{13, 12}, {10, 15}, {6, 22}}, {}});
    const Outcome outcome =
        runProgram(QUAZO_REPLAY, "--data " + spawn.path().string() + " --wanderers 3 --seed-check", scratch);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.err;
    // The whole output is compared, so --seed-check may print nothing besides these lines.
    EXPECT_EQ(outcome.out,
              "wanderer 0: cell (5, 22)\nwanderer 1: cell (24, 11)\nwanderer 2: cell (25, 27)\n");
}

struct FailureCase {
    const char* name;
    const char* args;  // after the data folder
    // The file in the data folder that the case spoils; null leaves the folder whole. cutTo and
    // inPlace have an effect only when this is set.
    const char* removeFile;
    // In these cases 1 goes with a bad option, key script or picture path, and 2 with game data
    // that cannot be loaded.
    int exitCode;
    const char* errorPart;
    // In place of the removed file: nothing, or what is not a regular file (a pipe hung the start).
    const testsupport::NotAFile* inPlace = nullptr;
    // Instead of removing the file, its first bytes are kept (0: not cut).
    uintmax_t cutTo = 0;
};

// The cases hold its address, so it lives at namespace scope and lasts as long as they do.
const testsupport::NotAFile Pipe = testsupport::NotAFile::Pipe;

// Takes the parameter through WithParamInterface because ReplayProgram is a Test already;
// TestWithParam would bring in a second Test base.
class ReplayOutcome : public ReplayProgram, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReplayOutcome, ExitsWithItsCodeAndOneLineReason) {
    const FailureCase& c = GetParam();
    // A cut shortens the file and keeps it; only a case without one removes it, which frees the
    // name for what is put in its place.
    if (c.removeFile && c.cutTo > 0) fs::resize_file(fixture.path() / c.removeFile, c.cutTo);
    else if (c.removeFile) fs::remove(fixture.path() / c.removeFile);
    if (c.removeFile && c.inPlace) {
        ASSERT_TRUE(testsupport::putInPlace(fixture.path() / c.removeFile, *c.inPlace));
    }
    // Opening a pipe to read waits for a writer, and none comes here, so the guard has to exist
    // before runProgram starts to wait.
    testsupport::HangGuard guard;
    const Outcome outcome = runProgram(QUAZO_REPLAY, data() + " " + c.args, scratch);
    EXPECT_EQ(outcome.exitCode, c.exitCode);
    EXPECT_NE(outcome.err.find(c.errorPart), std::string::npos) << outcome.err;
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 1) << outcome.err;
}

// "MusicTracksCutShort" keeps 24 bytes: 14 of the MIDI header, 8 of the track's own header and 2
// of its events. /dev/zero has no end, so its limit must be met while reading.
// "KeyScriptIsAFolder" names a path that exists but holds no text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayOutcome,
    ::testing::Values(FailureCase{"UsageError", "--frames x", nullptr, 1, "--frames"},
                      FailureCase{"MissingKeyScript", "--keys /nonexistent/keys.txt", nullptr, 1, "keys.txt"},
                      FailureCase{"MissingMap", "--frames 2", "Map.fmp", 2, "map"},
                      FailureCase{"MissingMusic", "--frames 2", "Music.Mid", 2, "music"},
                      FailureCase{"MapIsAPipe", "--frames 2", "Map.fmp", 2, "'map (Map.fmp)' failed", &Pipe},
                      FailureCase{"KeyScriptIsAFolder", "--keys /", nullptr, 1, "cannot read the key script '/'"},
                      // Its header whole, its first track cut: it started silently.
                      FailureCase{"MusicTracksCutShort", "--frames 2", "Music.Mid", 2, "'music (Music.Mid)' failed", nullptr, 24},
                      FailureCase{"KeyScriptOverItsLimit", "--keys /dev/zero", nullptr, 1, "'/dev/zero': larger than 16 MiB"},
                      // A Tiled map that import refuses is a failed start with import's message.
                      FailureCase{"RefusedTiledMap", "--map /nonexistent/level.tmx", nullptr, 2, "cannot open /nonexistent/level.tmx"},
                      FailureCase{"ShotIntoAMissingFolder", "--frames 5000 --shot nowhere/x.png", nullptr, 1,
                                  "cannot write the picture 'nowhere/x.png': no such folder"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// A data file gone during a run: the replay went on with no game and exited 0, and a later --shot
// saved the picture from before the switch.
TEST_F(ReplayProgram, AFailedReloadStopsTheRunNamingTheStep) {
    const fs::path trace = scratch / "trace.pipe";
    // The pipe must exist before the replay starts, or the replay would have no pipe to open under
    // that name.
    ASSERT_TRUE(testsupport::putInPlace(trace, testsupport::NotAFile::Pipe));
    const fs::path late = scratch / "late.png";
    testsupport::HangGuard guard(120);
    Outcome outcome;
    // runProgram returns only when the replay has ended, and the replay cannot go on unless
    // somebody reads its pipe, so it needs a thread of its own. Opening each end of the pipe waits
    // for the other.
    std::thread replay([&] {
        outcome = runProgram(QUAZO_REPLAY,
                             data() + " --frames 400 --switch-at 300 --trace " + trace.string() + " --shot 350:" +
                                 late.string(),
                             scratch);
    });
    // A line a frame goes into the pipe, and the replay cannot get far ahead of this reader: the map
    // is gone long before the switch.
    std::ifstream lines(trace);
    int frames = 0;
    // The first line proves that the start has loaded the map, so removing the file then can only
    // hurt the reload. The loop ends when the replay closes its end of the pipe.
    for (std::string line; std::getline(lines, line); ++frames) {
        if (frames == 0) fs::remove(fixture.path() / "Map.fmp");
    }
    // The other thread fills outcome, so it may be read only after the join.
    replay.join();
    EXPECT_EQ(outcome.exitCode, 2);
    EXPECT_NE(outcome.err.find("switch before frame 300 failed: the reload step 'map (Map.fmp)'"), std::string::npos)
        << outcome.err;
    // The switch fails before frame 300 is played, so the trace ends with frame 299; the shot at
    // 350 is never reached.
    EXPECT_EQ(frames, 299);
    EXPECT_FALSE(fs::exists(late)) << "no stale picture";
}

TEST_F(ReplayProgram, ABadKeyScriptNamesItsLine) {
    const std::string script = "1 4 kp6\nnine 10 kp2\n";
    writeFile(scratch / "bad.txt", std::vector<uint8_t>(script.begin(), script.end()));
    const Outcome outcome = runProgram(QUAZO_REPLAY, data() + " --keys " + (scratch / "bad.txt").string(), scratch);
    EXPECT_EQ(outcome.exitCode, 1);
    EXPECT_NE(outcome.err.find("line 2"), std::string::npos) << outcome.err;
}

// ---- the crowd ----

uint64_t fnv1a(const std::string& bytes) {
    uint64_t hash = 1469598103934665603ull;
    // The unsigned char matters: a signed one would spread its sign over the upper bits for bytes
    // from 0x80. The product wraps at 64 bits, which is well defined for unsigned numbers.
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// The fault this is for shows in any stretch of the crowd's run: something read that no run sets
// (memory, an address, the clock) makes two runs part within a few frames of a thousand wanderers
// drawing each frame. 500 frames walk, fire, burst on walls and switch the display once.
TEST(CrowdReplay, TwoRunsAtOnceGiveTheSameTrace) {
    // 160 x 120 cells with scattered walls, so wanderers stop and bullets end.
    MapLayout layout{160, 120, {}, {}};
    // Walls stand 11 cells apart on every seventh row, and each such row starts a column further
    // left than the one before: row 5 at 15 % 11 = 4, row 12 at 36 % 11 = 3, row 19 at 57 % 11 =
    // 2.
    for (int y = 5; y < 120; y += 7)
        for (int x = (y * 3) % 11; x < 160; x += 11) layout.walls.push_back({x, y});
    FixtureFolder fixture(layout);
    const std::string keys =
        "# walk east, fire, walk south-east, fire walking north, fire\n"
        "1 60 kp6\n61 120 lshift\n121 200 kp3\n201 260 lshift kp8\n261 500 lshift\n";
    writeFile(fixture.path() / "keys.txt", std::vector<uint8_t>(keys.begin(), keys.end()));
    const fs::path& dir = fixture.path();
    constexpr int Frames = 500;
    // Each run a process of its own, both at once, each with its own folder for its output.
    Outcome outcomes[2];
    std::vector<std::thread> runs;
    for (int run = 0; run < 2; ++run) {
        const fs::path own = dir / ("run" + std::to_string(run));
        fs::create_directory(own);
        // run and own are copied into the lambda because both are gone or changed by the time the
        // thread uses them; what is taken by reference outlives the joins. Each thread writes only
        // its own element of outcomes, so no lock is needed.
        runs.emplace_back([&, run, own] {
            outcomes[run] = runProgram(QUAZO_REPLAY,
                                       "--wanderers 1000 --data " + dir.string() + " --frames " +
                                           std::to_string(Frames) + " --switch-at 300 --keys " +
                                           (dir / "keys.txt").string() + " --trace " + (own / "trace.jsonl").string(),
                                       own);
        });
    }
    for (std::thread& run : runs) run.join();
    std::vector<uint64_t> hashes;
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(outcomes[run].exitCode, 0) << outcomes[run].err;
        EXPECT_EQ(outcomes[run].err, "");
        const std::string text = readText(dir / ("run" + std::to_string(run)) / "trace.jsonl");
        // Two empty or idle traces would have equal hashes as well. The line count and the two
        // searches below make sure that there is a full run with shots and bursts to compare.
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), Frames);
        EXPECT_NE(text.find("\"sounds\":1"), std::string::npos) << "the script fires";
        EXPECT_NE(text.find("[4,"), std::string::npos) << "bullets burst";
        hashes.push_back(fnv1a(text));
    }
    EXPECT_EQ(hashes[0], hashes[1]);
}

}  // namespace
