// png.mjs -- reads the 8-bit truecolour PNG pictures quazo-replay writes (every row filter 0) into
// RGB bytes, so the browser's canvas can be compared pixel for pixel.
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
      if (data[8] !== 8 || data[9] !== 2 || data[12] !== 0) throw new Error(`${path}: not 8-bit RGB`);
    } else if (type === 'IDAT') {
      packed.push(data);
    }
    at += 12 + length;
  }
  const raw = inflateSync(Buffer.concat(packed));
  const rowBytes = width * 3;
  const rgb = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y) {
    const row = y * (rowBytes + 1);
    if (raw[row] !== 0) throw new Error(`${path}: row ${y} has filter ${raw[row]}`);
    raw.copy(rgb, y * rowBytes, row + 1, row + 1 + rowBytes);
  }
  return { width, height, rgb };
}
