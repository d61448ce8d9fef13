// trim-soundfont.mjs -- a SoundFont cut to what one tune plays: node trim-soundfont.mjs FONT.sf2
// TUNE.mid OUT.sf2. Keeps the presets the tune's channels select, of their zones those that one of
// the tune's notes (key and velocity) falls in, the instruments and zones those reach, and the
// samples those name, each with the sample data around it as it was. FluidSynth picks a note's voices
// by its preset, key and velocity alone, so the tune sounds the same, sample for sample, through the
// smaller font; the browser test renders both and compares. The output is written beside itself and
// renamed into place whole.
import { readFileSync, renameSync, writeFileSync } from 'node:fs';

function fail(what) {
  throw new Error(what);
}

// --- The tune: every note with the preset its channel had when it sounded. ---

// FluidSynth's player runs once every 64 frames of sound and takes each track in turn up to the
// present tick, so a program change in one track and a note in another closer than one run (64
// frames at 3000 Hz, the lowest rate a page's audio may have, and a tick for the rounding) may meet in
// either order. Such a note is given every preset its channel has around it.
const PlayerRunMs = (64 / 3000) * 1000;

// Each note-on (velocity > 0) as { bank, program, key, velocity }, by time, then by track, then by
// place in the track; a note near another track's preset change once for each preset it may meet.
// Banks are chosen by controller 0 alone, and channel 10 plays bank 128, as FluidSynth does by default.
export function notesOfTune(bytes) {
  const at = (offset, length) => {
    if (offset < 0 || offset + length > bytes.length) fail('the tune ends inside a chunk');
    return offset;
  };
  if (bytes.length < 14 || bytes.toString('latin1', 0, 4) !== 'MThd') fail('the tune is not a MIDI file');
  const headerLength = bytes.readUInt32BE(4);
  const tracks = bytes.readUInt16BE(10);
  const events = [];
  let offset = 8 + headerLength;
  for (let track = 0; track < tracks; ++track) {
    at(offset, 8);
    const length = bytes.readUInt32BE(offset + 4);
    const isTrack = bytes.toString('latin1', offset, offset + 4) === 'MTrk';
    let p = offset + 8;
    const end = at(p, length) + length;
    offset = end;
    if (!isTrack) continue;
    const number = () => {
      let value = 0;
      for (let i = 0; i < 4; ++i) {
        const byte = bytes[at(p++, 1)];
        value = value * 128 + (byte & 0x7f);
        if (!(byte & 0x80)) return value;
      }
      return fail('a number in the tune is longer than four bytes');
    };
    let tick = 0;
    let running = 0;
    for (let order = 0; p < end; ++order) {
      tick += number();
      let status = bytes[at(p, 1)];
      if (status & 0x80) ++p;
      else if (running) status = running;
      else fail('a tune event without a status');
      if (status === 0xff || status === 0xf0 || status === 0xf7) {
        const type = status === 0xff ? bytes[at(p++, 1)] : 0;
        const length = number();
        if (status === 0xff && type === 0x51 && length === 3) {
          events.push({ tick, track, order, kind: 'tempo', microseconds: bytes.readUIntBE(at(p, 3), 3) });
        }
        p += length;
        continue;
      }
      if (status > 0xf0) continue;
      running = status;
      const kind = status & 0xf0;
      const first = bytes[at(p++, 1)];
      const second = kind === 0xc0 || kind === 0xd0 ? 0 : bytes[at(p++, 1)];
      events.push({ tick, track, order, channel: status & 0x0f, kind, first, second });
    }
  }
  events.sort((a, b) => a.tick - b.tick || a.track - b.track || a.order - b.order);
  const division = bytes.readUInt16BE(12);
  const tickMs = (microseconds) => (division & 0x8000 ? 1000 / ((256 - (division >> 8)) * (division & 0xff) || 1)
    : microseconds / 1000 / (division || 1));
  // Each channel's presets in turn, from where it starts (bank 0 or 128, program 0), with when and
  // by which track each was chosen.
  const presets = Array.from({ length: 16 }, (unused, channel) => [{ ms: -Infinity, track: -1, bank: channel === 9 ? 128 : 0, program: 0 }]);
  const played = [];
  let tempo = 500000;
  let ms = 0;
  let lastTick = 0;
  for (const e of events) {
    ms += (e.tick - lastTick) * tickMs(tempo);
    lastTick = e.tick;
    if (e.kind === 'tempo') {
      tempo = e.microseconds;
      continue;
    }
    const history = presets[e.channel];
    const now = history[history.length - 1];
    if (e.kind === 0xc0 || (e.kind === 0xb0 && e.first === 0)) {
      const program = e.kind === 0xc0 ? e.first : now.program;
      const bank = e.channel === 9 ? 128 : e.kind === 0xb0 ? e.second : now.bank;
      history.push({ ms, track: e.track, bank, program });
    } else if (e.kind === 0x90 && e.second > 0) {
      played.push({ ms, track: e.track, channel: e.channel, at: history.length - 1, slack: PlayerRunMs + tickMs(tempo),
        key: e.first, velocity: e.second });
    }
  }
  const notes = [];
  for (const note of played) {
    const history = presets[note.channel];
    const near = (i) => Math.abs(history[i].ms - note.ms) <= note.slack;
    let from = note.at;
    let to = note.at;
    while (from > 0 && near(from)) --from;
    while (to + 1 < history.length && near(to + 1)) ++to;
    const crossing = history.slice(from + 1, to + 1).some((change) => change.track !== note.track);
    const reachable = crossing ? history.slice(from, to + 1) : [history[note.at]];
    for (const { bank, program } of reachable) notes.push({ bank, program, key: note.key, velocity: note.velocity });
  }
  return notes;
}

