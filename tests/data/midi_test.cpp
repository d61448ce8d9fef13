// tests/data/midi_test.cpp -- the tune parses as a Standard MIDI File and lasts what it says.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "data_files.h"

namespace {

// The tune's length as docs/data.md states it, in seconds.
constexpr double StatedSeconds = 81.6;

struct Note {
    int channel, key;
};

// A strict reader of format 1 files: every chunk and event must be whole, every track must end with
// its end-of-track event, and every note that starts must stop.
struct Smf {
    // One Smf serves one parse: nothing resets these fields, and the maps, sets and counts gather
    // over all tracks. After a successful parse, division holds the ticks per quarter note.
    int format = -1, trackCount = 0, division = 0;
    // Ordered by tick for seconds(); a later tempo at the same tick replaces the earlier one,
    // whichever track it came from.
    std::map<uint64_t, uint32_t> tempos;  // tick -> microseconds per quarter
    uint64_t lastTick = 0;
    std::set<int> channelsWithNotes;
    std::set<int> programs;
    int hangingNotes = 0;
    std::string error;

    // Big-endian read of n bytes, unchecked, so the caller must know they exist. The bytes 07 A1
    // 20 give 500000.
    static uint32_t be(const std::vector<uint8_t>& b, size_t at, int n) {
        uint32_t v = 0;
        for (int i = 0; i < n; ++i) v = v << 8 | b[at + i];
        return v;
    }

    bool parse(const std::vector<uint8_t>& b) {
        if (b.size() < 14 || std::string(b.begin(), b.begin() + 4) != "MThd" || be(b, 4, 4) != 6)
            return fail("no MThd header");
        format = int(be(b, 8, 2));
        trackCount = int(be(b, 10, 2));
        division = int(be(b, 12, 2));
        // The top bit would mean SMPTE frames; without it the value counts ticks per quarter note,
        // which seconds() divides by.
        if (division & 0x8000) return fail("SMPTE time is not expected");
        size_t at = 14;
        for (int t = 0; t < trackCount; ++t) {
            if (at + 8 > b.size() || std::string(b.begin() + at, b.begin() + at + 4) != "MTrk")
                return fail("missing MTrk " + std::to_string(t));
            const size_t length = be(b, at + 4, 4);
            // Must come before track(), which checks its reads only against the end it is given.
            if (at + 8 + length > b.size()) return fail("track runs past the file");
            if (!track(b, at + 8, at + 8 + length)) return false;
            at += 8 + length;
        }
        // fail() returns false, so this both records the error and yields the result.
        return at == b.size() || fail("bytes after the last track");
    }

    bool track(const std::vector<uint8_t>& b, size_t at, size_t end) {
        uint64_t tick = 0;
        uint8_t status = 0;
        // Counts per channel and key, so two overlapping notes of one key need two note offs. The
        // map is local, so a note must stop in the track that started it.
        std::map<std::pair<int, int>, int> sounding;
        bool ended = false;
        while (at < end) {
            if (ended) return fail("events after end of track");
            uint32_t delta = 0;
            for (int i = 0;; ++i) {
                // Each byte holds seven bits, and its top bit says another follows: 81 48 gives 1
                // * 128 + 72 = 200. A fifth byte is refused.
                if (at >= end || i == 4) return fail("bad delta time");
                const uint8_t byte = b[at++];
                delta = delta << 7 | (byte & 0x7F);
                if (!(byte & 0x80)) break;
            }
            tick += delta;
            if (at >= end) return fail("event cut short");
            // With the top bit clear, the byte is already data: it stays unread here and the
            // previous status applies again.
            if (b[at] & 0x80) status = b[at++];
            else if (!status) return fail("running status without a status");
            if (status == 0xFF) {
                if (at + 2 > end) return fail("meta cut short");
                const uint8_t type = b[at];
                const size_t len = b[at + 1];  // the writer's meta events are all short
                if (at + 2 + len > end) return fail("meta runs past the track");
                if (type == 0x51) {
                    if (len != 3) return fail("bad tempo");
                    tempos[tick] = be(b, at + 2, 3);
                }
                if (type == 0x2F) ended = true;
                at += 2 + len;
                // A meta event ends running status, so the next event must bring its own status
                // byte.
                status = 0;
                continue;
            }
            if (status == 0xF0 || status == 0xF7) return fail("sysex is not expected");
            const int kind = status >> 4, channel = status & 15;
            // Program change and channel pressure carry one data byte, the other channel messages
            // two.
            const int size = (kind == 0xC || kind == 0xD) ? 1 : 2;
            if (at + size > end) return fail("channel event cut short");
            for (int i = 0; i < size; ++i)
                if (b[at + i] & 0x80) return fail("data byte with its top bit set");
            // A note on with velocity 0 means note off and falls through to the next branch.
            if (kind == 0x9 && b[at + 1] > 0) {
                ++sounding[{channel, b[at]}];
                channelsWithNotes.insert(channel);
            } else if (kind == 0x8 || kind == 0x9) {
                // The count is compared before it drops. A key never started is created at 0 and
                // fails at once, so no count is negative when the track ends well.
                if (sounding[{channel, b[at]}]-- <= 0) return fail("note off without a note on");
            } else if (kind == 0xC) {
                programs.insert(b[at]);
            }
            at += size;
        }
        if (!ended) return fail("track without an end");
        for (const auto& s : sounding) hangingNotes += s.second;
        // Tracks play side by side from tick 0, so the tune lasts as long as its longest track,
        // not their sum.
        if (tick > lastTick) lastTick = tick;
        return true;
    }

    // Adds up stretches of constant tempo. With division 480, a change to 1000000 at tick 960 and
    // a last tick of 1440, it gives 1.0 + 1.0 = 2 seconds.
    double seconds() const {
        double total = 0;
        uint64_t tick = 0;
        uint32_t tempo = 500000;  // the default before any tempo event
        for (const auto& [at, value] : tempos) {
            // A tempo set at or after the last tick governs no time, and stopping here keeps the
            // unsigned subtraction below from wrapping.
            if (at >= lastTick) break;
            total += double(at - tick) * tempo / division / 1e6;
            tick = at;
            tempo = value;
        }
        return total + double(lastTick - tick) * tempo / division / 1e6;
    }

    bool fail(const std::string& why) {
        error = why;
        return false;
    }
};

TEST(MusicMid, IsAWellFormedFormatOneFile) {
    Smf smf;
    ASSERT_TRUE(smf.parse(datatest::fileBytes("Music.Mid"))) << smf.error;
    EXPECT_EQ(smf.format, 1);
    EXPECT_GE(smf.trackCount, 5);
    EXPECT_EQ(smf.hangingNotes, 0) << "notes still sounding at the end";
    // Melody, harmony and bass on their own channels, drums on channel 10.
    EXPECT_TRUE(smf.channelsWithNotes.count(9));
    EXPECT_GE(smf.channelsWithNotes.size(), 4u);
    EXPECT_GE(smf.programs.size(), 3u);
}

TEST(MusicMid, LastsTheStatedLength) {
    Smf smf;
    ASSERT_TRUE(smf.parse(datatest::fileBytes("Music.Mid"))) << smf.error;
    EXPECT_GE(smf.tempos.size(), 2u) << "the ending slows down";
    EXPECT_NEAR(smf.seconds(), StatedSeconds, 0.5);
    // These limits hold on their own, even if StatedSeconds is changed along with the tune.
    EXPECT_GE(smf.seconds(), 60.0);
    EXPECT_LE(smf.seconds(), 120.0);
}

}  // namespace
