// tests/kit/sound_test.cpp -- the WAV header, loading into several buffers, the choice of a buffer
// when a sample plays, and the order and failures of the music commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bmp_writer.h"
#include "kit/music_command.h"
#include "kit/resources.h"
#include "kit/sound.h"
#include "kit/sound_device.h"
#include "kit/soft/headless/headless.h"
#include "kit/soft/headless/sound_testing.h"

namespace {

using kittest::put16;
using kittest::put32;

// A canonical 44-byte header and `bytes` bytes of data; dataSize is what the header claims.
std::vector<uint8_t> makeWav(uint16_t channels, uint32_t rate, uint16_t blockAlign, uint32_t dataSize, size_t bytes) {
    // The filler 0x80 is the silent level of unsigned 8-bit sound. Apart from RIFF and the fields
    // written below, the header keeps it too, so there is no fmt or data tag.
    std::vector<uint8_t> out(44 + bytes, 0x80);
    std::copy_n("RIFF", 4, out.begin());
    put16(out, 22, channels);
    put32(out, 24, rate);
    put16(out, 32, blockAlign);
    put16(out, 34, 8);
    // The claimed size is independent of the bytes really appended, which lets a test build a
    // cut-off file or an absurd claim.
    put32(out, 40, dataSize);
    return out;
}

TEST(WavHeader, ReadsTheFixedOffsetsWithoutCheckingTags) {
    std::vector<uint8_t> bytes(44, 0xEE);  // no RIFF, no fmt, no data tag
    put16(bytes, 22, 2);
    put32(bytes, 24, 22050);
    put16(bytes, 32, 4);
    put16(bytes, 34, 16);
    put32(bytes, 40, 1234);
    WavHeader header;
    ASSERT_TRUE(readWavHeader(bytes.data(), bytes.size(), header));
    EXPECT_EQ(header.channels, 2);
    EXPECT_EQ(header.sampleRate, 22050u);
    EXPECT_EQ(header.blockAlign, 4);
    EXPECT_EQ(header.bitsPerSample, 16);
    EXPECT_EQ(header.dataSize, 1234u);
    // One byte less than the 44 of the header must be refused, or the last field would be read
    // past the end.
    EXPECT_FALSE(readWavHeader(bytes.data(), 43, header));
}

// Gives each test a sound system that already has a device, an empty record of debug lines and a
// short WAV file. The device switch and the records are shared by the whole program and not held
// by the system, so they are set up anew each time.
class Sample : public ::testing::Test {
protected:
    void SetUp() override {
        headless::setSoundDeviceAvailable(true);
        headless::clearRecords();
        ASSERT_EQ(system.create(nullptr), 1);
    }
    // A test may switch the device off and fail half way; this puts it back for the tests that
    // follow.
    void TearDown() override { headless::setSoundDeviceAvailable(true); }

