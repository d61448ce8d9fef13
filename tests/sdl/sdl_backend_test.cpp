// tests/sdl/sdl_backend_test.cpp -- the SDL back end's own logic on SDL's dummy drivers: the key table,
// the music commands, the SoundFont search and the mixer's buffers.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "kit/input.h"
#include "kit/sdl/sdl_keymap.h"
#include "kit/music_command.h"
#include "kit/sdl/sdl_soundfont.h"
#include "kit/sound.h"
#include "kit/sound_device.h"
#include "support/not_a_file.h"

namespace {

namespace fs = std::filesystem;

// ---- keys -----------------------------------------------------------------------------------------

TEST(SdlKeymap, GameAndShellKeysReadTheirDirectInputCodes) {
    struct Case {
        SDL_Scancode sdl;
        uint16_t dik;
    };
    // A numpad key and the arrow of the same direction are separate SDL scancodes and need
    // separate codes. The arrows' codes, like the numpad Enter's, have the top bit set, so a table
    // that dropped it would mix them up.
    const Case cases[] = {
        {SDL_SCANCODE_KP_8, KeyNumpad8}, {SDL_SCANCODE_KP_9, KeyNumpad9}, {SDL_SCANCODE_KP_6, KeyNumpad6},
        {SDL_SCANCODE_KP_3, KeyNumpad3}, {SDL_SCANCODE_KP_2, KeyNumpad2}, {SDL_SCANCODE_KP_1, KeyNumpad1},
        {SDL_SCANCODE_KP_4, KeyNumpad4}, {SDL_SCANCODE_KP_7, KeyNumpad7}, {SDL_SCANCODE_LSHIFT, KeyLeftShift},
        {SDL_SCANCODE_ESCAPE, KeyEscape}, {SDL_SCANCODE_RETURN, KeyReturn},
        // Neighbours the game must not mistake for its own keys.
        {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_5, 0x4C}, {SDL_SCANCODE_UP, 0xC8},
        {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_KP_ENTER, 0x9C},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdlkit::directInputCode(c.sdl), c.dik) << SDL_GetScancodeName(c.sdl);
}

// Walks the whole scancode range rather than a list of known keys, so a table entry added later
// with a code already in use fails here without a change to the test.
TEST(SdlKeymap, NoTwoKeysShareACodeAndStrangersReadNothing) {
    std::set<uint8_t> seen;
    for (int code = 0; code < SDL_NUM_SCANCODES; ++code) {
        const uint8_t dik = sdlkit::directInputCode(code);
        // 0 stands for a scancode with no code. Many scancodes share it, so it stays out of the
        // uniqueness check.
        if (dik == 0) continue;
        // insert() reports false in its second member when the code is already in the set. The
        // walk goes on after a failure, so one run names every clash.
        EXPECT_TRUE(seen.insert(dik).second) << "DIK " << int(dik) << " twice, at " << code;
    }
    // An empty table would pass the loop above, since nothing in it could clash. The lower bound
    // on distinct codes rules that out.
    EXPECT_GT(seen.size(), 90u);
    // Covers both ends of the range: one below the first scancode, the first one past the last,
    // and one far outside. The lookup has to check its bounds on either side and answer 0.
    for (int code : {-1, int(SDL_SCANCODE_UNKNOWN), int(SDL_NUM_SCANCODES), 100000})
        EXPECT_EQ(sdlkit::directInputCode(code), 0) << code;
}

// Calls refresh() and keyState() on a device that was never created: both must cope, and each key
// must read as up.
TEST(SdlInput, ReadsNothingBeforeCreateAndRefusesWithoutEvents) {
    InputDevice input;
    input.refresh();
    EXPECT_EQ(input.keyState(KeyNumpad8), 0);
    // 300 does not fit in the byte that holds a key code, so it has to be turned away before it
    // can index any key table.
    EXPECT_EQ(input.keyState(300), 0);
    // Another test in the same process may have started SDL's events already. The refusal is
    // checked only while they are down, as create() is expected to return 0 just then.
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        EXPECT_EQ(input.create(nullptr, nullptr, 1), 0);
    }
}

