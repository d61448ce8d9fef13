// tests/game/lifecycle_test.cpp -- CGame's start-up chain, its failures, release and reload.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "actors/actor_list.h"
#include "actors/hero.h"
#include "actors/world.h"
#include "game/game.h"
#include "kit/screen.h"
#include "kit/soft/headless/headless.h"
#include "map/tile_map.h"
#include "support/data_folder.h"
#include "support/not_a_file.h"

namespace {

using testsupport::DataFolder;

// Holds the screen the games draw on. A game is a local of the test body, so it is gone before
// TearDown runs and before the screen is destroyed.
class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping here also keeps the test body from running. The records and device switches
        // below belong to the whole process, so each test sets them afresh.
        if (!DataFolder::sourceHasData()) GTEST_SKIP() << "the data files are not built";
        headless::clearRecords();
        headless::setMidiAvailable(true);
        headless::setSoundDeviceAvailable(true);
        ASSERT_NE(screen.openWindowed(nullptr, 640, 480), 0);
    }
    void TearDown() override {
        // Chain cases switch these devices off. GoogleTest calls TearDown even after a failed
        // body, so the next test does not inherit a missing device.
        headless::setMidiAvailable(true);
        headless::setSoundDeviceAvailable(true);
    }
    Screen screen;
};

TEST_F(LifecycleTest, FullStartHoldsEveryResource) {
    // Declared before the game and therefore destroyed after it, an order the other tests keep
    // too.
    DataFolder data;
    CGame game(&screen, nullptr, nullptr, 5);
    ASSERT_TRUE(game.isReady());
    EXPECT_EQ(game.failedStep(), StartStep::None);
    EXPECT_TRUE(game.hasResources());
    ASSERT_NE(game.world, nullptr);
    // The world must refer to the very objects the game holds, not to equal copies, so the
    // pointers themselves are compared.
    EXPECT_EQ(game.world->getSheet(HeroSheet), game.heroSheet);
    EXPECT_EQ(game.world->getSheet(BulletSheet), game.bulletSheet);
    EXPECT_EQ(game.world->getSheet(ExplosionSheet), game.explosionSheet);
    EXPECT_EQ(game.world->getActorList(), game.actors);
    EXPECT_EQ(game.world->getMap(), game.map);
    // The hero at index 0 plus the five wanderers asked for in the constructor.
    EXPECT_EQ(game.actors->count(), 1 + 5);
    EXPECT_EQ(game.actors->get(0), game.hero);
    EXPECT_TRUE(headless::musicPlaying());
}

// Each missing piece stops the chain at its own link, or not at all; what the game goes on without
// is named once on standard error.
struct ChainCase {
    const char* name;
    const char* missingFile;  // or null
    bool midi;
    bool soundDevice;
    bool ready;
    StartStep failed;
    // What stands in place of the missing file: nothing, or something that is not a regular file,
    // which every reader must take as missing (a named pipe made them wait forever).
    const testsupport::NotAFile* inPlace = nullptr;
    // Searched for as a part of the output, so a case may give just the start of a message. Left
    // empty, the test demands that "cannot read" does not appear at all.
    const char* says = "";  // "": no file named
    // Or what the file holds instead.
    const std::vector<uint8_t>* contents = nullptr;
};

const testsupport::NotAFile Pipe = testsupport::NotAFile::Pipe;
const testsupport::NotAFile Folder = testsupport::NotAFile::Folder;