    // 100 ms of sound: 1000 bytes a second.
    kittest::TempFile wav{"kit_sample_test.wav", makeWav(1, 1000, 1, 100, 100)};
    SoundSystem system;
};

TEST_F(Sample, LoadsOneBufferAndDuplicates) {
    SoundSample sample;
    EXPECT_EQ(sample.load(system, wav.name.c_str(), 4), 1);
    EXPECT_EQ(sample.bufferCount(), 4);
    EXPECT_EQ(headless::soundBufferCount(system), 4);
    EXPECT_TRUE(headless::debugLines().empty());
}

TEST_F(Sample, PlayTakesTheNextBufferOnlyWhileTheCurrentOneSounds) {
    SoundSample sample;
    ASSERT_EQ(sample.load(system, wav.name.c_str(), 4), 1);
    // Each shot finds the current buffer still sounding and moves on one. After index 3 the choice
    // wraps to 0, which is also busy and is started over.
    const int expectedIndex[] = {0, 1, 2, 3, 0};  // the fifth shot restarts the oldest
    for (int shot = 0; shot < 5; ++shot) {
        EXPECT_TRUE(sample.play(0, 0)) << shot;
        EXPECT_EQ(sample.currentIndex(), expectedIndex[shot]) << shot;
    }
    // Five starts but four sounding buffers, as the fifth shot reused one.
    EXPECT_EQ(headless::soundsStarted(system), 5);
    EXPECT_EQ(headless::soundsPlaying(system), 4);
    // The clip is 100 bytes at 1000 bytes a second, so 100 ms ends all the buffers.
    headless::advanceAudio(system, 100);
    EXPECT_EQ(headless::soundsPlaying(system), 0);
    EXPECT_TRUE(sample.play(0, 0));
    EXPECT_EQ(sample.currentIndex(), 0) << "a silent current buffer is reused";
}

// With a single buffer there is no next one to take, so a shot is dropped while it sounds. This
// differs from the wrap with several buffers, where the oldest is restarted.
TEST_F(Sample, OneBusyBufferPlaysNothing) {
    SoundSample sample;
    ASSERT_EQ(sample.load(system, wav.name.c_str(), 1), 1);
    EXPECT_TRUE(sample.play(0, 0));
    EXPECT_FALSE(sample.play(0, 0));
    headless::advanceAudio(system, 150);
    EXPECT_TRUE(sample.play(0, 0));
}

TEST_F(Sample, LostBuffersAreRestoredAndFailuresReported) {
    SoundSample sample;
    ASSERT_EQ(sample.load(system, wav.name.c_str(), 2), 1);
    // Without a second argument the buffers are lost but can be restored; the 1 passed further
    // down makes one restore fail.
    headless::loseSoundBuffers(system);
    EXPECT_TRUE(sample.play(0, 0)) << "restored, then played";
    // Lets the 100 ms clip run out, so the failures that follow come from the fake device and not
    // from a busy buffer.
    headless::advanceAudio(system, 200);
    headless::loseSoundBuffers(system, 1);
    EXPECT_FALSE(sample.play(0, 0)) << "the restore failed";
    headless::failSoundPlays(system, 1);
    EXPECT_FALSE(sample.play(0, 0));
    EXPECT_FALSE(sample.play(20000, 0)) << "a pan the device refuses";
    // The far left end of the pan range is still accepted, and the sample still plays after the
    // failures before it.
    EXPECT_TRUE(sample.play(-10000, 0));
}

// A restore gives back the memory, not the samples: a shot after a loss must sound as before it.
TEST_F(Sample, LostBuffersGetTheirSamplesBack) {
    std::vector<uint8_t> file = makeWav(1, 1000, 1, 100, 100);
    // Steps of 7 modulo 256 give 100 different values, so missing, shifted or silent samples
    // cannot pass for the right ones.
    for (size_t i = 44; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 7);
    kittest::TempFile ramp("kit_ramp_test.wav", file);
    const std::vector<uint8_t> samples(file.begin() + 44, file.end());
    SoundSample sample;
    ASSERT_EQ(sample.load(system, ramp.name.c_str(), 4), 1);
    for (int shot = 0; shot < 6; ++shot) {
        // All the buffers are lost before shots 0, 2 and 4, while shots 1, 3 and 5 follow without
        // a new loss. Six shots on four buffers cover both the loaded buffer and its duplicates.
        if (shot % 2 == 0) headless::loseSoundBuffers(system);
        ASSERT_TRUE(sample.play(0, 0)) << shot;
        EXPECT_EQ(headless::lastStartedSamples(system), samples) << shot;
    }
}

TEST_F(Sample, ShortFileLoadsWhatIsThereAndSaysSo) {
    // The header claims 1000 bytes but only 50 follow it.
    kittest::TempFile shortWav("kit_short_test.wav", makeWav(1, 1000, 1, 1000, 50));
    SoundSample sample;
    EXPECT_EQ(sample.load(system, shortWav.name.c_str(), 2), 1);
    // One line for the file, although two buffers were asked for.
    ASSERT_EQ(headless::debugLines().size(), 1u);
    const std::string& line = headless::debugLines()[0];
    // A find from the end limited to position 0 is a test for how the line starts. The value after
    // fp is left unchecked.
    EXPECT_EQ(line.rfind("Data1 : ", 0), 0u) << line;
    EXPECT_NE(line.find(", dwdata: 1000, fp: "), std::string::npos) << line;
    EXPECT_TRUE(sample.play(0, 0));
    // 50 bytes at 1000 a second last 50 ms; a buffer sized by the claim would sound for a whole
    // second.
    headless::advanceAudio(system, 50);
    EXPECT_EQ(headless::soundsPlaying(system), 0) << "it plays for the 50 bytes it has";
}

TEST_F(Sample, HeadersThatMakeNoSenseStaySilent) {
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        int loaded;
    };
    // A zero in a field the format depends on, or no sample bytes at all, refuses the file. A
    // claim that is merely too large does not: with 8 bytes present the sample loads, so memory
    // must be sized by the file and not by the claim.
    const Case cases[] = {
        {"zero channels", makeWav(0, 1000, 1, 10, 10), 0},
        {"zero rate", makeWav(1, 0, 1, 10, 10), 0},
        {"zero block alignment", makeWav(1, 1000, 0, 10, 10), 0},
        {"no data", makeWav(1, 1000, 1, 0, 0), 0},
        {"header only, claiming 4 GiB", makeWav(1, 1000, 1, 0xFFFFFFFFu, 0), 0},
        {"4 GiB claimed, 8 bytes there", makeWav(2, 1000, 2, 0xFFFFFFFFu, 8), 1},
        {"shorter than a header", std::vector<uint8_t>(30, 1), 0},
    };
    for (const Case& c : cases) {
        kittest::TempFile file("kit_bad_test.wav", c.file);
        SoundSample sample;
        EXPECT_EQ(sample.load(system, file.name.c_str(), 4), c.loaded) << c.name;
        // A refused sample must stay harmless to play: it returns false instead of reaching for a
        // buffer it does not have.
        EXPECT_EQ(sample.play(0, 0), c.loaded == 1) << c.name;
    }
}