// ---- music commands -------------------------------------------------------------------------------

TEST(MusicCommandParse, ReadsTheThreeCommandsAndRefusesTheRest) {
    using Kind = kit::MusicCommand::Kind;
    struct Case {
        const char* text;
        Kind kind;
        const char* file;
        const char* alias;
    };
    // The accepted rows fix how text is read: keywords in any case, runs of blanks as one, the
    // file name with its case kept and the alias in lower case. The refused rows each miss a word,
    // carry one too many, or have a wrong value, such as a start other than 0 or a quote left
    // open.
    const Case cases[] = {
        {"close all", Kind::CloseAll, "", ""},
        {"CLOSE  All", Kind::CloseAll, "", ""},
        {"open Music.Mid type sequencer alias MUSIC", Kind::Open, "Music.Mid", "music"},
        {"open \"My Tune.mid\" type sequencer alias MUSIC", Kind::Open, "My Tune.mid", "music"},
        {"play MUSIC from 0 notify", Kind::Play, "", "music"},
        {"play music", Kind::Play, "", "music"},
        {"", Kind::Unknown, "", ""},
        {"close", Kind::Unknown, "", ""},
        {"close MUSIC", Kind::Unknown, "", ""},
        {"open Music.Mid type waveaudio alias MUSIC", Kind::Unknown, "", ""},
        {"open Music.Mid type sequencer alias", Kind::Unknown, "", ""},
        {"open \"Music.Mid type sequencer alias MUSIC", Kind::Unknown, "", ""},
        {"play MUSIC from 5 notify", Kind::Unknown, "", ""},
        {"play MUSIC from", Kind::Unknown, "", ""},
        {"play MUSIC notify repeat", Kind::Unknown, "", ""},
        {"stop MUSIC", Kind::Unknown, "", ""},
    };
    for (const Case& c : cases) {
        const kit::MusicCommand command = kit::parseMusicCommand(c.text);
        // File and alias are compared for the refused commands too, so a parser that stops halfway
        // must not hand back the parts it had already read.
        EXPECT_EQ(command.kind, c.kind) << c.text;
        EXPECT_EQ(command.file, c.file) << c.text;
        EXPECT_EQ(command.alias, c.alias) << c.text;
    }
    // The table has no column for the two flags, so the full form of play is parsed once more to
    // check them.
    const kit::MusicCommand play = kit::parseMusicCommand("play MUSIC from 0 notify");
    EXPECT_TRUE(play.fromStart);
    EXPECT_TRUE(play.notify);
}

// ---- SoundFont search -----------------------------------------------------------------------------

class SoundFontSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test programs running at the same time out of each
        // other's folders.
        root = fs::temp_directory_path() / ("quazo-sf-" + std::to_string(::getpid()));
        fs::create_directories(root / "fonts");
    }
    void TearDown() override { fs::remove_all(root); }
    // Creates the file and returns its path in the string form the search answers with. Four bytes
    // are no complete SoundFont, so the search must go by name and readability and not by loading
    // the file.
    std::string touch(const fs::path& path) {
        std::ofstream(path) << "sfbk";
        return path.string();
    }
    fs::path root;
};

TEST_F(SoundFontSearch, EnvironmentFirstThenFilesThenFoldersInNameOrder) {
    // b is made before a and has its extension in capitals. Finding a first therefore shows
    // sorting by name, not by creation, and finding b at all shows that the extension's case does
    // not matter.
    const std::string b = touch(root / "fonts" / "b.SF2");
    const std::string a = touch(root / "fonts" / "a.sf2");
    // Sorts before both fonts, so a folder search that ignored the extension would return it.
    touch(root / "fonts" / "0-readme.txt");
    const std::string single = touch(root / "default.sf2");
    const std::string missing = (root / "none.sf2").string();
    const std::string folder = (root / "fonts").string();

    // The environment's readable entries win; one naming nothing readable is passed over.
    EXPECT_EQ(sdlkit::findSoundFont((missing + ";" + b + ";" + a).c_str(), {single}), b + ";" + a);
    // With no readable entry in the environment's list, the search falls through to the places
    // given as the second argument.
    EXPECT_EQ(sdlkit::findSoundFont((missing + ";/x/y.sf2").c_str(), {single}), single);
    EXPECT_EQ(sdlkit::findSoundFont("", {missing, single, folder}), single);
    // The same places as above with folder and file swapped: the order of the list decides. A
    // folder yields only its first font by name, not a joined list as the environment does.
    EXPECT_EQ(sdlkit::findSoundFont(nullptr, {missing, folder, single}), a);
    EXPECT_EQ(sdlkit::findSoundFont(nullptr, {missing, (root / "empty").string()}), "");
    EXPECT_EQ(sdlkit::findSoundFont(nullptr, {}), "");
}

