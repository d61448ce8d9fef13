// tests/web/web_music_test.cpp -- the web kit's sequencer under Node: the game's player finds a tune
// whose name has blanks (the name went into the command unquoted, and "my" was taken for the file),
// on a stand-in synthesizer (web_music_test_pre.js) since only the tune's handing over is looked at.
#include <cstdio>
#include <fstream>
#include <string>

#include "kit/sound.h"

namespace {

const unsigned char Tune[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,
                              'M', 'T', 'r', 'k', 0, 0, 0, 4, 0, 0xFF, 0x2F, 0};

int failures = 0;

void expect(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "web_music_test: %s\n", what);
    ++failures;
}

}  // namespace

int main() {
    const std::string spaced = "/tmp/my  tune.mid";
    std::ofstream(spaced, std::ios::binary).write(reinterpret_cast<const char*>(Tune), sizeof Tune);
    {
        MusicPlayer player(nullptr);
        expect(player.play(spaced.c_str()) == 1, "a tune whose name has blanks is not played");
        expect(player.play("/tmp/my") == 0, "a missing tune is played");
    }
    if (failures == 0) std::printf("web_music_test: a tune whose name has blanks is found and played\n");
    return failures == 0 ? 0 : 1;
}