// --- The SoundFont: RIFF chunks, and the tables of its preset data. ---

function chunks(bytes, from, to) {
  const found = new Map();
  for (let p = from; p + 8 <= to;) {
    const id = bytes.toString('latin1', p, p + 4);
    const length = bytes.readUInt32LE(p + 4);
    if (p + 8 + length > to) fail(`the SoundFont's ${id} chunk runs past its end`);
    const key = id === 'LIST' ? `LIST ${bytes.toString('latin1', p + 8, p + 12)}` : id;
    found.set(key, { at: p + 8, length });
    p += 8 + length + (length & 1);
  }
  return found;
}

// Records of a fixed size, the last of them the table's terminal one.
function table(bytes, chunk, size, read) {
  if (!chunk || chunk.length % size !== 0 || chunk.length < size) fail(`a SoundFont table of ${size}-byte records is damaged`);
  const records = [];
  for (let p = chunk.at; p < chunk.at + chunk.length; p += size) records.push({ raw: bytes.subarray(p, p + size), ...read(p) });
  return records;
}

const Generator = { instrument: 41, keyRange: 43, velocityRange: 44, sampleId: 53 };

function readFont(bytes) {
  if (bytes.length < 12 || bytes.toString('latin1', 0, 4) !== 'RIFF' || bytes.toString('latin1', 8, 12) !== 'sfbk') {
    fail('not a SoundFont 2 file');
  }
  const top = chunks(bytes, 12, Math.min(bytes.length, 8 + bytes.readUInt32LE(4)));
  const info = top.get('LIST INFO');
  const sdta = top.get('LIST sdta');
  const pdta = top.get('LIST pdta');
  if (!info || !sdta || !pdta) fail('the SoundFont lacks its INFO, sdta or pdta list');
  const samples = chunks(bytes, sdta.at + 4, sdta.at + sdta.length);
  const tables = chunks(bytes, pdta.at + 4, pdta.at + pdta.length);
  const u16 = (p) => bytes.readUInt16LE(p);
  const u32 = (p) => bytes.readUInt32LE(p);
  return {
    info: bytes.subarray(info.at - 8, info.at + info.length),
    smpl: samples.get('smpl') ? bytes.subarray(samples.get('smpl').at, samples.get('smpl').at + samples.get('smpl').length) : fail('no sample data'),
    sm24: samples.get('sm24') ? bytes.subarray(samples.get('sm24').at, samples.get('sm24').at + samples.get('sm24').length) : null,
    presets: table(bytes, tables.get('phdr'), 38, (p) => ({ program: u16(p + 20), bank: u16(p + 22), bag: u16(p + 24) })),
    presetBags: table(bytes, tables.get('pbag'), 4, (p) => ({ gen: u16(p), mod: u16(p + 2) })),
    presetMods: table(bytes, tables.get('pmod'), 10, () => ({})),
    presetGens: table(bytes, tables.get('pgen'), 4, (p) => ({ oper: u16(p), amount: u16(p + 2), lo: bytes[p + 2], hi: bytes[p + 3] })),
    instruments: table(bytes, tables.get('inst'), 22, (p) => ({ bag: u16(p + 20) })),
    instrumentBags: table(bytes, tables.get('ibag'), 4, (p) => ({ gen: u16(p), mod: u16(p + 2) })),
    instrumentMods: table(bytes, tables.get('imod'), 10, () => ({})),
    instrumentGens: table(bytes, tables.get('igen'), 4, (p) => ({ oper: u16(p), amount: u16(p + 2), lo: bytes[p + 2], hi: bytes[p + 3] })),
    samples: table(bytes, tables.get('shdr'), 46, (p) => ({
      start: u32(p + 20), end: u32(p + 24), loopStart: u32(p + 28), loopEnd: u32(p + 32), link: u16(p + 42), type: u16(p + 44),
    })),
  };
}