TEST_F(Sample, MissingFileOrDeviceIsSilent) {
    SoundSample missing;
    EXPECT_EQ(missing.load(system, "kit_no_such_sound.wav", 4), 0);
    EXPECT_FALSE(missing.play(0, 0));

    // The fixture's system was created while the device was there, so the case without one needs a
    // second system created after the switch.
    headless::setSoundDeviceAvailable(false);
    SoundSystem none;
    EXPECT_EQ(none.create(nullptr), 0);
    EXPECT_FALSE(none.hasDevice());
    SoundSample sample;
    EXPECT_EQ(sample.load(none, wav.name.c_str(), 4), 0);
    EXPECT_FALSE(sample.play(0, 0));
    SoundSample neverLoaded;
    EXPECT_FALSE(neverLoaded.play(0, 0));
}

// Makes the sequencer available, empties the command record and provides a tune that passes the
// check. Availability is shared state, which is why it is also put back after each test.
class Music : public ::testing::Test {
protected:
    void SetUp() override {
        headless::setMidiAvailable(true);
        headless::clearRecords();
    }
    void TearDown() override { headless::setMidiAvailable(true); }

    // The smallest whole tune: a header of 6 bytes with format 0, one track and 96 ticks a quarter
    // note, then a track of 4 bytes holding only a delta time of 0 and the end-of-track event FF
    // 2F 00.
    const std::vector<uint8_t> tuneBytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                            'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};
    kittest::TempFile tune{"kit_tune_test.mid", tuneBytes};
};

TEST_F(Music, PlaySendsThreeCommandsInOrder) {
    {
        // The inner block ends the player's life before the commands are counted, so the
        // destructor's command is in the record.
        MusicPlayer player(nullptr);
        EXPECT_EQ(player.play(tune.name.c_str()), 1);
        EXPECT_TRUE(headless::musicPlaying());
        EXPECT_EQ(headless::musicCommands(),
                  (std::vector<std::string>{"close all", "open \"" + tune.name + "\" type sequencer alias MUSIC",
                                            "play MUSIC from 0 notify"}));
        player.stop();
        EXPECT_FALSE(headless::musicPlaying());
    }
    // Three commands from play, one from stop and one from the destructor make five.
    EXPECT_EQ(headless::musicCommands().size(), 5u) << "stop and the destructor each close all";
    EXPECT_EQ(headless::musicCommands().back(), "close all");
}