TEST(SystemSoundFonts, TheDebianPackageIsAmongTheStandardPlaces) {
    if (!fs::exists("/usr/share/sounds/sf2/TimGM6mb.sf2")) GTEST_SKIP() << "timgm6mb-soundfont not installed";
    // Asks only for some result, since another standard place may come earlier in the list and win
    // over the package's file.
    EXPECT_FALSE(sdlkit::findSoundFont(nullptr, sdlkit::standardSoundFontPlaces()).empty());
}

// ---- mixer buffers --------------------------------------------------------------------------------

class MixerDevice : public ::testing::Test {
protected:
    // SDL reads the driver's name when audio is opened, so it has to be in the environment before
    // the first SetUp opens a device.
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void SetUp() override {
        device = sounddev::openDevice(nullptr);
        ASSERT_NE(device, nullptr) << SDL_GetError();
    }
    // Also runs when the assertion in SetUp failed, hence the null check. Buffers go before the
    // device, and they must still be destroyable when a test has closed the device itself.
    void TearDown() override {
        for (sounddev::Buffer* buffer : buffers) sounddev::destroyBuffer(buffer);
        if (device != nullptr) sounddev::closeDevice(device);
    }
    // Makes a mono 8-bit buffer from the shared samples and hands it to the fixture, which
    // destroys it. The result is null on failure, so callers assert on it first.
    sounddev::Buffer* shot() {
        sounddev::WaveFormat format;
        format.channels = 1;
        format.sampleRate = 22050;
        format.blockAlign = 1;
        format.bitsPerSample = 8;
        sounddev::Buffer* buffer = sounddev::createBuffer(device, format, samples.data(), uint32_t(samples.size()));
        if (buffer != nullptr) buffers.push_back(buffer);
        return buffer;
    }
    sounddev::Device* device = nullptr;
    // Whatever is listed here is destroyed in TearDown. A test that destroys a buffer itself must
    // take it off the list, or it would be destroyed twice.
    std::vector<sounddev::Buffer*> buffers;
    std::vector<uint8_t> samples = std::vector<uint8_t>(22050, 200);  // a second of sound
};

TEST_F(MixerDevice, RefusesWhatDirectSoundRefuses) {
    struct Case {
        const char* what;
        int channels;
        uint32_t rate;
        uint16_t blockAlign;
        uint16_t bits;
        uint32_t size;
    };
    // Each row breaks one rule and keeps the others. Two channels of 16 bits make a frame of 4
    // bytes, so an alignment of 2 is wrong in the third row, and 3 bytes are less than one frame
    // in the last.
    const Case cases[] = {
        {"24-bit samples", 1, 22050, 3, 24, 300},
        {"three channels", 3, 22050, 3, 8, 300},
        {"block alignment not the frame", 2, 22050, 2, 16, 300},
        {"rate below 100", 1, 50, 1, 8, 300},
        {"rate above 200000", 1, 400000, 1, 8, 300},
        {"less than a frame", 2, 22050, 4, 16, 3},
    };
    for (const Case& c : cases) {
        sounddev::WaveFormat format;
        format.channels = c.channels;
        format.sampleRate = c.rate;
        format.blockAlign = c.blockAlign;
        format.bitsPerSample = c.bits;
        sounddev::Buffer* buffer = sounddev::createBuffer(device, format, samples.data(), c.size);
        EXPECT_EQ(buffer, nullptr) << c.what;
        // A buffer accepted by mistake still goes to the fixture, so that it is destroyed before
        // its device is closed.
        if (buffer != nullptr) buffers.push_back(buffer);
    }
}

