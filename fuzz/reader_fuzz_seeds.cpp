// fuzz/reader_fuzz_seeds.cpp -- writes the seed corpora of the bitmap, sound, music and key-script
// targets with the data generator's own writers: FOLDER/bitmap, FOLDER/wav, FOLDER/music, FOLDER/keys.
#include <array>
#include <cstdio>
#include <string>

#include "tools/datagen/audio.h"
#include "tools/datagen/bitmap_writer.h"

using namespace datagen;

namespace {

// A small picture with runs for RLE8 to code and stretches of single pixels for its literals.
Image pattern(int width, int height) {
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.set(x, y, static_cast<uint8_t>(x < width / 2 ? y * 16 : x * 7 + y));
    return image;
}

// The WAV with the sample's control bytes in front: four buffers, shots, time, a loss and a shot again.
Bytes withSchedule(const Bytes& wav) {
    Bytes out = {3, 0x10, 0x05, 0x40, 0x02, 0x00, 0x11, 0x03};
    out.insert(out.end(), wav.begin(), wav.end());
    return out;
}

// The blaster cut to `samples` samples, its data size told truthfully.
Bytes shortBlaster(size_t samples) {
    Bytes wav = makeBlasterWav();
    wav.resize(44 + samples * 2);
    const uint32_t dataSize = static_cast<uint32_t>(samples * 2);
    for (int i = 0; i < 4; ++i) wav[40 + i] = static_cast<uint8_t>(dataSize >> (8 * i));
    return wav;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: reader_fuzz_seeds FOLDER\n");
        return 1;
    }
    const std::string folder = argv[1];
    const auto& palette = gamePalette();
    std::array<Rgb, 16> sixteen{};
    for (int i = 0; i < 16; ++i) sixteen[i] = palette[static_cast<size_t>(i * 16 + 8)];
    const std::string keys[] = {
        "# walk, then fire\n1 8 kp6\n9 9 lshift kp8 0x1c\n",
        "1 96 kp2\r\n97 104 kp9\r\n\r\n105 300 lshift\r\n",
        "  3 3 kp1 kp3 kp4 kp7\n10 20 0x2A # held with a comment\n",
    };
    bool ok = writeFile(folder + "/bitmap/plain.bmp", encodeBitmap8(pattern(13, 7), palette, false)) &&
              writeFile(folder + "/bitmap/rle8.bmp", encodeBitmap8(pattern(21, 9), palette, true)) &&
              writeFile(folder + "/bitmap/sheet.bmp", encodeBitmap8(pattern(48, 32), palette, false)) &&
              writeFile(folder + "/bitmap/icon.ico", encodeIcon4(pattern(16, 16), sixteen)) &&
              writeFile(folder + "/wav/short.wav", withSchedule(shortBlaster(40))) &&
              writeFile(folder + "/wav/blaster.wav", withSchedule(makeBlasterWav())) &&
              writeFile(folder + "/music/tune.mid", makeMusicMidi());
    for (size_t i = 0; ok && i < sizeof keys / sizeof keys[0]; ++i)
        ok = writeFile(folder + "/keys/script" + std::to_string(i) + ".keys", Bytes(keys[i].begin(), keys[i].end()));
    const std::string commands[] = {"close all", "open \"Music.Mid\" type sequencer alias MUSIC",
                                    "play MUSIC from 0 notify"};
    for (size_t i = 0; ok && i < sizeof commands / sizeof commands[0]; ++i)
        ok = writeFile(folder + "/music/command" + std::to_string(i) + ".txt", Bytes(commands[i].begin(), commands[i].end()));
    if (!ok) std::fprintf(stderr, "reader_fuzz_seeds: cannot write into %s\n", folder.c_str());
    return ok ? 0 : 1;
}
