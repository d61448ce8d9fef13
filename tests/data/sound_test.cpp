// tests/data/sound_test.cpp -- the firing sound: header fields the kit reads, length, no clicks.
#include <gtest/gtest.h>

#include <cstdlib>

#include "data_files.h"
#include "kit/sound.h"

namespace {

// Checks the firing sound first through the kit's header reader and then through the raw bytes,
// and last by its samples. The sample test relies on the mono 16-bit format at 22050 Hz that the
// header test establishes.
TEST(BlasterWav, HasTheCanonicalHeaderTheKitReads) {
    const std::vector<uint8_t> bytes = datatest::fileBytes("BLASTER.WAV");
    WavHeader header;
    ASSERT_TRUE(readWavHeader(bytes.data(), bytes.size(), header));
    EXPECT_EQ(header.channels, 1);
    EXPECT_EQ(header.sampleRate, 22050u);
    EXPECT_EQ(header.bitsPerSample, 16);
    EXPECT_EQ(header.blockAlign, 2);
    // Sound data must fill the rest of the file, so no further chunk may follow it.
    EXPECT_EQ(header.dataSize, bytes.size() - WavHeaderSize);
    // The tags too, for players other than the kit.
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    // The RIFF size leaves out its own tag and size field, 8 bytes.
    EXPECT_EQ(datatest::le32(bytes, 4), bytes.size() - 8);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(datatest::le16(bytes, 20), 1);  // PCM
    EXPECT_EQ(std::string(bytes.begin() + 36, bytes.begin() + 40), "data");
    // Bytes per second: 22050 * 2 = 44100.
    EXPECT_EQ(datatest::le32(bytes, 28), header.sampleRate * header.blockAlign);
}

TEST(BlasterWav, IsAShortShotWithoutClicks) {
    const std::vector<uint8_t> bytes = datatest::fileBytes("BLASTER.WAV");
    ASSERT_GT(bytes.size(), WavHeaderSize);
    const size_t samples = (bytes.size() - WavHeaderSize) / 2;
    const double seconds = double(samples) / 22050;
    EXPECT_GE(seconds, 0.2);
    EXPECT_LE(seconds, 0.4);
    // The cast restores the sign: FFFF becomes -1, not 65535.
    auto sample = [&](size_t i) { return static_cast<int16_t>(datatest::le16(bytes, WavHeaderSize + 2 * i)); };
    EXPECT_EQ(sample(0), 0);
    EXPECT_EQ(sample(samples - 1), 0);
    // Faded in and out: small steps near both ends, and loud in between.
    int peak = 0;
    // Widening to int first lets -32768 have a magnitude of 32768.
    for (size_t i = 0; i < samples; ++i) peak = std::max(peak, std::abs(int(sample(i))));
    EXPECT_GT(peak, 16000);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_LT(std::abs(int(sample(i))), 2500) << "sample " << i;
        EXPECT_LT(std::abs(int(sample(samples - 1 - i))), 2500) << "sample from the end " << i;
    }
}

}  // namespace