// The name went into the command unquoted, so the sequencer took "My" for the file and failed.
TEST_F(Music, ATuneWhoseNameHasBlanksIsFound) {
    // The name has two blanks in a row, so a command parser that joined or split on blanks would
    // miss the file.
    kittest::TempFile spaced("kit my  tune.mid", tuneBytes);
    MusicPlayer player(nullptr);
    EXPECT_EQ(player.play(spaced.name.c_str()), 1);
    EXPECT_TRUE(headless::musicPlaying());
}

TEST_F(Music, StopsAtTheFirstFailure) {
    // Each broken file fails for one reason: the wrong tag here, then format 7 where MIDI knows 0
    // to 2, then a track that ends after a note without the end-of-track event.
    kittest::TempFile notMidi("kit_not_midi_test.mid", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96});
    kittest::TempFile badHeader("kit_bad_midi_test.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 7, 0, 1, 0, 96});
    kittest::TempFile badTrack("kit_bad_track_test.mid", {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                                                          'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0x90, 60, 100});
    const std::string longName(300, 'a');
    struct Case {
        const char* name;
        std::string file;
        bool midi;
        size_t commandsSent;
    };
    // Two commands mean that close all and open went out and the open failed, so play was never
    // sent. One means that the name could not be put into an open command, and only close all was
    // sent.
    const Case cases[] = {
        {"missing file", "kit_no_such_tune.mid", true, 2},
        {"not a MIDI file", notMidi.name, true, 2},
        {"bad MIDI format", badHeader.name, true, 2},
        {"a track without its end", badTrack.name, true, 2},
        {"no sequencer", tune.name, false, 2},
        {"name too long for the command", longName, true, 1},
        {"name with a double quote, which no command can carry", "kit \"tune\".mid", true, 1},
    };
    for (const Case& c : cases) {
        headless::setMidiAvailable(c.midi);
        MusicPlayer player(nullptr);
        // Clearing after the player is built drops the close all that the previous pass's
        // destructor sent, so the count holds only what this play sends.
        headless::clearRecords();
        EXPECT_EQ(player.play(c.file.c_str()), 0) << c.name;
        EXPECT_EQ(headless::musicCommands().size(), c.commandsSent) << c.name;
        EXPECT_FALSE(headless::musicPlaying()) << c.name;
    }
}

// A tune whose header passes but whose tracks are broken played silently while the README calls a
// damaged tune a failed start: the check walks every track's events.
TEST(MusicCheck, EveryTrackIsWalkedToItsEnd) {
    auto tuneOf = [](unsigned tracks, const std::vector<std::vector<uint8_t>>& chunks) {
        // The header's track count is the argument and not the number of chunks, so that the two
        // can disagree. It is written as a single low byte, which limits it to 255.
        std::vector<uint8_t> bytes = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, uint8_t(tracks), 0, 96};
        for (const auto& chunk : chunks) bytes.insert(bytes.end(), chunk.begin(), chunk.end());
        return bytes;
    };
    // A chunk of that kind with its events; the length is the events' own unless given.
    auto chunk = [](const char* id, const std::vector<uint8_t>& events, long length = -1) {
        // A length of -1 means the true size of the events; a given one lets a chunk claim more
        // than it holds.
        const uint32_t n = length < 0 ? uint32_t(events.size()) : uint32_t(length);
        std::vector<uint8_t> bytes(id, id + 4);
        // Chunk lengths in MIDI files are big-endian, so the top byte goes first.
        for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back(uint8_t(n >> shift));
        bytes.insert(bytes.end(), events.begin(), events.end());
        return bytes;
    };
    auto track = [&](const std::vector<uint8_t>& events, long length = -1) { return chunk("MTrk", events, length); };
    const std::vector<uint8_t> end = {0, 0xFF, 0x2F, 0};
    // The events are taken by value, so the end is added to a copy of its own.
    auto withEnd = [&](std::vector<uint8_t> events) {
        events.insert(events.end(), end.begin(), end.end());
        return events;
    };
    std::vector<uint8_t> real;
    // The tune is opened by a relative name, so the test needs a working directory that holds it.
    ASSERT_TRUE(kit::readWholeFile("Music.Mid", real));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool whole;
    };
    // In the running status case 0x83 0x60 is a delta time of 3 * 128 + 96 = 480, and the 62, 100
    // after it reuses the note-on 0x90. A delta time may take four bytes at most, so five are
    // refused. Bytes behind the end event are allowed, but a length that runs past its track or
    // the file is not. Most broken cases still carry a proper end, so they fail for the fault they
    // are named after.
    const Case cases[] = {
        {"TheGamesTune", real, true},
        {"OnlyAnEnd", tuneOf(1, {track(end)}), true},
        {"NotesInRunningStatus", tuneOf(1, {track(withEnd({0, 0x90, 60, 100, 0x83, 0x60, 62, 100, 0, 0x80, 60, 0, 0, 62, 0}))}), true},
        {"ProgramChangeTempoAndSysex", tuneOf(1, {track(withEnd({0, 0xC0, 5, 0, 0xFF, 0x51, 3, 7, 0xA1, 0x20, 0, 0xF0, 2, 0x7E, 0xF7}))}), true},
        {"AnotherChunkSkipped", tuneOf(1, {chunk("XFIH", {1, 2, 3}), track(end)}), true},
        {"PaddingAfterTheEnd", tuneOf(1, {track({0, 0xFF, 0x2F, 0, 0, 0})}), true},
        {"FewerTracksThanTheHeaderSays", tuneOf(2, {track(end)}), false},
        {"TrackLongerThanTheFile", tuneOf(1, {track(end, 64)}), false},
        {"NoEndOfTrack", tuneOf(1, {track({0, 0x90, 60, 100})}), false},
        {"DataWithoutStatus", tuneOf(1, {track(withEnd({0, 60, 100}))}), false},
        {"StatusWhereDataBelongs", tuneOf(1, {track(withEnd({0, 0x90, 0x90, 100}))}), false},
        {"MessageCutByTheTrackEnd", tuneOf(1, {track({0, 0x90, 60})}), false},
        {"DeltaTimeOfFiveBytes", tuneOf(1, {track(withEnd({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 100}))}), false},
        {"MetaLongerThanItsTrack", tuneOf(1, {track({0, 0xFF, 0x01, 0x7F, 'a'})}), false},
        {"SysexLongerThanItsTrack", tuneOf(1, {track({0, 0xF0, 0x7F, 0x7E})}), false},
        {"SystemCommonMessage", tuneOf(1, {track(withEnd({0, 0xF2, 1, 2}))}), false},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::isStandardMidiFile(c.bytes), c.whole) << c.name;
}

// Talks to the fake sequencer directly, without MusicPlayer, to pin down the rules the player's
// command order relies on: 0 is success, play needs the alias, and an alias can be opened once
// until it is closed.
TEST_F(Music, SequencerNeedsAnOpenTuneToPlay) {
    // Closing succeeds even when nothing is open, which lets the player send it first each time.
    EXPECT_EQ(musicdev::sendCommand("close all", nullptr), 0u);
    EXPECT_NE(musicdev::sendCommand("play MUSIC from 0 notify", nullptr), 0u);
    const std::string open = "open " + tune.name + " type sequencer alias MUSIC";
    EXPECT_EQ(musicdev::sendCommand(open.c_str(), nullptr), 0u);
    EXPECT_NE(musicdev::sendCommand(open.c_str(), nullptr), 0u) << "the alias is taken";
    EXPECT_EQ(musicdev::sendCommand("play MUSIC from 0 notify", nullptr), 0u);
    EXPECT_TRUE(headless::musicPlaying());
    // Closing also stops the tune that is playing.
    EXPECT_EQ(musicdev::sendCommand("close all", nullptr), 0u);
    EXPECT_FALSE(headless::musicPlaying());
}

}  // namespace