TEST_F(MixerDevice, FourBuffersSoundAtOnceAndStopAlone) {
    sounddev::Buffer* first = shot();
    ASSERT_NE(first, nullptr);
    // shot() has already listed the first buffer, so three copies make four.
    for (int i = 0; i < 3; ++i) {
        sounddev::Buffer* copy = sounddev::duplicateBuffer(device, first);
        ASSERT_NE(copy, nullptr);
        buffers.push_back(copy);
    }
    for (sounddev::Buffer* buffer : buffers) {
        EXPECT_TRUE(sounddev::setPan(buffer, 0));
        EXPECT_TRUE(sounddev::setFrequency(buffer, 0));
        EXPECT_TRUE(sounddev::play(buffer, 0));
    }
    for (sounddev::Buffer* buffer : buffers) EXPECT_TRUE(sounddev::isPlaying(buffer));
    sounddev::stop(buffers[1]);
    EXPECT_TRUE(sounddev::isPlaying(buffers[0]));
    EXPECT_FALSE(sounddev::isPlaying(buffers[1]));
    EXPECT_TRUE(sounddev::isPlaying(buffers[2]));
    // Replaying the stopped one takes its own channel, not a neighbour's.
    EXPECT_TRUE(sounddev::play(buffers[1], 0));
    // If the replay had taken a neighbour's channel, that neighbour would have fallen silent and
    // one of the four would fail here.
    for (sounddev::Buffer* buffer : buffers) EXPECT_TRUE(sounddev::isPlaying(buffer));
    EXPECT_FALSE(sounddev::setPan(buffers[0], 20000));
    // The loop above sets frequency 0 and succeeds. 44100 differs from the sample's own rate of
    // 22050 and is refused.
    EXPECT_FALSE(sounddev::setFrequency(buffers[0], 44100));
}

TEST_F(MixerDevice, AFreedChannelIsTakenAgainAndAClosedDeviceSilencesItsBuffers) {
    sounddev::Buffer* first = shot();
    ASSERT_NE(first, nullptr);
    sounddev::Buffer* second = sounddev::duplicateBuffer(device, first);
    ASSERT_NE(second, nullptr);
    sounddev::destroyBuffer(first);  // the copy keeps the shared samples alive
    // Drops the pointer just destroyed. The copy is then listed by hand, because only shot() lists
    // buffers by itself.
    buffers.clear();
    buffers.push_back(second);
    EXPECT_TRUE(sounddev::play(second, 0));
    sounddev::Buffer* third = shot();
    ASSERT_NE(third, nullptr);
    EXPECT_TRUE(sounddev::play(third, 0));
    EXPECT_TRUE(sounddev::isPlaying(second));
    EXPECT_TRUE(sounddev::isPlaying(third));

    // Closes the device while two buffers are alive and playing. From here on they must answer
    // false instead of reaching for a mixer that is gone.
    sounddev::closeDevice(device);
    // Keeps TearDown from closing the device a second time; it still destroys both buffers.
    device = nullptr;
    EXPECT_FALSE(sounddev::isPlaying(second));
    EXPECT_FALSE(sounddev::play(second, 0));
    EXPECT_FALSE(sounddev::restore(second));
}

// ---- music ----------------------------------------------------------------------------------------

