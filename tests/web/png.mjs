// png.mjs -- reads the 8-bit truecolour, non-interlaced PNG pictures quazo-replay writes into RGB
// bytes, so the browser's canvas can be compared pixel for pixel.
import { readFileSync } from 'node:fs';
import { inflateSync } from 'node:zlib';

export function readReplayPng(path) {
  const file = readFileSync(path);
  if (file.toString('latin1', 1, 4) !== 'PNG') throw new Error(`${path}: not a PNG`);
  let width = 0;
  let height = 0;
  const packed = [];
  for (let at = 8; at + 8 <= file.length;) {
    const length = file.readUInt32BE(at);
    const type = file.toString('latin1', at + 4, at + 8);
    const data = file.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 2 || data[12] !== 0) throw new Error(`${path}: not 8-bit RGB, non-interlaced`);
    } else if (type === 'IDAT') {
      packed.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(packed));
  const rowBytes = width * 3;
  const rgb = Buffer.alloc(rowBytes * height);
  // Undo each row's filter (none, sub, up, average, Paeth) against the row above, already undone.
  const paeth = (a, b, c) => {
    const p = a + b - c;
    const pa = Math.abs(p - a);
    const pb = Math.abs(p - b);
    const pc = Math.abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
  };
  for (let y = 0; y < height; ++y) {
    const row = y * (rowBytes + 1);
    const filter = raw[row];
    if (filter > 4) throw new Error(`${path}: row ${y} has filter ${filter}`);
    const out = y * rowBytes;
    for (let i = 0; i < rowBytes; ++i) {
      const a = i >= 3 ? rgb[out + i - 3] : 0;
      const b = y > 0 ? rgb[out - rowBytes + i] : 0;
      const c = i >= 3 && y > 0 ? rgb[out - rowBytes + i - 3] : 0;
      const predictor = [0, a, b, (a + b) >> 1, paeth(a, b, c)][filter];
      rgb[out + i] = (raw[row + 1 + i] + predictor) & 0xff;
    }
  }
  return { width, height, rgb };
}