// The zones of a preset or an instrument: their generators and modulators, and the one generator
// that names what they lead to (the instrument, the sample); a zone without it is the global one.
function zonesOf(owners, index, bags, gens, mods, leadsTo) {
  const zones = [];
  const last = owners[index + 1].bag;
  for (let b = owners[index].bag; b < last; ++b) {
    if (b + 1 >= bags.length) fail('a SoundFont zone runs past its table');
    const zoneGens = gens.slice(bags[b].gen, bags[b + 1].gen);
    const zoneMods = mods.slice(bags[b].mod, bags[b + 1].mod);
    const range = (oper) => zoneGens.find((g) => g.oper === oper) || { lo: 0, hi: 127 };
    const target = zoneGens.find((g) => g.oper === leadsTo);
    zones.push({ gens: zoneGens, mods: zoneMods, keys: range(Generator.keyRange), velocities: range(Generator.velocityRange),
      target: target ? target.amount : null });
  }
  return zones;
}

const inside = (zone, note) => note.key >= zone.keys.lo && note.key <= zone.keys.hi &&
  note.velocity >= zone.velocities.lo && note.velocity <= zone.velocities.hi;

// Before and after each sample, the data around it is kept as it was: the interpolation reads a few
// points beyond either end, and a font must leave 46 after each.
const Before = 8;
const After = 46;

