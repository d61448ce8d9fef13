// kit/web/web_music.cpp -- the MIDI sequencer of the web build: FluidSynth compiled for the web
// (js-synthesizer, which the page sets up with its General MIDI SoundFont as Module.synth), driven by
// the same command strings as MCI.
#include <emscripten.h>

#include <string>
#include <vector>

#include "kit/music_command.h"
#include "kit/resources.h"
#include "kit/sound_device.h"

// Module.synth is the synthesizer, or a promise of it: the page starts the game before the SoundFont is
// in, and the tune then begins when it arrives (a promise that answers null has no tune to play). The
// calls answer promises too; they are chained (Module.quazoMusic, which the page may share between
// the games it plays one after the other) so a "close all" right after a "play" still stops what that
// play started, and never what a later play starts.
EM_JS(int, quazo_synth_ready, (), { return Module['synth'] ? 1 : 0; });

EM_JS(void, quazo_synth_play, (const uint8_t* data, int size), {
    var tune = HEAPU8.slice(data, data + size).buffer;
    var music = Module['quazoMusic'] || (Module['quazoMusic'] = {chain: Promise.resolve(), plays: 0});
    music.chain = music.chain
        .then(function() { return Module['synth']; })
        .then(function(synth) {
            if (!synth) return;
            return synth.addSMFDataToPlayer(tune)
                .then(function() { return synth.playPlayer(); })
                .then(function() { music.plays++; });
        })
        .catch(function(e) { console.error('the tune did not start:', e); });
});

EM_JS(void, quazo_synth_stop, (), {
    var music = Module['quazoMusic'];
    if (!Module['synth'] || !music) return;
    music.chain = music.chain
        .then(function() { return Module['synth']; })
        .then(function(synth) {
            if (!synth) return;
            synth.stopPlayer();
            return synth.resetPlayer();
        })
        .catch(function() {});
});

namespace musicdev {

namespace {

struct OpenTune {
    std::string alias;  // empty while none is open
    std::vector<uint8_t> bytes;
    bool playing = false;
};
OpenTune tune;

uint32_t open(const kit::MusicCommand& command) {
    // Without the synthesizer (or its SoundFont) the page has no MIDI device.
    if (!quazo_synth_ready()) return kit::MciNoMidiPresent;
    if (!tune.alias.empty()) return kit::MciDuplicateAlias;
    std::vector<uint8_t> bytes;
    const uint32_t read = kit::readTune(command, bytes);
    if (read != kit::MciOk) return read;
    tune.alias = command.alias;
    tune.bytes = std::move(bytes);
    return kit::MciOk;
}

uint32_t play(const kit::MusicCommand& command) {
    if (tune.alias.empty() || command.alias != tune.alias) return kit::MciInvalidDeviceName;
    // Once through, from the start; the end needs no answer, so nothing starts it again.
    if (tune.playing) quazo_synth_stop();
    quazo_synth_play(tune.bytes.data(), static_cast<int>(tune.bytes.size()));
    tune.playing = true;
    return kit::MciOk;
}

void closeAll() {
    if (tune.playing) quazo_synth_stop();
    tune = OpenTune{};
}

}  // namespace

uint32_t sendCommand(const char* command, WindowHandle) {
    return kit::runMusicCommand(command, kit::Sequencer{closeAll, open, play});
}

}  // namespace musicdev
