// tools/datagen/music.cpp -- "Quazo Run", the demo's tune in A minor at 140 beats a minute.
//
// The melodies are written as text: a note name with octave (C#5, Bb4) or r for a rest, a colon and
// the length in sixteenths. Chords are one name a bar. Everything else (bass, arpeggio, drums) is
// made from the chords bar by bar, so the song is changed by editing the tables below.
#include <algorithm>
#include <cstring>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/datagen/audio.h"

namespace datagen {

namespace {

constexpr int Ppq = 480;          // ticks per quarter note
constexpr int Sixteenth = Ppq / 4;
constexpr int Bar = Ppq * 4;
constexpr uint32_t Tempo = 428571;  // microseconds per quarter: 140 bpm

enum Channel { MelodyCh = 0, HarmonyCh = 1, ArpCh = 2, BassCh = 3, CounterCh = 4, DrumCh = 9 };

struct Event {
    int tick;
    int order;  // note-offs before note-ons at the same tick
    std::vector<uint8_t> data;
};

struct Track {
    std::string name;
    std::vector<Event> events;
    void note(int tick, int length, int channel, int key, int velocity) {
        events.push_back({tick, 1, {uint8_t(0x90 | channel), uint8_t(key), uint8_t(velocity)}});
        events.push_back({tick + length, 0, {uint8_t(0x80 | channel), uint8_t(key), 64}});
    }
    void control(int tick, int channel, int controller, int value) {
        events.push_back({tick, 0, {uint8_t(0xB0 | channel), uint8_t(controller), uint8_t(value)}});
    }
    void program(int tick, int channel, int program) {
        events.push_back({tick, 0, {uint8_t(0xC0 | channel), uint8_t(program)}});
    }
};

int noteNumber(const std::string& name) {
    static const int Base[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    int key = Base[name[0] - 'A'];
    size_t i = 1;
    if (name[i] == '#') ++key, ++i;
    else if (name[i] == 'b') --key, ++i;
    const int octave = name[i] - '0';
    return 12 * (octave + 1) + key;
}

// Writes a melody line from `tick`; answers the tick after its last note.
int melody(Track& track, int tick, int channel, const char* line, int velocity, int transpose = 0) {
    std::istringstream in(line);
    std::string token;
    int beat = 0;
    while (in >> token) {
        const size_t colon = token.find(':');
        const std::string pitch = token.substr(0, colon);
        const int length = std::stoi(token.substr(colon + 1)) * Sixteenth;
        if (pitch != "r") {
            // Accent the downbeats a little, and leave a breath between notes.
            const int accent = (beat % (4 * Sixteenth) == 0) ? 10 : 0;
            track.note(tick, length - Sixteenth / 4, channel, noteNumber(pitch) + transpose,
                       std::min(127, velocity + accent));
        }
        tick += length;
        beat += length;
    }
    return tick;
}

// Chords: root for the bass, three voices for the strings.
struct Chord {
    const char* name;
    int root;          // MIDI key of the bass root, octave 2
    int voices[3];     // string voicing
};
const Chord Chords[] = {
    {"Am", 45, {57, 60, 64}}, {"F", 41, {57, 60, 65}}, {"C", 48, {55, 60, 64}}, {"G", 43, {55, 59, 62}},
    {"E", 40, {56, 59, 64}},  {"Dm", 38, {57, 62, 65}}, {"Bb", 46, {58, 62, 65}},
};
const Chord& chord(const std::string& name) {
    for (const Chord& c : Chords)
        if (name == c.name) return c;
    return Chords[0];
}

// The themes, two bars to a line.
const char* ThemeA =
    "A4:2 C5:2 E5:2 A5:4 G5:2 E5:4  F5:3 E5:1 C5:4 A4:4 C5:4 "
    "G5:2 E5:2 C5:2 G5:4 A5:2 G5:4  D5:6 B4:2 G4:4 B4:4 "
    "A4:2 C5:2 E5:2 A5:4 B5:2 C6:4  C6:3 B5:1 A5:4 F5:4 A5:4 "
    "B5:2 A5:2 G5:2 D5:4 G5:2 B5:4  B5:8 G#5:4 E5:4";
const char* ThemeA2 =
    "A5:2 E5:2 A5:2 C6:4 B5:2 A5:4  F5:2 A5:2 C6:4 F6:4 E6:4 "
    "E6:2 D6:2 C6:2 G5:4 C6:2 E6:4  D6:6 B5:2 G5:4 D6:4 "
    "C6:2 B5:2 A5:2 E5:4 A5:2 C6:4  F6:3 E6:1 C6:4 A5:4 C6:4 "
    "B5:2 C6:2 D6:2 B5:4 G5:2 D6:4  E6:8 B5:4 G#5:4";
const char* ThemeB =
    "D5:4 F5:4 A5:6 G5:2  E5:4 C5:4 A4:8 "
    "F5:2 G5:2 A5:2 C6:4 A5:2 F5:4  G#5:6 A5:2 B5:8 "
    "D6:4 C6:2 A5:2 F5:4 A5:4  C6:4 B5:2 A5:2 E5:8 "
    "D5:2 F5:2 Bb5:4 A5:2 F5:2 D5:4  E5:4 G#5:4 B5:4 E6:4";
// A counter-line for the last chorus, under the lead.
const char* Counter =
    "E4:8 C4:8  A3:8 C4:8  G3:8 E4:8  D4:8 B3:8 "
    "E4:8 A4:8  F4:8 A4:8  D4:8 G4:8  G#4:16";

struct Section {
    const char* chords;  // one a bar
    const char* lead;    // null: no melody
    int leadTranspose;
    bool drums, halfTime, arp, counter;
};

const Section Song[] = {
    {"Am Am F G", nullptr, 0, true, true, true, false},                      // intro
    {"Am F C G Am F G E", ThemeA, 0, true, false, true, false},             // A
    {"Am F C G Am F G E", ThemeA2, 0, true, false, true, false},            // A, higher
    {"Dm Am F E Dm Am Bb E", ThemeB, 0, true, false, true, false},          // B
    {"Am F G E", nullptr, 0, true, true, true, false},                      // breakdown
    {"Am F C G Am F G E", ThemeA2, 0, true, false, true, true},            // last chorus
    {"Dm Am Bb E", nullptr, 0, true, false, true, false},                   // outro, building to the end
};

// General MIDI drum keys.
constexpr int Kick = 36, Snare = 38, ClosedHat = 42, OpenHat = 46, Crash = 49, Ride = 51;
constexpr int TomLow = 45, TomMid = 47, TomHigh = 50;

void drumBar(Track& t, int bar0, bool halfTime, bool fill, bool crash) {
    for (int s = 0; s < 16; ++s) {
        const int tick = bar0 + s * Sixteenth;
        if (fill && s >= 8) {
            static const int Fill[8] = {Snare, Snare, TomHigh, TomHigh, TomMid, TomMid, TomLow, Snare};
            t.note(tick, Sixteenth, DrumCh, Fill[s - 8], 80 + s * 3);
            if (s == 8 || s == 12) t.note(tick, Sixteenth, DrumCh, Kick, 100);
            continue;
        }
        if (halfTime) {
            if (s == 0 || s == 10) t.note(tick, Sixteenth, DrumCh, Kick, 110);
            if (s == 8) t.note(tick, Sixteenth, DrumCh, Snare, 105);
            if (s % 4 == 0) t.note(tick, Sixteenth, DrumCh, Ride, 70);
        } else {
            if (s == 0 || s == 6 || s == 8 || s == 11) t.note(tick, Sixteenth, DrumCh, Kick, s == 0 ? 118 : 104);
            if (s == 4 || s == 12) t.note(tick, Sixteenth, DrumCh, Snare, 112);
            if (s % 2 == 0) t.note(tick, Sixteenth, DrumCh, s == 14 ? OpenHat : ClosedHat, s % 4 == 0 ? 84 : 64);
        }
    }
    if (crash) t.note(bar0, Ppq, DrumCh, Crash, 110);
}

void bassBar(Track& t, int bar0, const Chord& c, bool halfTime) {
    // Driving eighths with an octave jump and a walk up to the next bar.
    static const int Pattern[8] = {0, 0, 12, 0, 0, 7, 12, 10};
    for (int e = 0; e < 8; ++e) {
        if (halfTime && (e & 1)) continue;
        const int len = halfTime ? 2 * (Ppq / 2) : Ppq / 2;
        t.note(bar0 + e * (Ppq / 2), len - 30, BassCh, c.root + Pattern[e], e == 0 ? 112 : 96);
    }
}

void arpBar(Track& t, int bar0, const Chord& c, int velocity) {
    static const int Order[8] = {0, 1, 2, 1, 0, 1, 2, 3};
    for (int s = 0; s < 16; ++s) {
        const int idx = Order[s % 8];
        const int key = idx == 3 ? c.voices[0] + 12 : c.voices[idx] + 12;
        t.note(bar0 + s * Sixteenth, Sixteenth - 10, ArpCh, key, velocity + (s % 4 == 0 ? 8 : 0));
    }
}

std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    std::string w;
    while (in >> w) out.push_back(w);
    return out;
}

void putVarLen(Bytes& out, uint32_t value) {
    uint8_t buf[5];
    int n = 0;
    buf[n++] = value & 0x7F;
    while (value >>= 7) buf[n++] = static_cast<uint8_t>((value & 0x7F) | 0x80);
    while (n) put8(out, buf[--n]);
}

void meta(Track& t, int tick, int type, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> e = {0xFF, uint8_t(type)};
    e.push_back(uint8_t(data.size()));
    e.insert(e.end(), data.begin(), data.end());
    t.events.push_back({tick, 0, e});
}

void name(Track& t, const std::string& text) { meta(t, 0, 0x03, std::vector<uint8_t>(text.begin(), text.end())); }

Bytes encodeTrack(Track& t, int endTick) {
    std::stable_sort(t.events.begin(), t.events.end(), [](const Event& a, const Event& b) {
        return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
    });
    Bytes body;
    int last = 0;
    for (const Event& e : t.events) {
        putVarLen(body, static_cast<uint32_t>(e.tick - last));
        body.insert(body.end(), e.data.begin(), e.data.end());
        last = e.tick;
    }
    putVarLen(body, static_cast<uint32_t>(std::max(0, endTick - last)));
    body.insert(body.end(), {0xFF, 0x2F, 0x00});
    Bytes out;
    putText(out, "MTrk");
    putBe32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace

Bytes makeMusicMidi() {
    Track tempo, lead, strings, arp, bass, counter, drums;
    name(tempo, "Quazo Run");
    meta(tempo, 0, 0x58, {4, 2, 24, 8});  // 4/4
    meta(tempo, 0, 0x59, {0, 0});         // A minor's signature: no sharps or flats
    meta(tempo, 0, 0x51, {uint8_t(Tempo >> 16), uint8_t(Tempo >> 8), uint8_t(Tempo)});
    name(lead, "Lead");
    name(strings, "Strings");
    name(arp, "Arpeggio");
    name(bass, "Bass");
    name(counter, "Counter");
    name(drums, "Drums");

    struct Voice {
        Track* track;
        int channel, program, volume, pan, reverb;
    };
    const Voice voices[] = {
        {&lead, MelodyCh, 80, 96, 64, 40},      // Lead 1 (square)
        {&strings, HarmonyCh, 48, 78, 44, 70},  // String Ensemble 1
        {&arp, ArpCh, 81, 58, 88, 50},          // Lead 2 (sawtooth)
        {&bass, BassCh, 38, 104, 64, 20},       // Synth Bass 1
        {&counter, CounterCh, 61, 80, 74, 50},  // Brass Section
        {&drums, DrumCh, 0, 104, 64, 30},
    };
    for (const Voice& v : voices) {
        if (v.channel != DrumCh) v.track->program(0, v.channel, v.program);
        v.track->control(0, v.channel, 7, v.volume);
        v.track->control(0, v.channel, 10, v.pan);
        v.track->control(0, v.channel, 91, v.reverb);
    }

    int tick = 0;
    const int sectionCount = static_cast<int>(sizeof(Song) / sizeof(Song[0]));
    for (int si = 0; si < sectionCount; ++si) {
        const Section& s = Song[si];
        const std::vector<std::string> bars = words(s.chords);
        if (s.lead) melody(lead, tick, MelodyCh, s.lead, 92, s.leadTranspose);
        if (s.counter) melody(counter, tick, CounterCh, Counter, 70);
        for (size_t b = 0; b < bars.size(); ++b) {
            const int bar0 = tick + static_cast<int>(b) * Bar;
            const Chord& c = chord(bars[b]);
            for (int v = 0; v < 3; ++v) strings.note(bar0, Bar - 20, HarmonyCh, c.voices[v], s.halfTime ? 62 : 72);
            bassBar(bass, bar0, c, s.halfTime);
            if (s.arp) arpBar(arp, bar0, c, s.halfTime ? 60 : 70);
            const bool lastBar = b + 1 == bars.size();
            if (s.drums) drumBar(drums, bar0, s.halfTime, lastBar, b == 0 && si > 0);
        }
        tick += static_cast<int>(bars.size()) * Bar;
    }

    // The end: everyone on a long A minor chord with a crash, slowing down into it.
    const int endChord = tick;
    const uint32_t slower[3] = {480000, 540000, 620000};
    for (int i = 0; i < 3; ++i)
        meta(tempo, endChord - Bar + i * Ppq, 0x51,
             {uint8_t(slower[i] >> 16), uint8_t(slower[i] >> 8), uint8_t(slower[i])});
    const int hold = Bar * 2;
    for (int k : {57, 60, 64, 69}) strings.note(endChord, hold, HarmonyCh, k, 90);
    lead.note(endChord, hold, MelodyCh, 69, 100);
    counter.note(endChord, hold, CounterCh, 57, 90);
    bass.note(endChord, hold, BassCh, 33, 118);
    drums.note(endChord, Ppq * 2, DrumCh, Crash, 120);
    drums.note(endChord, Ppq, DrumCh, Kick, 120);
    const int end = endChord + hold + Ppq;

    std::vector<Track*> tracks = {&tempo, &lead, &strings, &arp, &bass, &counter, &drums};
    Bytes out;
    putText(out, "MThd");
    putBe32(out, 6);
    putBe16(out, 1);
    putBe16(out, static_cast<uint32_t>(tracks.size()));
    putBe16(out, Ppq);
    for (Track* t : tracks) {
        const Bytes chunk = encodeTrack(*t, end);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

}  // namespace datagen