export function trimSoundFont(fontBytes, tuneBytes) {
  const font = readFont(fontBytes);
  const notes = notesOfTune(tuneBytes);
  const presetCount = font.presets.length - 1;
  const findPreset = (bank, program) => font.presets.findIndex((p, i) => i < presetCount && p.bank === bank && p.program === program);

  // Presets with the notes they play; a channel whose preset is not in the font falls back as
  // FluidSynth does: drums to bank 128 program 0, others to bank 0, then to bank 0 program 0.
  const played = new Map();
  for (const note of notes) {
    let index = findPreset(note.bank, note.program);
    if (index < 0 && note.bank === 128) index = findPreset(128, 0);
    if (index < 0 && note.bank !== 128) index = findPreset(0, note.program);
    if (index < 0 && note.bank !== 128) index = findPreset(0, 0);
    if (index < 0) continue;
    if (!played.has(index)) played.set(index, []);
    played.get(index).push(note);
  }

  const keptInstruments = new Map();  // old index -> the notes that reach it
  const presets = [...played.keys()].sort((a, b) => a - b).map((index) => {
    const zones = zonesOf(font.presets, index, font.presetBags, font.presetGens, font.presetMods, Generator.instrument)
      .filter((zone, z) => {
        if (zone.target === null) return z === 0;
        const reaching = played.get(index).filter((note) => inside(zone, note));
        if (!reaching.length) return false;
        if (zone.target >= font.instruments.length - 1) fail('a preset zone names an instrument that is not there');
        keptInstruments.set(zone.target, (keptInstruments.get(zone.target) || []).concat(reaching));
        return true;
      });
    return { raw: font.presets[index].raw, zones };
  });

  const keptSamples = new Set();
  const instrumentOrder = [...keptInstruments.keys()].sort((a, b) => a - b);
  const instruments = instrumentOrder.map((index) => {
    const zones = zonesOf(font.instruments, index, font.instrumentBags, font.instrumentGens, font.instrumentMods, Generator.sampleId)
      .filter((zone, z) => {
        if (zone.target === null) return z === 0;
        if (!keptInstruments.get(index).some((note) => inside(zone, note))) return false;
        if (zone.target >= font.samples.length - 1) fail('an instrument zone names a sample that is not there');
        keptSamples.add(zone.target);
        return true;
      });
    return { raw: font.instruments[index].raw, zones };
  });
  // A stereo sample keeps its other half, so that its link still names a sample.
  for (const index of [...keptSamples]) {
    const sample = font.samples[index];
    if (sample.type & 0x0e && sample.link < font.samples.length - 1) keptSamples.add(sample.link);
  }
  const sampleOrder = [...keptSamples].sort((a, b) => a - b);
  const newInstrument = new Map(instrumentOrder.map((old, i) => [old, i]));
  const newSample = new Map(sampleOrder.map((old, i) => [old, i]));

  // The sample data: each kept sample's stretch, with what lay around it.
  const points = font.smpl.length / 2;
  const pieces = [];
  const pieces24 = [];
  let written = 0;
  const samples = sampleOrder.map((index) => {
    const s = font.samples[index];
    if (s.end > points || s.start > s.end) fail('a sample lies outside the SoundFont\'s data');
    // Loop points outside the sample are held inside it by the synthesizer; they widen what is kept
    // only as far as the font's data goes.
    const from = Math.max(0, Math.min(s.start, s.loopStart) - Before);
    const to = Math.min(points, Math.max(s.end, s.loopEnd)) + After;
    const piece = Buffer.alloc((to - from) * 2);
    font.smpl.copy(piece, 0, from * 2, Math.min(to, points) * 2);
    pieces.push(piece);
    if (font.sm24) {
      const piece24 = Buffer.alloc(to - from);
      font.sm24.copy(piece24, 0, from, Math.min(to, font.sm24.length));
      pieces24.push(piece24);
    }
    const shift = written - from;
    written += to - from;
    const raw = Buffer.from(s.raw);
    raw.writeUInt32LE(s.start + shift, 20);
    raw.writeUInt32LE(s.end + shift, 24);
    raw.writeUInt32LE(s.loopStart + shift, 28);
    raw.writeUInt32LE(s.loopEnd + shift, 32);
    if (s.type & 0x0e) raw.writeUInt16LE(newSample.get(s.link) ?? 0, 42);
    return raw;
  });

  // The tables anew: indices renumbered, everything else byte for byte.
  const out = { phdr: [], pbag: [], pmod: [], pgen: [], inst: [], ibag: [], imod: [], igen: [] };
  function putZones(owners, bags, mods, gens, list, leadsTo, renumber) {
    for (const owner of list) {
      const raw = Buffer.from(owner.raw);
      raw.writeUInt16LE(out[bags].length, raw.length - (owners === 'phdr' ? 14 : 2));
      out[owners].push(raw);
      for (const zone of owner.zones) {
        const bag = Buffer.alloc(4);
        bag.writeUInt16LE(out[gens].length, 0);
        bag.writeUInt16LE(out[mods].length, 2);
        out[bags].push(bag);
        for (const mod of zone.mods) out[mods].push(mod.raw);
        for (const gen of zone.gens) {
          const g = Buffer.from(gen.raw);
          if (gen.oper === leadsTo) g.writeUInt16LE(renumber.get(gen.amount), 2);
          out[gens].push(g);
        }
      }
    }
  }
  putZones('phdr', 'pbag', 'pmod', 'pgen', presets, Generator.instrument, newInstrument);
  putZones('inst', 'ibag', 'imod', 'igen', instruments, Generator.sampleId, newSample);
  const terminal = (size, name, bagAt, bagCount) => {
    const raw = Buffer.alloc(size);
    raw.write(name, 0, 'latin1');
    if (bagAt !== undefined) raw.writeUInt16LE(bagCount, bagAt);
    return raw;
  };
  out.phdr.push(terminal(38, 'EOP', 24, out.pbag.length));
  out.inst.push(terminal(22, 'EOI', 20, out.ibag.length));
  for (const [bags, gens, mods] of [['pbag', 'pgen', 'pmod'], ['ibag', 'igen', 'imod']]) {
    const bag = Buffer.alloc(4);
    bag.writeUInt16LE(out[gens].length, 0);
    bag.writeUInt16LE(out[mods].length, 2);
    out[bags].push(bag);
    out[mods].push(Buffer.alloc(10));
    out[gens].push(Buffer.alloc(4));
  }
  samples.push(terminal(46, 'EOS'));

  const chunk = (id, body) => {
    const header = Buffer.alloc(8);
    header.write(id, 0, 'latin1');
    header.writeUInt32LE(body.length, 4);
    return Buffer.concat([header, body, Buffer.alloc(body.length & 1)]);
  };
  const list = (type, parts) => chunk('LIST', Buffer.concat([Buffer.from(type, 'latin1'), ...parts]));
  const sdta = list('sdta', [chunk('smpl', Buffer.concat(pieces)), ...(font.sm24 ? [chunk('sm24', Buffer.concat(pieces24))] : [])]);
  const pdta = list('pdta', ['phdr', 'pbag', 'pmod', 'pgen', 'inst', 'ibag', 'imod', 'igen'].map((id) => chunk(id, Buffer.concat(out[id])))
    .concat([chunk('shdr', Buffer.concat(samples))]));
  const body = Buffer.concat([Buffer.from('sfbk', 'latin1'), font.info, sdta, pdta]);
  return chunk('RIFF', body);
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [fontPath, tunePath, outPath] = process.argv.slice(2);
  if (!fontPath || !tunePath || !outPath) {
    console.error('usage: node trim-soundfont.mjs FONT.sf2 TUNE.mid OUT.sf2');
    process.exit(1);
  }
  try {
    const trimmed = trimSoundFont(readFileSync(fontPath), readFileSync(tunePath));
    writeFileSync(`${outPath}.new`, trimmed);
    renameSync(`${outPath}.new`, outPath);
  } catch (e) {
    console.error(`trim-soundfont: ${fontPath} for ${tunePath}: ${e.message}`);
    process.exit(2);
  }
}