class SdlMusic : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 1); }
    void SetUp() override {
        folder = fs::temp_directory_path() / ("quazo-music-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // One track, one long note: a tune that is still playing when the steps look.
        const unsigned char tune[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                      'M', 'T', 'r', 'k', 0, 0, 0, 13, 0, 0x90, 60, 100, 0x83, 0x60,
                                      0x80, 60, 0, 0, 0xFF, 0x2F, 0};
        // The stream is a temporary, so the file is flushed and closed at the end of the
        // statement, before any command opens it.
        std::ofstream(folder / "tune.mid", std::ios::binary).write(reinterpret_cast<const char*>(tune), sizeof tune);
        // Exists and can be read but holds no tune, so opening it must give the invalid-file
        // answer and not the one for a missing file.
        std::ofstream(folder / "noise.wav", std::ios::binary) << "RIFF....WAVEfmt not a tune";
        // SDL_mixer waited forever on a named pipe and misread a folder.
        testsupport::putInPlace(folder / "pipe.mid", testsupport::NotAFile::Pipe);
        testsupport::putInPlace(folder / "folder.mid", testsupport::NotAFile::Folder);
    }
    void TearDown() override {
        // The player's state is shared by the whole process. Closing it lets go of the tune before
        // its folder is deleted and gives the next test a clean start.
        musicdev::sendCommand("close all", nullptr);
        fs::remove_all(folder);
    }
    // The path goes in without quotes, so this serves only names without blanks.
    std::string open(const char* name) {
        return "open " + (folder / name).string() + " type sequencer alias MUSIC";
    }
    fs::path folder;
};

TEST_F(SdlMusic, CommandsAnswerAsTheSequencerDoes) {
    if (sdlkit::findSoundFont(std::getenv("SDL_SOUNDFONTS"), sdlkit::standardSoundFontPlaces()).empty())
        GTEST_SKIP() << "no SoundFont installed";
    struct Step {
        std::string command;
        uint32_t answer;
        bool playingAfter;
    };
    // The rows are one script and their order matters. The second open of tune.mid fails because
    // the alias is taken, the unknown seek leaves the tune playing, and opening works again after
    // close all.
    const Step steps[] = {
        {"play MUSIC from 0 notify", kit::MciInvalidDeviceName, false},
        {open("missing.mid"), kit::MciFileNotFound, false},
        {open("noise.wav"), kit::MciInvalidFile, false},
        {open("pipe.mid"), kit::MciFileNotFound, false},
        {open("folder.mid"), kit::MciFileNotFound, false},
        {open("tune.mid"), kit::MciOk, false},
        {open("tune.mid"), kit::MciDuplicateAlias, false},
        {"play OTHER from 0 notify", kit::MciInvalidDeviceName, false},
        {"play MUSIC from 0 notify", kit::MciOk, true},
        {"seek MUSIC to start", kit::MciUnrecognizedCommand, true},
        {"close all", kit::MciOk, false},
        {"close all", kit::MciOk, false},
        {open("tune.mid"), kit::MciOk, false},
        {"play MUSIC from 0 notify", kit::MciOk, true},
    };
    // Must be in place before the steps, as opening a named pipe that has no writer can block for
    // ever.
    testsupport::HangGuard guard;
    for (const Step& step : steps) {
        EXPECT_EQ(musicdev::sendCommand(step.command.c_str(), nullptr), step.answer) << step.command;
        // Mix_QuerySpec gives 0 while the mixer is closed, so it is asked first and
        // Mix_PlayingMusic only when a mixer is open.
        EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr) != 0 && Mix_PlayingMusic() != 0, step.playingAfter)
            << step.command;
    }
    musicdev::sendCommand("close all", nullptr);
    // SDL_mixer counts how often it was opened, and 0 means that each open has been matched by a
    // close.
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0) << "the mixer stays open after the last close";
}

// The game's player quotes the name: unquoted, "my" was taken for the file.
TEST_F(SdlMusic, ATuneWhoseNameHasBlanksIsFound) {
    if (sdlkit::findSoundFont(std::getenv("SDL_SOUNDFONTS"), sdlkit::standardSoundFontPlaces()).empty())
        GTEST_SKIP() << "no SoundFont installed";
    // Two blanks in a row, so that a parser which folds them into one would look for a file that
    // is not there.
    fs::copy_file(folder / "tune.mid", folder / "my  tune.mid");
    testsupport::HangGuard guard;
    // Declared after the guard, so the player is destroyed while the guard still stands, and both
    // go before TearDown removes the folder.
    MusicPlayer player(nullptr);
    EXPECT_EQ(player.play((folder / "my  tune.mid").string().c_str()), 1);
    EXPECT_NE(Mix_PlayingMusic(), 0);
}

}  // namespace
