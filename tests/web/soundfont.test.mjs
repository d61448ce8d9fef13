// soundfont.test.mjs -- the SoundFont the page loads is cut to what the tune plays
// (app/web/trim-soundfont.mjs): each tune below, rendered by the page's own FluidSynth build through
// the whole font and through the cut one, must come out the same, sample for sample.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';

import { distDir, sourceRoot } from './harness.mjs';
import { trimSoundFont } from '../../app/web/trim-soundfont.mjs';

const nodeModules = process.env.QUAZO_WEB_NODE_MODULES || join(sourceRoot, 'build', 'web', 'npm', 'node_modules');
const fullFont = readFileSync(process.env.QUAZO_SOUNDFONT || '/usr/share/sounds/sf2/TimGM6mb.sf2');
const servedFont = readFileSync(process.env.QUAZO_WEB_SOUNDFONT || join(dirname(distDir), 'app', 'web', 'TimGM6mb-Music.sf2'));
const gameTune = readFileSync(join(process.env.QUAZO_WEB_STAGE || join(dirname(distDir), 'web-files'), 'Music.Mid'));

// FluidSynth as the page has it, in Node: the library sets itself up as the global Module.
const require = createRequire(join(nodeModules, 'noop.js'));
globalThis.Module = require('js-synthesizer/externals/libfluidsynth-2.4.6.js');
const JSSynth = require('js-synthesizer');

const Rate = 44100;
const arrayBuffer = (bytes) => bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.length);

// The tune through the font, both channels one after the other per block, to its end.
async function render(font, tune) {
  await JSSynth.waitForReady();
  // Its notes on stubs and on channels whose first preset the cut font lacks say nothing of the sound.
  JSSynth.disableLogging();
  const synth = new JSSynth.Synthesizer();
  synth.init(Rate);
  await synth.loadSFont(arrayBuffer(font));
  await synth.addSMFDataToPlayer(arrayBuffer(tune));
  await synth.playPlayer();
  const blocks = [];
  const left = new Float32Array(4096);
  const right = new Float32Array(4096);
  for (let frames = 0; synth.isPlayerPlaying() && frames < Rate * 300; frames += left.length) {
    synth.render([left, right]);
    blocks.push(Buffer.from(left.buffer.slice(0)), Buffer.from(right.buffer.slice(0)));
  }
  synth.close();
  return Buffer.concat(blocks);
}

// A type 1 MIDI file at 480 ticks a beat; each track a list of [delta, ...event bytes].
function midi(...tracks) {
  const number = (value) => {
    const bytes = [value & 0x7f];
    while ((value >>= 7)) bytes.unshift((value & 0x7f) | 0x80);
    return bytes;
  };
  const chunks = tracks.map((events) => {
    const body = Buffer.from(events.concat([[480, 0xff, 0x2f, 0]]).flatMap(([delta, ...bytes]) => [...number(delta), ...bytes]));
    const header = Buffer.from('MTrk\0\0\0\0', 'latin1');
    header.writeUInt32BE(body.length, 4);
    return Buffer.concat([header, body]);
  });
  const header = Buffer.from([0x4d, 0x54, 0x68, 0x64, 0, 0, 0, 6, 0, 1, 0, tracks.length, 0x01, 0xe0]);
  return Buffer.concat([header, ...chunks]);
}
const note = (channel, key, velocity, length = 240) => [[0, 0x90 | channel, key, velocity], [length, 0x80 | channel, key, 0]];
// A track from events at absolute ticks.
const at = (...events) => events.map(([tick, ...bytes], i) => [tick - (i ? events[i - 1][0] : 0), ...bytes]);

// Program changes on one track a tick before or after notes on another, each pair a tick further
// along than the last, so that some pair meets in one run of the player (which takes the tracks in
// turn): the note may then sound with the program the ticks alone do not give it.
function programsNearNotes(noteAfterChange) {
  const notes = [[0, 0x90, 60, 100], [240, 0x80, 60, 0]];
  const changes = [];
  [[40, 96], [0, 24], [40, 100], [0, 28]].forEach(([program, key], i) => {
    const tick = 480 * (i + 1) + i;
    const noteTick = noteAfterChange ? tick + 1 : tick - 1;
    changes.push([tick, 0xc0, program]);
    notes.push([noteTick, 0x90, key, 100], [noteTick + 120, 0x80, key, 0]);
  });
  return noteAfterChange ? midi(at(...notes), at(...changes)) : midi(at(...changes), at(...notes));
}

// Each tune, and what it shows of the choice of presets and zones.
const tunes = [
  { name: 'the game\'s tune, through the font the page serves', tune: gameTune, cut: servedFont },
  { name: 'a piano, as a channel plays with no program chosen', tune: midi([...note(0, 60, 100), ...note(0, 72, 50)]) },
  { name: 'a program changed by another track between two notes',
    tune: midi([...note(0, 60, 100), [480, 0x90, 67, 90], [240, 0x80, 67, 0]], [[480, 0xc0, 40]]) },
  { name: 'a program changed by a later track a tick before a note', tune: programsNearNotes(true) },
  { name: 'a program changed by an earlier track a tick after a note', tune: programsNearNotes(false) },
  { name: 'a bank the font lacks, which falls back to bank 0', tune: midi([[0, 0xb1, 0, 5], [0, 0xc1, 19], ...note(1, 55, 80)]) },
  { name: 'a drum kit the font lacks, which falls back to the standard kit',
    tune: midi([[0, 0xc9, 77], [0, 0x99, 36, 100], [120, 38, 90], [120, 42, 70], [240, 0x89, 36, 0]]) },
  { name: 'the extreme keys and velocities', tune: midi([[0, 0xc2, 73], ...note(2, 0, 1), ...note(2, 127, 127), ...note(2, 21, 64)]) },
];

for (const { name, tune, cut } of tunes) {
  test(`${name} sounds the same through the cut SoundFont`, async () => {
    const smaller = cut || trimSoundFont(fullFont, tune);
    const [whole, trimmed] = [await render(fullFont, tune), await render(smaller, tune)];
    const samples = new Float32Array(whole.buffer, whole.byteOffset, whole.length / 4);
    const peak = samples.reduce((most, s) => Math.max(most, Math.abs(s)), 0);
    assert.ok(peak > 0.001, `the tune is heard (loudest sample ${peak})`);
    assert.equal(trimmed.length, whole.length, 'as long');
    assert.ok(trimmed.equals(whole), 'the same samples');
    assert.ok(smaller.length < fullFont.length / 4, `${smaller.length} bytes of ${fullFont.length}`);
    console.log(`${name}: ${(whole.length / 8 / Rate).toFixed(1)} s rendered alike through ` +
                `${smaller.length} bytes of SoundFont instead of ${fullFont.length} ` +
                `(${((100 * smaller.length) / fullFont.length).toFixed(1)} %)`);
  });
}

test('a damaged SoundFont or tune is refused with the reason', () => {
  const refusals = [
    { font: fullFont.subarray(0, 100000), tune: gameTune, reason: /runs past its end/ },
    { font: Buffer.from('RIFF\x04\0\0\0WAVE', 'latin1'), tune: gameTune, reason: /not a SoundFont 2 file/ },
    { font: fullFont, tune: gameTune.subarray(0, 200), reason: /ends inside a chunk/ },
    { font: fullFont, tune: Buffer.from('not a tune at all'), reason: /not a MIDI file/ },
  ];
  for (const { font, tune, reason } of refusals) assert.throws(() => trimSoundFont(font, tune), reason);
});