// The headers of a 24-bit bitmap of width x height pixels, without the pixels: refused on its size.
std::vector<uint8_t> bitmapHeaders(int32_t width, int32_t height) {
    // 54 bytes are the 14-byte file header and the 40-byte info header. The size field and the
    // pixel offset both say 54, matching a file that ends where its pixels would begin.
    std::vector<uint8_t> bytes(54, 0);
    // Writes the low n bytes of v, lowest first, as the BMP format requires: 5000 is 0x1388 and is
    // stored as 88 13 00 00.
    auto put = [&](size_t at, uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bytes[at + size_t(i)] = uint8_t(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put(2, 54, 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, uint32_t(width), 4);
    put(22, uint32_t(height), 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bytes;
}
// Too wide at 5000 against 4096, yet only 5000 pixels in all, so the limit on the sides alone
// refuses it.
const std::vector<uint8_t> WideBitmap = bitmapHeaders(5000, 1);
// Each side is within 4096, but 2000 * 2000 = 4000000 exceeds 2097152, so the limit on the total
// is what refuses it.
const std::vector<uint8_t> ManyPixels = bitmapHeaders(2000, 2000);

// LifecycleTest already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class ChainTest : public LifecycleTest, public ::testing::WithParamInterface<ChainCase> {};

TEST_P(ChainTest, StopsAtTheFirstFailingLink) {
    const ChainCase& c = GetParam();
    // The devices and files must be arranged before the game is made, because the constructor runs
    // the whole chain.
    headless::setMidiAvailable(c.midi);
    headless::setSoundDeviceAvailable(c.soundDevice);
    DataFolder data;
    // The real file goes first, so that its name is free for a pipe, a folder or a file with other
    // contents.
    if (c.missingFile) data.remove(c.missingFile);
    if (c.missingFile && c.inPlace) {
        ASSERT_TRUE(testsupport::putInPlace(data.path() / c.missingFile, *c.inPlace));
    }
    if (c.missingFile && c.contents) {
        // The stream is a temporary and closes at the end of this statement, so the bytes are on
        // disk before the game opens the file.
        std::ofstream(data.path() / c.missingFile, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.contents->data()), std::streamsize(c.contents->size()));
    }
    // Needed before the constructor, since a reader that waits on a named pipe would block inside
    // it.
    testsupport::HangGuard guard;
    ::testing::internal::CaptureStderr();
    CGame game(&screen, nullptr, nullptr, 3);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(game.isReady(), c.ready);
    EXPECT_EQ(game.failedStep(), c.failed);
    EXPECT_EQ(game.hasResources(), c.ready);
    if (*c.says == '\0') {
        EXPECT_EQ(said.find("cannot read"), std::string::npos) << said;
    } else {
        const size_t at = said.find(c.says);
        // If the message is absent, at is npos and at + 1 wraps to 0. The next search then covers
        // the whole text and also finds nothing, so only this check fails.
        EXPECT_NE(at, std::string::npos) << said;
        EXPECT_EQ(said.find(c.says, at + 1), std::string::npos) << "said twice: " << said;
    }
    // A display switch reloads the sheets without saying it again.
    if (c.ready) {
        // The file is still missing or unreadable during the reload, so an empty output shows that
        // the message is not repeated.
        game.release();
        ::testing::internal::CaptureStderr();
        EXPECT_TRUE(game.reload());
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    }
}

// Only the map and the music, including its MIDI device, stop the start. A missing shot sound,
// sound device or sheet leaves the game ready, and the absent sound device is not reported as an
// unreadable file.
INSTANTIATE_TEST_SUITE_P(
    Links, ChainTest,
    ::testing::Values(ChainCase{"MissingMap", "Map.fmp", true, true, false, StartStep::Map},
                      ChainCase{"MissingMusic", "Music.Mid", true, true, false, StartStep::Music},
                      ChainCase{"NoMidiDevice", nullptr, false, true, false, StartStep::Music},
                      // A missing shot sound or sound device only makes firing silent.
                      ChainCase{"MissingShot", "BLASTER.WAV", true, true, true, StartStep::None, nullptr,
                                "cannot read BLASTER.WAV: firing is silent"},
                      ChainCase{"NoSoundDevice", nullptr, true, false, true, StartStep::None},
                      // A sheet whose bitmap is missing is still made and draws nothing.
                      ChainCase{"MissingHeroSheet", "Hero.BMP", true, true, true, StartStep::None, nullptr,
                                "cannot read Hero.BMP: the hero and the wanderers are not drawn"},
                      ChainCase{"MissingBulletSheet", "Bullet.BMP", true, true, true, StartStep::None, nullptr,
                                "cannot read Bullet.BMP: the bullets are not drawn"},
                      ChainCase{"MissingExplosionSheet", "Explosio.BMP", true, true, true, StartStep::None, nullptr,
                                "cannot read Explosio.BMP: the explosions are not drawn"},
                      ChainCase{"MapIsAPipe", "Map.fmp", true, true, false, StartStep::Map, &Pipe},
                      ChainCase{"MapIsAFolder", "Map.fmp", true, true, false, StartStep::Map, &Folder},
                      ChainCase{"MusicIsAPipe", "Music.Mid", true, true, false, StartStep::Music, &Pipe},
                      ChainCase{"MusicIsAFolder", "Music.Mid", true, true, false, StartStep::Music, &Folder},
                      ChainCase{"ShotIsAPipe", "BLASTER.WAV", true, true, true, StartStep::None, &Pipe,
                                "cannot read BLASTER.WAV: firing is silent"},
                      ChainCase{"HeroSheetIsAPipe", "Hero.BMP", true, true, true, StartStep::None, &Pipe,
                                "cannot read Hero.BMP: the hero and the wanderers are not drawn"},
                      ChainCase{"BulletSheetIsAFolder", "Bullet.BMP", true, true, true, StartStep::None, &Folder,
                                "cannot read Bullet.BMP: the bullets are not drawn"},
                      ChainCase{"ExplosionSheetIsAPipe", "Explosio.BMP", true, true, true, StartStep::None, &Pipe,
                                "cannot read Explosio.BMP: the explosions are not drawn"},
                      // A sheet over the picture limits said only "cannot read".
                      ChainCase{"BulletSheetTooWide", "Bullet.BMP", true, true, true, StartStep::None, nullptr,
                                "cannot read Bullet.BMP: picture of 5000 x 1 pixels: more than 4096 pixels across or "
                                "down; the bullets are not drawn",
                                &WideBitmap},
                      ChainCase{"ExplosionSheetOfTooManyPixels", "Explosio.BMP", true, true, true, StartStep::None, nullptr,
                                "cannot read Explosio.BMP: picture of 2000 x 2000 pixels: more than 2097152 pixels in all",
                                &ManyPixels}),
    [](const ::testing::TestParamInfo<ChainCase>& info) { return std::string(info.param.name); });

TEST_F(LifecycleTest, ChainStoppedBeforeTheMusicNeverTouchesTheSequencer) {
    DataFolder data({"Map.fmp"});
    {
        // The inner scope destroys the game before the commands are examined, so its teardown is
        // covered as well as its start. SetUp cleared the records, so whatever appears there comes
        // from this test.
        CGame game(&screen, nullptr, nullptr, 1);
        EXPECT_FALSE(game.isReady());
        EXPECT_EQ(game.music, nullptr);
    }
    EXPECT_TRUE(headless::musicCommands().empty());
}

TEST_F(LifecycleTest, TeardownClosesTheMusicTwice) {
    DataFolder data;
    { CGame game(&screen, nullptr, nullptr, 1); }
    const auto& commands = headless::musicCommands();
    // Must be an ASSERT: with a shorter list the subtractions below could wrap and index out of
    // bounds.
    ASSERT_GE(commands.size(), 5u);
    EXPECT_EQ(commands[commands.size() - 1], "close all");
    EXPECT_EQ(commands[commands.size() - 2], "close all");
    EXPECT_FALSE(headless::musicPlaying());
}

TEST_F(LifecycleTest, ReleaseDropsWhatLivesOnSurfacesAndReloadMakesItAnew) {
    DataFolder data;
    CGame game(&screen, nullptr, nullptr, 4);
    ASSERT_TRUE(game.isReady());
    // Moved away from the starting x of 160, so that finding 160 after the reload proves the hero
    // was made anew.
    game.hero->x = 400;
    // The sound and the music do not live on surfaces. Their pointers are kept to show that
    // release and reload leave the same objects in place.
    SoundSample* sound = game.fireSound;
    MusicPlayer* music = game.music;

    game.release();
    EXPECT_EQ(game.world, nullptr);
    EXPECT_EQ(game.actors, nullptr);
    EXPECT_EQ(game.map, nullptr);
    EXPECT_EQ(game.hero, nullptr);
    EXPECT_EQ(game.heroSheet, nullptr);
    EXPECT_FALSE(game.hasResources());
    game.release();  // a second release finds nothing to free (AddressSanitizer sees a double free)
    EXPECT_FALSE(game.hasResources());

    // An unchanged count after the reload means the tune was neither stopped nor started again.
    const size_t commandsBefore = headless::musicCommands().size();
    EXPECT_TRUE(game.reload());
    EXPECT_TRUE(game.hasResources());
    EXPECT_EQ(game.hero->x, 160);
    EXPECT_EQ(game.hero->y, 160);
    // The number of wanderers is not passed to reload, so the game has to remember the four from
    // its constructor.
    EXPECT_EQ(game.actors->count(), 1 + 4);
    EXPECT_EQ(game.fireSound, sound);
    EXPECT_EQ(game.music, music);
    EXPECT_EQ(headless::musicCommands().size(), commandsBefore) << "the music plays on";
    EXPECT_TRUE(game.isReady());
}

TEST_F(LifecycleTest, FailedReloadLeavesNoResourcesToRunOn) {
    DataFolder data;
    CGame game(&screen, nullptr, nullptr, 2);
    ASSERT_TRUE(game.isReady());
    game.release();
    // Removed only after a good start, so the constructor succeeds and the reload is what fails.
    // The caller learns of it from both the return value and hasResources.
    data.remove("Map.fmp");
    EXPECT_FALSE(game.reload());
    EXPECT_FALSE(game.hasResources());
}

TEST_F(LifecycleTest, TwoGamesDrawFromTheirOwnGenerators) {
    DataFolder data;
    CGame first(&screen, nullptr, nullptr, 0);
    CGame second(&screen, nullptr, nullptr, 0);
    EXPECT_EQ(first.random().state(), second.random().state());
    // Equal states alone would also fit one shared generator. Advancing the first and finding the
    // second different rules that out.
    first.random().next();
    EXPECT_NE(first.random().state(), second.random().state());
}

TEST(RandomTest, SequenceFromTheSeedTheGameUses) {
    Random random;
    EXPECT_EQ(random.state(), 1u);
    // From state 1 the step gives 214013 + 2531011 = 2745024, and shifting that right by 16 bits
    // leaves 41.
    EXPECT_EQ(random.next(), 41);  // the game's seed
    random.seed(41);
    // state = state * 214013 + 2531011, result (state >> 16) & 0x7FFF
    uint32_t state = 41;
    for (int i = 0; i < 1000; ++i) {
        // Unsigned arithmetic wraps modulo 2 to the 32nd, which the sequence relies on. The mask
        // then keeps 15 bits, so a draw lies between 0 and 32767.
        state = state * 214013u + 2531011u;
        ASSERT_EQ(random.next(), static_cast<int32_t>((state >> 16) & 0x7FFF)) << "draw " << i;
    }
    // A new generator, because the first is already 1000 draws along. The literal values pin the
    // sequence apart from the loop's formula: 41 * 214013 + 2531011 = 11305544, which shifted
    // right by 16 gives 172.
    Random fresh;
    fresh.seed(41);
    EXPECT_EQ(fresh.next(), 172);
    EXPECT_EQ(fresh.next(), 22420);
}

}  // namespace
